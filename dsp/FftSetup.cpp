#include "dsp/FftSetup.h"

#include <fftw3.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace cindral::dsp
{
namespace
{
    // Measured planning tries candidate algorithms on the real hardware; the
    // limit keeps each plan under a few tens of milliseconds (the library
    // remembers its findings for every later plan of the same size).
    constexpr double measuredPlanSeconds = 0.02;

    // The planner's time limit is global: set it and plan under one lock.
    std::mutex planLimitMutex;

    std::atomic<bool> reproduciblePlans{ false };
    std::atomic<int> timedPlans{ 0 };

    // FFTW's flag for a plan asked to be measured, counted when it will be timed.
    unsigned measuredFlag()
    {
        if (reproduciblePlans.load())
            return FFTW_ESTIMATE;
        timedPlans.fetch_add (1);
        return FFTW_MEASURE;
    }
} // namespace

void planTransformsReproducibly() { reproduciblePlans.store (true); }

int timedPlanCount() { return timedPlans.load(); }

void ensureFftThreadSafety()
{
    static std::once_flag once;
    std::call_once (once, [] { fftwf_make_planner_thread_safe(); });
}

AlignedFloats::AlignedFloats (size_t floats)
    : values (floats > 0 ? fftwf_alloc_real (floats) : nullptr)
    , count (floats)
{
    if (floats > 0 && values == nullptr)
        throw std::bad_alloc();
}

AlignedFloats::~AlignedFloats() { fftwf_free (values); }

AlignedFloats::AlignedFloats (AlignedFloats&& other) noexcept
    : values (std::exchange (other.values, nullptr))
    , count (std::exchange (other.count, 0))
{
}

AlignedFloats& AlignedFloats::operator= (AlignedFloats&& other) noexcept
{
    std::swap (values, other.values);
    std::swap (count, other.count);
    return *this;
}

// The real transforms go through the out-of-place redirection of dsp/fftw
// (the same calls JUCE makes), so running a plan never touches the heap.
RealFft::RealFft (int size, Planning planning)
    : n (size)
{
    ensureFftThreadSafety();
    AlignedFloats time (static_cast<size_t> (n)), spectrum (static_cast<size_t> (n) + 2);
    auto* complex = reinterpret_cast<fftwf_complex*> (spectrum.data());
    {
        const std::lock_guard<std::mutex> lock (planLimitMutex);
        const unsigned flags = planning == Planning::measured ? measuredFlag() : FFTW_ESTIMATE;
        fftwf_set_timelimit (flags == FFTW_MEASURE ? measuredPlanSeconds : FFTW_NO_TIMELIMIT);
        forwardPlan = fftwf_plan_dft_r2c_1d (n, time.data(), complex, flags);
        inversePlan = fftwf_plan_dft_c2r_1d (n, complex, time.data(), flags);
        fftwf_set_timelimit (FFTW_NO_TIMELIMIT);
    }
    if (forwardPlan == nullptr || inversePlan == nullptr)
        throw std::bad_alloc();
}

RealFft::~RealFft()
{
    fftwf_destroy_plan (static_cast<fftwf_plan> (forwardPlan));
    fftwf_destroy_plan (static_cast<fftwf_plan> (inversePlan));
}

ComplexFft::ComplexFft (int size)
    : n (size)
{
    ensureFftThreadSafety();
    AlignedFloats inRe (static_cast<size_t> (n)), inIm (static_cast<size_t> (n)), outRe (static_cast<size_t> (n)),
        outIm (static_cast<size_t> (n));
    fftwf_iodim dimension{ n, 1, 1 };
    {
        const std::lock_guard<std::mutex> lock (planLimitMutex);
        const unsigned flags = measuredFlag();
        fftwf_set_timelimit (flags == FFTW_MEASURE ? measuredPlanSeconds : FFTW_NO_TIMELIMIT);
        plan = fftwf_plan_guru_split_dft (1, &dimension, 0, nullptr, inRe.data(), inIm.data(), outRe.data(),
                                          outIm.data(), flags);
        fftwf_set_timelimit (FFTW_NO_TIMELIMIT);
    }
    if (plan == nullptr)
        throw std::bad_alloc();
}

const ComplexFft& ComplexFft::shared (int size)
{
    static std::mutex mutex;
    static std::array<std::unique_ptr<ComplexFft>, 31> plans;
    const std::lock_guard<std::mutex> lock (mutex);
    auto& plan = plans[static_cast<size_t> (31 - __builtin_clz (static_cast<unsigned> (size)))];
    if (plan == nullptr)
        plan.reset (new ComplexFft (size));
    return *plan;
}

ComplexFft::~ComplexFft() { fftwf_destroy_plan (static_cast<fftwf_plan> (plan)); }

void ComplexFft::forward (const float* inRe, const float* inIm, float* outRe, float* outIm) const noexcept
{
    fftwf_execute_split_dft (static_cast<fftwf_plan> (plan), const_cast<float*> (inRe), const_cast<float*> (inIm),
                             outRe, outIm);
}

void RealFft::forward (const float* input, float* spectrum) noexcept
{
    fftwf_execute_dft_r2c (static_cast<fftwf_plan> (forwardPlan), const_cast<float*> (input),
                           reinterpret_cast<fftwf_complex*> (spectrum));
}

void RealFft::inverse (const float* spectrum, float* output) noexcept
{
    fftwf_execute_dft_c2r (static_cast<fftwf_plan> (inversePlan),
                           reinterpret_cast<fftwf_complex*> (const_cast<float*> (spectrum)), output);
}
} // namespace cindral::dsp
