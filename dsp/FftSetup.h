#pragma once

#include <cstddef>

namespace cindral::dsp
{
// Makes the FFT library's planner safe to use from several threads at once.
// The IR builder, the preparation thread and the analysis code all create FFT
// plans, so this must run before the first of them is built.
// Any thread; cheap after the first call.
void ensureFftThreadSafety();

// Process-wide, one way: every transform planned from now on takes the FFT
// library's estimate instead of timing trials. Trials choose among algorithms
// by how fast each ran at that moment, so on a loaded machine two runs of one
// program can pick different ones and round differently; an offline render
// that must repeat exactly calls this before the first plan. A size planned
// earlier keeps its plan (one plan per size stays the rule). Any thread.
void planTransformsReproducibly();

// Any thread: transforms planned with timing trials so far in this process.
int timedPlanCount();

// Float storage aligned for the FFT library's SIMD code. Memory is not
// cleared: large blocks come straight from the system and take no resident
// space until they are written.
class AlignedFloats
{
public:
    AlignedFloats() = default;
    explicit AlignedFloats (size_t count);
    ~AlignedFloats();
    AlignedFloats (AlignedFloats&& other) noexcept;
    AlignedFloats& operator= (AlignedFloats&& other) noexcept;
    AlignedFloats (const AlignedFloats&) = delete;
    AlignedFloats& operator= (const AlignedFloats&) = delete;

    float* data() noexcept { return values; }
    const float* data() const noexcept { return values; }
    size_t size() const noexcept { return count; }

private:
    float* values = nullptr;
    size_t count = 0;
};

// A real transform pair of one power-of-two size. Spectra are size/2 + 1
// interleaved complex values (size + 2 floats); the inverse is unscaled.
// Planning takes a while and must not happen on the audio thread; running
// does not allocate. One object is used by one thread at a time.
class RealFft
{
public:
    enum class Planning
    {
        quick,   // for transforms run a few times (response preparation)
        measured // for transforms run on every block
    };

    RealFft (int size, Planning planning);
    ~RealFft();
    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    int size() const noexcept { return n; }

    // Arrays aligned as AlignedFloats aligns them (the plans are made for
    // aligned arrays; where FFTW is reached directly, a misaligned one
    // crashes). `input` is not changed.
    void forward (const float* input, float* spectrum) noexcept;
    void inverse (const float* spectrum, float* output) noexcept;

private:
    int n = 0;
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;
};

// A complex transform of one power-of-two size on split arrays (real parts
// and imaginary parts apart), out of place, both directions unscaled. Arrays
// aligned as AlignedFloats aligns them, at any offset that is a multiple of
// 16 floats. Running does not allocate, reaches FFTW directly and may happen
// on any number of threads at once.
class ComplexFft
{
public:
    // Preparation thread: the process's one plan of the size, made on first
    // use (measured, as RealFft's, unless planTransformsReproducibly came
    // first). One plan for everyone keeps the rounding, and so every
    // convolver's output, the same: two measured plans of one size may choose
    // different algorithms.
    static const ComplexFft& shared (int size);

    ~ComplexFft();
    ComplexFft (const ComplexFft&) = delete;
    ComplexFft& operator= (const ComplexFft&) = delete;

    int size() const noexcept { return n; }

    void forward (const float* inRe, const float* inIm, float* outRe, float* outIm) const noexcept;
    // The inverse is the forward transform with real and imaginary parts exchanged.
    void inverse (const float* inRe, const float* inIm, float* outRe, float* outIm) const noexcept
    {
        forward (inIm, inRe, outIm, outRe);
    }

private:
    explicit ComplexFft (int size);

    int n = 0;
    void* plan = nullptr;
};
} // namespace cindral::dsp
