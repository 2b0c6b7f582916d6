#pragma once

#include <algorithm>

namespace cindral::dsp::partitions
{
// How a response is cut for zero-latency convolution:
// - its first `headTaps` taps run as a direct filter, sample by sample;
// - level 0 holds partitions of 64 from tap 64, transformed at every 64-sample
//   boundary, in time for the very next 64 samples;
// - each further level has partitions `growth` times as long as the one
//   before and starts at twice its own size: its work for one period may be
//   spread over that whole period, because its earliest output is due one
//   period after its input is in;
// - the last level repeats partitions of `largest` to the end of the response.
// Transforms cost far more than the spectrum products they feed, so the
// levels grow by 4 (6 partitions a level) rather than by 2 (2 a level): fewer
// transforms per sample for a few more products.
// Every response uses the same ladder, cut short at its length, so responses of
// any length share the input spectra of each level.
constexpr int headTaps = 64;
constexpr int tick = 64; // the shortest partition, and the step of all scheduling
constexpr int growthBits = 2;
constexpr int growth = 1 << growthBits;
constexpr int numLevels = 5;
constexpr int lastLevel = numLevels - 1;

constexpr int size (int level) noexcept { return tick << (growthBits * level); }
constexpr int largest = size (lastLevel); // 16384
constexpr int start (int level) noexcept { return level == 0 ? headTaps : 2 * size (level); }
constexpr int ticksPerPeriod (int level) noexcept { return size (level) / tick; }

// Partitions of a level for a response of `length` taps.
constexpr int count (int level, int length) noexcept
{
    const int end = level == lastLevel ? length : std::min (length, start (level + 1));
    const int covered = end - start (level);
    return covered <= 0 ? 0 : (covered + size (level) - 1) / size (level);
}

// Spectrum storage of one partition: real parts then imaginary parts, each
// padded so that every array starts aligned.
constexpr int spectrumStride (int level) noexcept { return (size (level) + 1 + 15) / 16 * 16; }

// Levels from `firstSplitLevel` on run each of their transforms as two of
// half the size (even and odd samples, joined by one radix-2 step), on
// separate ticks, so that no tick carries a whole large transform.
constexpr int firstSplitLevel = 3;
constexpr bool isSplit (int level) noexcept { return level >= firstSplitLevel; }

// Ticks within a period at which a spread level starts its forward transform
// and finishes its inverse transform. Levels are offset from each other so
// that the large transforms of different levels fall on different ticks.
// Level 0 does all of its work at the tick it belongs to.
constexpr int forwardTick (int level) noexcept { return level == 0 ? 0 : level - 1; }
constexpr int inverseTick (int level) noexcept { return level == 0 ? 0 : ticksPerPeriod (level) - level; }

// The ticks over which a level's spectrum products are spread: after its
// forward transform is complete, up to the start of its inverse.
constexpr int firstProductTick (int level) noexcept { return forwardTick (level) + (isSplit (level) ? 2 : 0); }
constexpr int lastProductTick (int level) noexcept { return inverseTick (level) - (isSplit (level) ? 2 : 0); }

static_assert ((start (1) - headTaps) % size (0) == 0, "level 0 must end where level 1 starts");
static_assert (start (2) == 2 * growth * size (1), "levels must meet without gaps");
static_assert (forwardTick (1) == 0 && forwardTick (1) < inverseTick (1));
static_assert (firstProductTick (firstSplitLevel) < lastProductTick (firstSplitLevel));
static_assert (firstProductTick (lastLevel) < lastProductTick (lastLevel));
} // namespace cindral::dsp::partitions
