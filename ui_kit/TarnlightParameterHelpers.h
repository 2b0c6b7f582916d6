#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qrl::tarn
{
// Sets a parameter from a plain (real-unit) value as one complete host gesture:
// begin, set with host notification, end. Does nothing when the parameter does
// not exist or already holds the value (after snapping to its range).
// Message thread.
void setParameterPlain (juce::AudioProcessorValueTreeState& state, const char* parameterID, float plainValue);

// The caption a control shows: the given one, else the parameter's own name; upper-cased.
juce::String controlCaption (const juce::String& caption, const juce::RangedAudioParameter* parameter);
} // namespace qrl::tarn
