/*
 * Reads the process's peak and current resident memory in MiB. When the status file cannot be
 * read, the current figure stays 0 and only the peak has another source.
 */
#include "bench/product/ResidentMemory.h"

#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <string>

namespace cindral::bench
{
ResidentMemory readResidentMemory()
{
    ResidentMemory memory;
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
    {
        std::istringstream fields (line);
        std::string key;
        double kibibytes = 0.0;
        // Lines whose second field is not a number are skipped; "VmRSS: 12288 kB" gives 12 MiB.
        if (!(fields >> key >> kibibytes))
            continue;
        if (key == "VmHWM:")
            memory.peakMiB = kibibytes / 1024.0;
        else if (key == "VmRSS:")
            memory.currentMiB = kibibytes / 1024.0;
    }

    if (memory.peakMiB <= 0.0)
    {
        rusage usage{};
        if (getrusage (RUSAGE_SELF, &usage) == 0)
            memory.peakMiB = static_cast<double> (usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    }
    return memory;
}
} // namespace cindral::bench
