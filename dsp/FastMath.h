#pragma once

// Transcendental functions over arrays of floats, four at a time, for the
// per-sample shapers of the drive pedal, boost and amplifier. Each is
// evaluated in double precision (range reduction and series with a
// truncation error below 1e-10) and rounded to float once, so the result is
// the correctly rounded value in all but near-tie cases: within one unit in
// the last place of the float library functions, far inside 1e-6 relative.
// NaN stays NaN and infinities give the library's limits, so a non-finite
// sample still reaches the engine's invalid-block check.
//
// out may be the same array as in.
namespace cindral::dsp::fastmath
{
// e^x.
void exp (const float* in, float* out, int n) noexcept;

// tanh x.
void tanh (const float* in, float* out, int n) noexcept;

// The drive curve's asymmetric exponential (Shapers.h): 1 - e^-v for v >= 0,
// (e^1.8v - 1) / 1.8 below, with the same float steps around the exponential.
void asymmetricExp (const float* in, float* out, int n) noexcept;

// shape::rootSaturate (v, 2.5): v / (1 + |v|^2.5)^0.4, with the same float
// steps between the two powers and the same answer of +-1 far above unity.
void rootSaturate25 (const float* in, float* out, int n) noexcept;

// shape::rootSaturate (v, p) for any exponent p in [1, 6]: v / (1 + |v|^p)^(1/p)
// with both powers as e^(y ln x), the same float steps (1/p in float, the
// sum in float) and the same +-1 far above unity.
void rootSaturate (const float* in, float* out, int n, float p) noexcept;
} // namespace cindral::dsp::fastmath
