#pragma once

#include <algorithm>

namespace cindral::dsp::partitions
{
// How a response is cut for zero-latency convolution:
// - its first `headTaps` taps run as a direct filter, sample by sample;
// - level 0 holds 3 partitions of 64 (taps 64 to 255), transformed at every
//   64-sample boundary, in time for the very next 64 samples;
// - level l = 1 .. last-1 holds 2 partitions of 64 * 2^l starting at twice its
//   size (taps 2P to 4P): its work for one period may be spread over that whole
//   period, because its earliest output is due one period after its input is in;
// - the last level repeats partitions of `largest` to the end of the response.
// Every response uses the same ladder, cut short at its length, so responses of
// any length share the input spectra of each level.
constexpr int headTaps = 64;
constexpr int tick = 64; // the shortest partition, and the step of all scheduling
constexpr int numLevels = 9;
constexpr int lastLevel = numLevels - 1;
constexpr int largest = tick << lastLevel; // 16384

constexpr int size (int level) noexcept { return tick << level; }
constexpr int start (int level) noexcept { return level == 0 ? headTaps : 2 * size (level); }
constexpr int ticksPerPeriod (int level) noexcept { return 1 << level; }

// Partitions of a level for a response of `length` taps.
constexpr int count (int level, int length) noexcept
{
    const int end = level == lastLevel ? length : std::min (length, 4 * size (level));
    const int covered = end - start (level);
    return covered <= 0 ? 0 : (covered + size (level) - 1) / size (level);
}

// Spectrum storage of one partition: real parts then imaginary parts, each
// padded so that every array starts aligned.
constexpr int spectrumStride (int level) noexcept { return (size (level) + 1 + 15) / 16 * 16; }

// Ticks within a period at which a spread level runs its forward transform and
// its inverse transform. Levels are offset from each other so that the large
// transforms of different levels fall on different ticks.
// Level 0 does all of its work at the tick it belongs to.
constexpr int forwardTick (int level) noexcept { return level == 0 ? 0 : level - 1; }
constexpr int inverseTick (int level) noexcept { return level == 0 ? 0 : ticksPerPeriod (level) - level; }

static_assert (start (1) == 4 * size (0) && start (2) == 4 * size (1), "levels must meet without gaps");
static_assert (forwardTick (1) == 0 && inverseTick (1) == 1);
static_assert (forwardTick (lastLevel) < inverseTick (lastLevel));
} // namespace cindral::dsp::partitions
