#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace cindral
{
inline constexpr int numParameters = 65;

// Every parameter ID in host order.
extern const std::array<const char*, numParameters> parameterIds;

// Choice lists, built once.
const juce::StringArray& driveModeNames();
const juce::StringArray& ampModelNames();
const juce::StringArray& oversamplingNames();
const juce::StringArray& normaliseModeNames();
const juce::StringArray& irChoiceNames();

// The IR choice that plays the slot's user-loaded file.
inline constexpr int userIrChoice = 18;

juce::String frequencyText (float hz);
juce::String attackText (float ms);

std::unique_ptr<juce::AudioParameterFloat> freq (const juce::String& id, const juce::String& name, float min, float max,
                                                 float centre, float defaultValue);
std::unique_ptr<juce::AudioParameterFloat> ms (const juce::String& id, const juce::String& name, float min, float max,
                                               float centre, float defaultValue);
std::unique_ptr<juce::AudioParameterFloat> gateAttack();
std::unique_ptr<juce::AudioParameterFloat> q (const juce::String& id, const juce::String& name);
std::unique_ptr<juce::AudioParameterFloat> length();
std::unique_ptr<juce::AudioParameterBool> toggle (const juce::String& id, const juce::String& name, bool defaultValue);
std::unique_ptr<juce::AudioParameterChoice> choice (const juce::String& id, const juce::String& name,
                                                    const juce::StringArray& choices, int defaultIndex);
std::unique_ptr<juce::AudioParameterBool> bypassParameter();

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace cindral
