/*
 * Converts parameter values to display text and typed text back to values, and builds float
 * parameters that carry both conversions. decibels and percent hand a formatter and parseNumber to
 * withText, whose attributes go into the JUCE parameter. Because parsing skips units, text made by
 * a formatter here can be read back.
 */
#include "core/FormattedParameters.h"

#include <cmath>
#include <cstdlib>

namespace qrl::params::formatted
{
float parseNumber (const juce::String& text)
{
    // Removing characters joins what remains, so "1,200 Hz" reads as 1200. strtod then stops at
    // the first character that does not fit: "5-3" gives 5.
    const auto kept = text.retainCharacters ("+-.0123456789").toStdString();
    if (kept.empty())
        return 0.0f;
    return static_cast<float> (std::strtod (kept.c_str(), nullptr));
}

float parseFrequency (const juce::String& text)
{
    const auto value = parseNumber (text);
    return text.containsAnyOf ("kK") ? value * 1000.0f : value;
}

juce::String decibelText (float value)
{
    // Without this, -0.04 would round to zero yet could keep its minus sign.
    if (std::abs (value) < 0.05f)
        return "0.0 dB";
    return (value > 0.0f ? "+" : "") + juce::String (value, 1) + " dB";
}

// 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven (float value)
{
    // The default floating-point rounding mode sends ties to the even integer.
    return static_cast<int> (std::nearbyint (value));
}

juce::AudioParameterFloatAttributes withText (ValueToText valueToText, TextToValue textToValue)
{
    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction ([toText = std::move (valueToText)] (float v, int) { return toText (v); })
        .withValueFromStringFunction (std::move (textToValue));
}

std::unique_ptr<juce::AudioParameterFloat> decibels (const juce::String& id, const juce::String& name, float min,
                                                     float max, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{ id, 1 }, name,
                                                        juce::NormalisableRange<float> (min, max, 0.1f), defaultValue,
                                                        withText (decibelText, parseNumber));
}

std::unique_ptr<juce::AudioParameterFloat> percent (const juce::String& id, const juce::String& name, float max,
                                                    float defaultValue)
{
    // The text shows whole percents while the range steps by 0.1, so 35.4 shows as "35 %", and
    // entering that text sets 35.
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID{ id, 1 }, name, juce::NormalisableRange<float> (0.0f, max, 0.1f), defaultValue,
        withText ([] (float v) { return juce::String (roundHalfEven (v)) + " %"; }, parseNumber));
}
} // namespace qrl::params::formatted
