#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace cindral
{
// Audio thread. Feeds a mono input bus to both engine channels (unless the
// host flagged the buffer silent) and clears every output channel that no
// input fills.
void prepareHostChannels (juce::AudioBuffer<float>& buffer, int inputChannels, int outputChannels) noexcept;
} // namespace cindral
