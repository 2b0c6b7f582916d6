/*
 * Keeps a fixed ring of level and gain pairs in which the write index marks both the next slot to
 * overwrite and the oldest entry.
 */
#include "editor/displays/GateHistory.h"

#include <cmath>

namespace cindral::ui
{
float GateHistory::peakToDb (float peak) noexcept
{
    // Negating the test sends NaN, as well as zero and negative peaks, to the floor.
    if (!(peak > 0.0f))
        return floorDb;
    return std::fmax (20.0f * std::log10 (peak), floorDb);
}

void GateHistory::append (float inputPeak, float gateGain) noexcept
{
    entries[static_cast<size_t> (write)] = { peakToDb (inputPeak), gateGain };
    write = (write + 1) % size;
}

const GateHistory::Entry& GateHistory::oldestFirst (int i) const noexcept
{
    return entries[static_cast<size_t> ((write + i) % size)];
}
} // namespace cindral::ui
