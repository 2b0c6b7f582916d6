#pragma once

// The arithmetic of the capture networks over blocks of frames. Signals are
// stored channel by channel: row r of a signal starts at data + r * stride and
// holds consecutive frames, so every loop runs over time and vectorises.
//
// Two builds of the same loops exist, the baseline x86-64 one and one for
// processors with AVX2 and FMA; the choice is made once per process from the
// processor's features (or forced, for tests and benchmarks).
namespace cindral::dsp::capture
{
enum class KernelSet
{
    baseline,
    avx2
};

// Any thread: the set in use. The first call picks the fastest the processor has.
KernelSet activeKernelSet() noexcept;

// Tests and benchmarks only, before any network is built: forces a set (avx2 only where supported).
// Returns false when the processor lacks it.
bool forceKernelSet (KernelSet set) noexcept;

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

// Any thread: the kernels of the active set.
const Kernels& kernels() noexcept;

// The kernels of one set, for comparing the two.
const Kernels& kernelsOf (KernelSet set) noexcept;
} // namespace cindral::dsp::capture
