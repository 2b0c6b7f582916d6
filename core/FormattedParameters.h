#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// Parameter construction and text conversion shared by the maker's products.
namespace qrl::params::formatted
{
using ValueToText = std::function<juce::String (float)>;
using TextToValue = std::function<float (const juce::String&)>;

// Keeps only "+-.0123456789" and reads the rest as a decimal number; 0 when
// nothing readable remains.
float parseNumber (const juce::String& text);

// parseNumber, times 1000 when the text holds a k in either case.
float parseFrequency (const juce::String& text);

// "0.0 dB" within 0.05 of zero, otherwise a signed value with one decimal.
juce::String decibelText (float value);

// Nearest integer, ties to even.
int roundHalfEven (float value);

juce::AudioParameterFloatAttributes withText (ValueToText valueToText, TextToValue textToValue);

std::unique_ptr<juce::AudioParameterFloat> decibels (const juce::String& id, const juce::String& name, float min,
                                                     float max, float defaultValue);

std::unique_ptr<juce::AudioParameterFloat> percent (const juce::String& id, const juce::String& name, float max,
                                                    float defaultValue);
} // namespace qrl::params::formatted
