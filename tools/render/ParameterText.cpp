#include "tools/render/ParameterText.h"

#include <cmath>
#include <cstdlib>

namespace cindral::render
{
namespace
{
    bool readNumber (const juce::String& text, double& value)
    {
        const auto utf8 = text.toStdString();
        if (utf8.empty())
            return false;
        char* end = nullptr;
        value = std::strtod (utf8.c_str(), &end);
        return end == utf8.c_str() + utf8.size() && std::isfinite (value);
    }

    bool readName (const juce::RangedAudioParameter& parameter, const juce::String& text, double& value)
    {
        if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        {
            const int index = choice->choices.indexOf (text, true);
            value = index;
            return index >= 0;
        }
        if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        {
            if (text.equalsIgnoreCase ("on") || text.equalsIgnoreCase ("true"))
                value = 1.0;
            else if (text.equalsIgnoreCase ("off") || text.equalsIgnoreCase ("false"))
                value = 0.0;
            else
                return false;
            return true;
        }
        return false;
    }
} // namespace

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return ranged;
    return nullptr;
}

bool parseParameterValue (const juce::RangedAudioParameter& parameter, const juce::String& text, float& value,
                          juce::String& error)
{
    const auto id = parameter.getParameterID();
    const auto trimmed = text.trim();

    double number = 0.0;
    if (readName (parameter, trimmed, number))
    {
        value = static_cast<float> (number);
        return true;
    }
    if (!readNumber (trimmed, number))
    {
        error = "Parameter '" + id + "' has an invalid value.";
        return false;
    }

    const auto& range = parameter.getNormalisableRange();
    const auto low = static_cast<double> (range.start);
    const auto high = static_cast<double> (range.end);
    const double tolerance = (high - low) * 0.0001;
    if (number < low - tolerance || number > high + tolerance)
    {
        error = "Parameter '" + id + "' is out of range (" + trimmed + ").";
        return false;
    }
    value = static_cast<float> (juce::jlimit (low, high, number));
    return true;
}

void setRealValue (juce::RangedAudioParameter& parameter, float value)
{
    const auto& range = parameter.getNormalisableRange();
    const float normalised = range.convertTo0to1 (range.snapToLegalValue (value));
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

bool setParameterFromAssignment (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text,
                                 juce::String& error)
{
    auto* parameter = findParameter (processor, id);
    if (parameter == nullptr)
    {
        error = "Unknown parameter: " + id;
        return false;
    }
    float value = 0.0f;
    if (!parseParameterValue (*parameter, text, value, error))
        return false;
    setRealValue (*parameter, value);
    return true;
}
} // namespace cindral::render
