// JUCE plans its real-only FFTW transforms in place. FFTW executes in-place
// real transforms through buffered solvers that allocate and free scratch
// memory on every call, which must not happen on the audio thread. The link
// step redirects JUCE's calls here (-Wl,--wrap): each real transform is planned
// out of place against a scratch buffer owned by the plan, and executing it
// first copies the input into that buffer. Out-of-place execution does not
// touch the heap.
//
// JUCE plans for unaligned arrays, which keeps FFTW off its SIMD code. The
// scratch buffer is always aligned and so, in practice, are the buffers JUCE
// transforms into, so each transform also gets a plan for aligned arrays and
// takes it whenever the output array is aligned like the one it was planned
// with; any other array goes through the unaligned plan.
//
// One plan's scratch buffer makes it single-threaded: a juce::dsp::FFT object
// must not be performed from two threads at once.

#include <fftw3.h>

#include <cstring>
#include <mutex>
#include <set>

namespace
{
struct OutOfPlacePlan
{
    fftwf_plan plan = nullptr;
    fftwf_plan alignedPlan = nullptr;
    int alignment = 0;
    float* scratch = nullptr;
    size_t scratchFloats = 0;

    fftwf_plan choose (const void* output) const
    {
        if (alignedPlan != nullptr &&
            fftwf_alignment_of (static_cast<float*> (const_cast<void*> (output))) == alignment)
            return alignedPlan;
        return plan;
    }
};

std::mutex registryMutex;
std::set<const void*>& registry()
{
    static std::set<const void*> plans;
    return plans;
}

OutOfPlacePlan* registered (OutOfPlacePlan* wrapper)
{
    const std::lock_guard<std::mutex> lock (registryMutex);
    registry().insert (wrapper);
    return wrapper;
}

OutOfPlacePlan* makeWrapper (int n)
{
    auto* wrapper = new OutOfPlacePlan();
    wrapper->scratchFloats = 2 * (static_cast<size_t> (n) / 2 + 1);
    wrapper->scratch = fftwf_alloc_real (wrapper->scratchFloats);
    return wrapper;
}

void destroyWrapper (OutOfPlacePlan* wrapper);
} // namespace

extern "C"
{
    fftwf_plan __real_fftwf_plan_dft_r2c_1d (int n, float* in, fftwf_complex* out, unsigned flags);
    fftwf_plan __real_fftwf_plan_dft_c2r_1d (int n, fftwf_complex* in, float* out, unsigned flags);
    void __real_fftwf_execute_dft_r2c (const fftwf_plan plan, float* in, fftwf_complex* out);
    void __real_fftwf_execute_dft_c2r (const fftwf_plan plan, fftwf_complex* in, float* out);
    void __real_fftwf_destroy_plan (fftwf_plan plan);

    fftwf_plan __wrap_fftwf_plan_dft_r2c_1d (int n, float*, fftwf_complex* out, unsigned flags)
    {
        auto* wrapper = makeWrapper (n);
        wrapper->plan = __real_fftwf_plan_dft_r2c_1d (n, wrapper->scratch, out, flags | FFTW_UNALIGNED);
        if (wrapper->plan == nullptr)
        {
            destroyWrapper (wrapper);
            return nullptr;
        }
        wrapper->alignment = fftwf_alignment_of (reinterpret_cast<float*> (out));
        wrapper->alignedPlan = __real_fftwf_plan_dft_r2c_1d (n, wrapper->scratch, out, flags & ~FFTW_UNALIGNED);
        return reinterpret_cast<fftwf_plan> (registered (wrapper));
    }

    fftwf_plan __wrap_fftwf_plan_dft_c2r_1d (int n, fftwf_complex*, float* out, unsigned flags)
    {
        auto* wrapper = makeWrapper (n);
        auto* scratch = reinterpret_cast<fftwf_complex*> (wrapper->scratch);
        wrapper->plan = __real_fftwf_plan_dft_c2r_1d (n, scratch, out, flags | FFTW_UNALIGNED);
        if (wrapper->plan == nullptr)
        {
            destroyWrapper (wrapper);
            return nullptr;
        }
        wrapper->alignment = fftwf_alignment_of (out);
        wrapper->alignedPlan = __real_fftwf_plan_dft_c2r_1d (n, scratch, out, flags & ~FFTW_UNALIGNED);
        return reinterpret_cast<fftwf_plan> (registered (wrapper));
    }

    void __wrap_fftwf_execute_dft_r2c (const fftwf_plan plan, float* in, fftwf_complex* out)
    {
        auto* wrapper = reinterpret_cast<OutOfPlacePlan*> (plan);
        // n real samples; the buffer holds two more floats than n.
        std::memcpy (wrapper->scratch, in, (wrapper->scratchFloats - 2) * sizeof (float));
        __real_fftwf_execute_dft_r2c (wrapper->choose (out), wrapper->scratch, out);
    }

    void __wrap_fftwf_execute_dft_c2r (const fftwf_plan plan, fftwf_complex* in, float* out)
    {
        auto* wrapper = reinterpret_cast<OutOfPlacePlan*> (plan);
        std::memcpy (wrapper->scratch, in, wrapper->scratchFloats * sizeof (float));
        __real_fftwf_execute_dft_c2r (wrapper->choose (out), reinterpret_cast<fftwf_complex*> (wrapper->scratch), out);
    }

    void __wrap_fftwf_destroy_plan (fftwf_plan plan)
    {
        bool ours = false;
        {
            const std::lock_guard<std::mutex> lock (registryMutex);
            ours = registry().erase (plan) > 0;
        }
        if (ours)
            destroyWrapper (reinterpret_cast<OutOfPlacePlan*> (plan));
        else
            __real_fftwf_destroy_plan (plan);
    }
}

namespace
{
void destroyWrapper (OutOfPlacePlan* wrapper)
{
    if (wrapper->plan != nullptr)
        __real_fftwf_destroy_plan (wrapper->plan);
    if (wrapper->alignedPlan != nullptr)
        __real_fftwf_destroy_plan (wrapper->alignedPlan);
    fftwf_free (wrapper->scratch);
    delete wrapper;
}
} // namespace
