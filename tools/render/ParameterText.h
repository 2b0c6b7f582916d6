#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace cindral::render
{
// The processor's ranged parameter with exactly this ID, or null.
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id);

// "drive: 0 to 100 %": the ID and its range in the units the command line takes.
juce::String rangeText (const juce::RangedAudioParameter& parameter);

// Reads a value in the parameter's real units: a number, or for a choice one of
// its names and for a switch on/off (both ignoring case). A number must lie in
// the parameter's range, with the preset reader's tolerance of 0.01 % of the
// range, and is clamped into it. On failure `error` holds the preset reader's
// sentence for the same fault, followed by the range when it is out of range.
bool parseParameterValue (const juce::RangedAudioParameter& parameter, const juce::String& text, float& value,
                          juce::String& error);

// Sets a real value as one complete host gesture, snapped to the parameter's step.
void setRealValue (juce::RangedAudioParameter& parameter, float value);

// "id=value" from the command line, read without being set: an unknown ID or a
// value that cannot be used; on failure `error` holds the message.
bool checkAssignment (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text,
                      juce::String& error);

// "id=value" from the command line; on failure `error` holds the message.
bool setParameterFromAssignment (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text,
                                 juce::String& error);
} // namespace cindral::render
