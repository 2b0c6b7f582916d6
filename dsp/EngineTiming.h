#pragma once

// The engine's chunk and the time its stage switches take.
namespace cindral::dsp
{
// The host-rate stages run in chunks of at most chunkLength samples:
// parameter ramps, stage switches and the gate's gain history move on once a
// chunk, and every buffer sized by the chunk takes its size from here.
inline constexpr int chunkLength = 32;

// The highest oversampling is 2^maxOversamplingExponent (4x): a chunk at that
// rate is the longest stretch any oversampled stage processes at once.
inline constexpr int maxOversamplingExponent = 2;
inline constexpr int maxOversamplingFactor = 1 << maxOversamplingExponent;
inline constexpr int maxOversampledChunk = chunkLength * maxOversamplingFactor;

static_assert (chunkLength > 0, "a chunk holds at least one sample");
static_assert (maxOversampledChunk / maxOversamplingFactor == chunkLength, "the oversampled chunk size overflows");

// A stage switched on or off fades in or out over this long: the drive, boost,
// tight and amp blends, the gate after the amp and the capture in place of the amp.
inline constexpr double stageSwitchSeconds = 0.015;
} // namespace cindral::dsp
