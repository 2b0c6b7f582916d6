// JUCE plans its real-only FFTW transforms in place. FFTW executes in-place
// real transforms through buffered solvers that allocate and free scratch
// memory on every call, which must not happen on the audio thread. The link
// step redirects JUCE's calls here (-Wl,--wrap): each real transform is planned
// out of place against a scratch buffer owned by the plan, and executing it
// first copies the input into that buffer. Out-of-place execution does not
// touch the heap.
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
    float* scratch = nullptr;
    size_t scratchFloats = 0;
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
        return reinterpret_cast<fftwf_plan> (registered (wrapper));
    }

    fftwf_plan __wrap_fftwf_plan_dft_c2r_1d (int n, fftwf_complex*, float* out, unsigned flags)
    {
        auto* wrapper = makeWrapper (n);
        wrapper->plan = __real_fftwf_plan_dft_c2r_1d (n, reinterpret_cast<fftwf_complex*> (wrapper->scratch), out,
                                                      flags | FFTW_UNALIGNED);
        if (wrapper->plan == nullptr)
        {
            destroyWrapper (wrapper);
            return nullptr;
        }
        return reinterpret_cast<fftwf_plan> (registered (wrapper));
    }

    void __wrap_fftwf_execute_dft_r2c (const fftwf_plan plan, float* in, fftwf_complex* out)
    {
        auto* wrapper = reinterpret_cast<OutOfPlacePlan*> (plan);
        // n real samples; the buffer holds two more floats than n.
        std::memcpy (wrapper->scratch, in, (wrapper->scratchFloats - 2) * sizeof (float));
        __real_fftwf_execute_dft_r2c (wrapper->plan, wrapper->scratch, out);
    }

    void __wrap_fftwf_execute_dft_c2r (const fftwf_plan plan, fftwf_complex* in, float* out)
    {
        auto* wrapper = reinterpret_cast<OutOfPlacePlan*> (plan);
        std::memcpy (wrapper->scratch, in, wrapper->scratchFloats * sizeof (float));
        __real_fftwf_execute_dft_c2r (wrapper->plan, reinterpret_cast<fftwf_complex*> (wrapper->scratch), out);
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
    fftwf_free (wrapper->scratch);
    delete wrapper;
}
} // namespace
