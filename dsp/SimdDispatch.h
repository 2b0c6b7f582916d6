#pragma once

// The one place that chooses the instruction set of the vectorised kernels
// (the shapers, the oversampler's filters, the convolver's inner loops):
// AVX2 with FMA where the processor and the operating system support it,
// otherwise the baseline x86-64 code every build runs on. The environment
// variable CINDRAL_SIMD=baseline keeps a process on the baseline path, so the
// fallback can be heard and measured on a machine that has AVX2.
namespace cindral::dsp::simd
{
enum class Level
{
    baseline,
    avx2
};

// Any thread: the level in use. The first call detects it (without locking
// or allocating); call it once while preparing so the audio thread only reads.
Level active() noexcept;

// Any thread: whether this processor can run `level`.
bool available (Level level) noexcept;

// Tests and benchmarks: switch to `level` where available (else baseline)
// and return the level now in use. Not while another thread processes audio.
Level force (Level level) noexcept;

const char* name (Level level) noexcept;
} // namespace cindral::dsp::simd
