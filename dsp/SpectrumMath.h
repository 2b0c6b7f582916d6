#pragma once

namespace cindral::dsp::spectrum
{
// The length of the direct head (partitions::headTaps; no includes here,
// since the AVX2 build reads this header).
constexpr int headTaps = 64;

// The partitioned convolver's inner loops, one table per instruction set
// (dsp/SimdDispatch.h chooses). Spectra are packed as the convolver keeps
// them: real parts at [0, P), imaginary parts at [imOffset, imOffset + P),
// bin 0 holding the real DC bin and, in its imaginary place, the real Nyquist bin.
struct Table
{
    // y = sum over k < count of h[k] x[k], bin by bin over [first, last)
    // (multiples of 32); added to y when `add`, else written.
    void (*multiplyAccumulate) (float* yRe, float* yIm, const float* const* h, const float* const* x, int count,
                                int imOffset, int first, int last, bool add) noexcept;
    // The direct head: y[t] = sum over i < headTaps of h[i] x[t - i] for
    // t < n, with x[1 - headTaps .. n - 1] readable.
    void (*headFilter) (float* y, const float* h, const float* x, int n) noexcept;
};

// Any thread: the table of the instruction set in use (read it while
// preparing; the audio thread keeps the pointer).
const Table& active() noexcept;
const Table& baseline() noexcept;
} // namespace cindral::dsp::spectrum
