#pragma once

// Transcendental functions over arrays of floats for the per-sample shapers
// of the drive pedal, boost and amplifier, eight lanes at a time with AVX2
// and FMA or four on the baseline build (the choice is dsp/SimdDispatch.h's).
// Each is within 1e-6 relative of the exact value (the double-precision
// library) over the whole float range; dsp/FastMathKernels.h says how.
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
// (e^1.8v - 1) / 1.8 below, without the float formula's cancellation near 0.
void asymmetricExp (const float* in, float* out, int n) noexcept;

// shape::rootSaturate (v, 2.5): v / (1 + |v|^2.5)^0.4, with the same answer
// of +-1 far above unity.
void rootSaturate25 (const float* in, float* out, int n) noexcept;

// shape::rootSaturate (v, p) for any exponent p in [1, 6]: v / (1 + |v|^p)^(1/p)
// with 1/p in float and the same +-1 far above unity; 2.5, 3 and 4 take
// products and square roots in place of a logarithm.
void rootSaturate (const float* in, float* out, int n, float p) noexcept;

// sin x within 1.5e-7 absolute for |x| <= 8192 (full scale is 1, so not
// relative near the zeros away from the origin); larger and non-finite x
// take the float library's sin.
void sin (const float* in, float* out, int n) noexcept;
} // namespace cindral::dsp::fastmath
