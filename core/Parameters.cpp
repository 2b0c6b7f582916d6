/*
 * Turns the rows of parameterTable into the framework's parameter objects. createParameterLayout
 * walks the table in order and hands each row to makeParameter, which chooses by the row's style
 * the range, the default and the functions that turn a value into text and back. Continuous styles
 * go through makeFloat or the shared formatting helpers, while toggles and choices use the
 * framework's own classes. The static assertions stop the build when the numbering of drive modes
 * or amp models drifts from that of the audio stages.
 */
#include "core/Parameters.h"

#include "core/FormattedParameters.h"
#include "dsp/AmpModel.h"
#include "dsp/DrivePedal.h"

#include <cstdio>

namespace cindral
{
namespace fmt = qrl::params::formatted;

// The stages number their models as the parameters do.
static_assert (drive::modes.size == dsp::DrivePedal::numModes);
// Equal counts alone would still let two entries swap places, so the numbers are compared by name
// as well. After an unnoticed swap a stored choice would select a different model.
static_assert (int (drive::clean) == int (dsp::DrivePedal::clean) && int (drive::tube) == int (dsp::DrivePedal::tube) &&
               int (drive::crunch) == int (dsp::DrivePedal::crunch) &&
               int (drive::fuzz) == int (dsp::DrivePedal::fuzz) &&
               int (drive::broken) == int (dsp::DrivePedal::broken) &&
               int (drive::abyss) == int (dsp::DrivePedal::abyss));
static_assert (amp::models.size == dsp::AmpModel::numModels);
static_assert (int (amp::glass) == int (dsp::AmpModel::glass) && int (amp::velvet) == int (dsp::AmpModel::velvet) &&
               int (amp::iron) == int (dsp::AmpModel::iron) && int (amp::voidModel) == int (dsp::AmpModel::voidModel) &&
               int (amp::titan) == int (dsp::AmpModel::titan));

// Entry i of the list becomes index i of the choice parameter, so reordering a list changes what a
// saved index means.
juce::StringArray choiceNames (const ChoiceList& choices)
{
    juce::StringArray names;
    for (int i = 0; i < choices.size; ++i)
        names.add (choices.name (i));
    return names;
}

namespace
{
    juce::String frequencyText (float hz)
    {
        // The limits are tested before rounding: 999.6 reads "1000 Hz", 1500 reads "1.50 kHz" and
        // 12000 reads "12.0 kHz".
        if (hz < 1000.0f)
            return juce::String (juce::roundToInt (hz)) + " Hz";
        if (hz < 10000.0f)
            return juce::String (hz / 1000.0f, 2) + " kHz";
        return juce::String (hz / 1000.0f, 1) + " kHz";
    }

    juce::String attackText (float milliseconds)
    {
        if (milliseconds < 10.0f)
            return juce::String (milliseconds, 1) + " ms";
        // From 10 ms up, six significant digits without trailing zeros: 30 reads "30 ms" and 12.5
        // reads "12.5 ms", with no float noise behind them.
        char text[32];
        std::snprintf (text, sizeof (text), "%.6g", static_cast<double> (milliseconds));
        return juce::String (text) + " ms";
    }

    // The unit must bring its own leading space, since nothing is put between it and the number.
    juce::String integerWithUnit (float value, const char* unit)
    {
        return juce::String (fmt::roundHalfEven (value)) + unit;
    }

    // Places row.centre at the middle of the control's travel, so it must lie strictly between min
    // and max. With 0 to 100 and a centre of 25 the skew is log(0.5) / log(0.25) = 0.5.
    juce::NormalisableRange<float> skewedRange (const ParameterRow& row, float step)
    {
        juce::NormalisableRange<float> range (row.min, row.max, step);
        range.setSkewForCentre (row.centre);
        return range;
    }

    // The range and the default are both in real units; the framework normalises them itself.
    std::unique_ptr<juce::RangedAudioParameter> makeFloat (const ParameterRow& row,
                                                           juce::NormalisableRange<float> range,
                                                           fmt::ValueToText toText, fmt::TextToValue toValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{ row.id, 1 }, row.name, range,
                                                            row.defaultValue,
                                                            fmt::withText (std::move (toText), std::move (toValue)));
    }

    std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterRow& row)
    {
        // There is no default case, so a compiler that checks enum switches can point out a style
        // added without a branch.
        switch (row.style)
        {
            case Style::decibels:
                return fmt::decibels (row.id, row.name, row.min, row.max, row.defaultValue);
            case Style::percent:
                return fmt::percent (row.id, row.name, row.max, row.defaultValue);
            case Style::frequency:
                return makeFloat (row, skewedRange (row, 0.01f), frequencyText, fmt::parseFrequency);
            case Style::milliseconds:
                // The value moves in steps of 0.1 ms but reads as a whole number, so 20.1 and 20.2
                // show the same text.
                return makeFloat (
                    row, skewedRange (row, 0.1f), [] (float v) { return integerWithUnit (v, " ms"); },
                    fmt::parseNumber);
            case Style::attackTime:
                return makeFloat (row, skewedRange (row, 0.01f), attackText, fmt::parseNumber);
            case Style::quality:
                return makeFloat (
                    row, skewedRange (row, 0.01f), [] (float v) { return "Q " + juce::String (v, 2); },
                    fmt::parseNumber);
            case Style::lengthPercent:
                return makeFloat (
                    row, juce::NormalisableRange<float> (row.min, row.max, 0.1f),
                    [] (float v) { return integerWithUnit (v, " %"); }, fmt::parseNumber);
            case Style::toggle:
                return std::make_unique<juce::AudioParameterBool> (juce::ParameterID{ row.id, 1 }, row.name,
                                                                   row.defaultValue >= 0.5f);
            case Style::choice:
                // The default is an index held as a float. The cast drops any fraction, so the row
                // must give a whole number.
                return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{ row.id, 1 }, row.name,
                                                                     choiceNames (row.choices),
                                                                     static_cast<int> (row.defaultValue));
        }
        jassertfalse;
        return nullptr;
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Table order becomes the order in which the processor lists its parameters, and hosts may
    // address them by that position.
    for (const auto& row : parameterTable)
        layout.add (makeParameter (row));
    return layout;
}
} // namespace cindral
