#pragma once

// The arithmetic of the capture networks over blocks of frames. Signals are
// stored channel by channel: row r of a signal starts at data + r * stride and
// holds consecutive frames, so every loop runs over time and vectorises.
//
// Two builds of the same loops exist, the baseline x86-64 one and one for
// processors with AVX2 and FMA, chosen by dsp/SimdDispatch.h.
#include "dsp/SimdDispatch.h"

namespace cindral::dsp::capture
{
struct Kernels
{
    // out[r][t] += sum over c of w[r * cols + c] * in[c][t], for t < n.
    void (*multiplyAdd) (float* out, int outStride, const float* w, int rows, int cols, const float* in, int inStride,
                         int n) noexcept;
    // In place over n values. Each within 1e-6 relative (or 1e-7 absolute near zero) of the libm formula;
    // NaN stays NaN.
    void (*tanh) (float* x, int n) noexcept;
    void (*sigmoid) (float* x, int n) noexcept;
};

// Any thread: the kernels of the active level.
const Kernels& kernels() noexcept;

// The kernels of one level, for comparing the two.
const Kernels& kernelsOf (simd::Level level) noexcept;
} // namespace cindral::dsp::capture
