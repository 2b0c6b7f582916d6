#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace cindral::ir
{
// The stereo response of a space row (6..17) at the given rate; every other row
// uses the recipe of row 17 with its own seed. Pure: the same row and rate always
// give the same samples.
juce::AudioBuffer<float> makeSpace (int catalogueIndex, double sampleRate);
} // namespace cindral::ir
