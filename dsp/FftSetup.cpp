#include "dsp/FftSetup.h"

#include <fftw3.h>
#include <mutex>

namespace cindral::dsp
{
void ensureFftThreadSafety()
{
    static std::once_flag once;
    std::call_once (once, [] { fftwf_make_planner_thread_safe(); });
}
} // namespace cindral::dsp
