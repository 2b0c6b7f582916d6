#pragma once

#include <atomic>
#include <cstdint>

namespace cindral::dsp
{
// Raises target to value unless it already holds as much or more.
inline void raiseToMaximum (std::atomic<float>& target, float value) noexcept
{
    auto current = target.load (std::memory_order_relaxed);
    while (value > current && !target.compare_exchange_weak (current, value, std::memory_order_relaxed))
    {
    }
}

// The engine's own published values: the output peaks and the count of muted
// blocks. The audio thread writes, the editor's timer reads; neither waits.
class EngineMeters
{
public:
    // Audio thread: after each block, with that block's largest absolute output samples.
    void raiseOutputPeaks (float left, float right) noexcept
    {
        raiseToMaximum (outputPeaks[0], left);
        raiseToMaximum (outputPeaks[1], right);
    }

    // Audio thread: once per muted block.
    void countInvalidBlock() noexcept { invalidBlocks.fetch_add (1, std::memory_order_relaxed); }

    // Message thread: the largest output sample of channel 0 or 1 since the
    // previous call (read and reset in one step).
    float takeOutputPeak (int channel) noexcept
    {
        return outputPeaks[channel == 0 ? 0 : 1].exchange (0.0f, std::memory_order_relaxed);
    }

    // Any thread: muted blocks so far. Never cleared by prepare or reset.
    int invalidBlockCount() const noexcept { return invalidBlocks.load (std::memory_order_relaxed); }

private:
    std::atomic<float> outputPeaks[2]{ { 0.0f }, { 0.0f } };
    std::atomic<std::int32_t> invalidBlocks{ 0 };

    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<std::int32_t>::is_always_lock_free);
};
} // namespace cindral::dsp
