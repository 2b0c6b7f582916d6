#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Setting a parameter the way a user's own move does, so that the host
// records it as one automation step and one undo step. It lives in the lowest
// layer that holds parameters, where the preset code, the processor, the UI
// kit and the tools all reach it. Message thread.
namespace qrl
{
// Begin, set with host notification, end.
void setAsGesture (juce::AudioProcessorParameter& parameter, float normalised);

// The same from a value in the parameter's own units, snapped to its range and step.
void setPlainAsGesture (juce::RangedAudioParameter& parameter, float plainValue);

// The normalised value setPlainAsGesture would send.
float snappedNormalised (const juce::RangedAudioParameter& parameter, float plainValue);
} // namespace qrl
