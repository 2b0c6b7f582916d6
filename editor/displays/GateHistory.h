#pragma once

#include <array>

namespace cindral::ui
{
// The last four seconds of input level and gate gain, one entry per 33 ms
// editor tick. The editor owns and appends; the gate scope reads. Message thread.
class GateHistory
{
public:
    static constexpr int size = 120;
    static constexpr float floorDb = -90.0f;

    struct Entry
    {
        float levelDb = floorDb;
        float gateGain = 1.0f;
    };

    // The level of a linear peak: 20 log10, floored at -90 dB (-90 for 0).
    static float peakToDb (float peak) noexcept;

    // Appends one tick: the input peak (linear) and the gate gain (0..1).
    void append (float inputPeak, float gateGain) noexcept;

    // Entry i counted from the oldest (0) to the newest (size - 1).
    const Entry& oldestFirst (int i) const noexcept;

    int writeIndex() const noexcept { return write; }

private:
    std::array<Entry, size> entries{};
    int write = 0;
};
} // namespace cindral::ui
