/*
 * Finds parameters by ID and converts between command-line text and their real values. Checking
 * and setting an assignment share the same lookup and parsing, so both accept the same texts and
 * give the same messages; only the second goes on to change the parameter. Parsing tries names
 * first, then a number, then the range.
 */
#include "tools/render/ParameterText.h"

#include "presets/ParameterGesture.h"

#include <cmath>
#include <cstdlib>

namespace cindral::render
{
namespace
{
    bool readNumber (const juce::String& text, double& value)
    {
        const auto utf8 = text.toStdString();
        // strtod reads nothing from an empty text and stops right at its end, so without this
        // check it would count as 0.
        if (utf8.empty())
            return false;
        char* end = nullptr;
        value = std::strtod (utf8.c_str(), &end);
        // The number must use up the whole text, so 12dB fails; strtod also accepts inf and nan,
        // which the finite check turns away.
        return end == utf8.c_str() + utf8.size() && std::isfinite (value);
    }

    bool readName (const juce::RangedAudioParameter& parameter, const juce::String& text, double& value)
    {
        if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        {
            const int index = choice->choices.indexOf (text, true);
            // An unknown name stores -1 here, but the false result tells the caller not to use it.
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

    juce::String plainNumber (float value)
    {
        auto text = juce::String (value, 2);
        // Zeros are cut only when there is a decimal point, or 100 would shrink to 1: 20.00
        // becomes 20 and 0.50 becomes 0.5.
        if (text.containsChar ('.'))
            text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
        // A small negative such as -0.001 is rounded to -0.00 and trimmed to -0.
        return text == "-0" ? juce::String ("0") : text;
    }

    // The unit of the parameter's own texts, as the command line takes it
    // ("20.0 kHz" is set in Hz); none for switches, choices and Q.
    juce::String unitOf (const juce::RangedAudioParameter& parameter)
    {
        if (parameter.isDiscrete())
            return {};
        // The text of the top value ends in its unit, after the last space. Without a space the
        // whole text comes back, and the digits in it show that there is no unit.
        const auto unit = parameter.getText (1.0f, 64).fromLastOccurrenceOf (" ", false, false);
        if (unit.containsAnyOf ("0123456789"))
            return {};
        return unit == "kHz" ? juce::String ("Hz") : unit;
    }
} // namespace

juce::String rangeText (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    const auto unit = unitOf (parameter);
    return parameter.getParameterID() + ": " + plainNumber (range.start) + " to " + plainNumber (range.end) +
           (unit.isNotEmpty() ? " " + unit : juce::String());
}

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
    // Names win over numbers: a choice named 2 would be picked by that name before 2 is tried as
    // an index.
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
    // For a range of 0 to 100 the tolerance is 0.01: 100.005 is accepted and clamped to 100, while
    // 100.02 is refused.
    const double tolerance = (high - low) * 0.0001;
    if (number < low - tolerance || number > high + tolerance)
    {
        error = "Parameter '" + id + "' is out of range (" + trimmed + "); " + rangeText (parameter);
        return false;
    }
    value = static_cast<float> (juce::jlimit (low, high, number));
    return true;
}

void setRealValue (juce::RangedAudioParameter& parameter, float value) { qrl::setPlainAsGesture (parameter, value); }

namespace
{
    // Null means failure with the message in error, whether the ID or the value was at fault. The
    // parameter itself is not changed here, which is what lets the check use it.
    juce::RangedAudioParameter* readAssignment (juce::AudioProcessor& processor, const juce::String& id,
                                                const juce::String& text, float& value, juce::String& error)
    {
        auto* parameter = findParameter (processor, id);
        if (parameter == nullptr)
            error = "Unknown parameter: " + id;
        else if (!parseParameterValue (*parameter, text, value, error))
            return nullptr;
        return parameter;
    }
} // namespace

bool setParameterFromAssignment (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text,
                                 juce::String& error)
{
    float value = 0.0f;
    auto* parameter = readAssignment (processor, id, text, value, error);
    if (parameter == nullptr)
        return false;
    setRealValue (*parameter, value);
    return true;
}

bool checkAssignment (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text,
                      juce::String& error)
{
    float value = 0.0f;
    return readAssignment (processor, id, text, value, error) != nullptr;
}
} // namespace cindral::render
