#pragma once

#include <ctime>

namespace cindral::bench
{
inline constexpr double benchRate = 48000.0;
inline constexpr int benchBlock = 128;

// CPU seconds of the calling thread only, so work on other threads (the IR
// builder, LV2 workers) is left out.
inline double threadSeconds() noexcept
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1.0e-9;
}
} // namespace cindral::bench
