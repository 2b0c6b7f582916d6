#pragma once

namespace cindral::bench
{
struct ResidentMemory
{
    double peakMiB = 0.0;    // VmHWM: the most this process has held resident so far
    double currentMiB = 0.0; // VmRSS
};

// Read from /proc/self/status; the peak falls back to getrusage where VmHWM is missing.
ResidentMemory readResidentMemory();
} // namespace cindral::bench
