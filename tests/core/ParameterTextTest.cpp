/*
 * Pins down what users and hosts see of the parameters: how values turn into text, how typed text
 * turns back into values, and the order, ranges and defaults of the layout. The tests are driven
 * by tables with values in each parameter's own units, and look parameters up by ID in a holder
 * built from the real layout. JUCE's text and value calls work on 0 to 1, so the loops convert on
 * the way in or out. Only parseNumber and parseFrequency are called without a parameter.
 */
#include "core/FormattedParameters.h"
#include "core/Parameters.h"

#include "support/BareProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The product's layout on a bare processor, so parameters can be looked up by ID.
struct LayoutHolder : cindraltest::LayoutProcessor
{
    LayoutHolder()
        : cindraltest::LayoutProcessor (cindral::createParameterLayout())
    {
    }
};

// Serves both directions: text is the expected output when formatting and the input when parsing.
struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

TEST (ParameterText, ValueToTextForEveryKind)
{
    LayoutHolder holder;
    // The unit is picked from the value before rounding: 999.99 stays in hertz and reads 1000 Hz,
    // and 9999 keeps two decimals and reads 10.00 kHz, while 10000 drops to one. Attack times work
    // alike, so 9.99 reads 10.0 ms. Gains carry a plus sign only when they do not round to zero:
    // 0.04 and -0.04 both read 0.0 dB. Percentages at a half go to the even number, 34.5 to 34 and
    // 35.5 to 36.
    const TextCase cases[] = {
        { "inGain", 0.04f, "0.0 dB" },
        { "inGain", -0.04f, "0.0 dB" },
        { "inGain", -3.0f, "-3.0 dB" },
        { "inGain", 6.0f, "+6.0 dB" },
        { "driveTrim", -12.5f, "-12.5 dB" },
        { "inHpf", 70.0f, "70 Hz" },
        { "eqMidFreq", 999.99f, "1000 Hz" },
        { "eqMidFreq", 1000.0f, "1.00 kHz" },
        { "eqHighFreq", 9999.0f, "10.00 kHz" },
        { "eqHighFreq", 10000.0f, "10.0 kHz" },
        { "eqLpf", 16000.0f, "16.0 kHz" },
        { "eqHighFreq", 4000.0f, "4.00 kHz" },
        { "gateAttack", 9.99f, "10.0 ms" },
        { "gateAttack", 12.34f, "12.34 ms" },
        { "gateAttack", 15.0f, "15 ms" },
        { "gateAttack", 1.0f, "1.0 ms" },
        { "drive", 34.5f, "34 %" },
        { "drive", 35.5f, "36 %" },
        { "irWidth", 200.0f, "200 %" },
        { "gateRelease", 150.0f, "150 ms" },
        { "gateHold", 40.4f, "40 ms" },
        { "eqMidQ", 1.0f, "Q 1.00" },
        { "eqMid2Q", 2.345f, "Q 2.35" },
        { "irLength", 100.0f, "100 %" },
        { "irLength", 5.0f, "5 %" },
        { "driveMode", 1.0f, "Tube" },
        { "ampModel", 4.0f, "Titan" },
        { "oversampling", 2.0f, "4x" },
        { "irNormalise", 2.0f, "Off" },
        { "irA", 18.0f, "User File" },
        { "irB", 24.0f, "Extended Range" },
        { "gateOn", 1.0f, "On" },
        { "bypass", 0.0f, "Off" },
    };
    for (const auto& c : cases)
    {
        // The value passes through the parameter's range before it is formatted, so a case has to
        // lie within that range. 64 is the maximum text length.
        auto& p = holder.get (c.id);
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.value), 64), juce::String (c.text)) << c.id << " " << c.value;
    }
}

TEST (ParameterText, TextToValueForEveryKind)
{
    LayoutHolder holder;
    // A k in either case multiplies by 1000, with or without Hz after it. Text without a number
    // counts as 0 and is then held in the range, so "loud" gives -20 for a threshold that ends
    // there, and 0 for a gain. In the same way +40 dB stops at the output's maximum of 12. Choices
    // are found by their names.
    const TextCase cases[] = {
        { "eqLpf", 12000.0f, "12k" },     { "eqLpf", 1200.0f, "1.2 KHZ" },  { "eqLowFreq", 150.0f, "150 Hz" },
        { "eqMidFreq", 1500.0f, "1.5K" }, { "eqMidFreq", 800.0f, "800" },   { "inGain", -6.0f, "-6 dB" },
        { "gateThresh", -20.0f, "loud" }, { "gateThresh", -20.0f, "" },     { "inGain", 0.0f, "abc" },
        { "drive", 42.0f, "42 %" },       { "gateAttack", 2.5f, "2.5 ms" }, { "eqMidQ", 2.0f, "Q 2.00" },
        { "irLength", 50.0f, "50 %" },    { "output", 12.0f, "+40 dB" },    { "driveMode", 3.0f, "Fuzz" },
        { "oversampling", 0.0f, "1x" },
    };
    for (const auto& c : cases)
    {
        auto& p = holder.get (c.id);
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.text)), c.value, 1.0e-3f) << c.id << " '" << c.text << "'";
    }
}

TEST (ParameterText, ParseNumberKeepsOnlyNumberCharacters)
{
    using qrl::params::formatted::parseNumber;
    EXPECT_FLOAT_EQ (parseNumber ("gain: -6.5 dB"), -6.5f);
    EXPECT_FLOAT_EQ (parseNumber ("+3"), 3.0f);
    EXPECT_FLOAT_EQ (parseNumber ("no digits"), 0.0f);
    // Minus signs are number characters, but without a digit they still have to give 0.
    EXPECT_FLOAT_EQ (parseNumber ("--"), 0.0f);
    EXPECT_FLOAT_EQ (qrl::params::formatted::parseFrequency ("2.5 khz"), 2500.0f);
}

// The centre is the value at the middle of the normalised range, which is what sets the skew.
struct RangeCase
{
    const char* id;
    float min, max, step, defaultValue, centre;
};

TEST (ParameterLayout, HostOrderRangesAndDefaults)
{
    LayoutHolder holder;
    const auto& params = holder.getParameters();
    ASSERT_EQ (params.size(), cindral::numParameters);
    // Order matters as well as content: each position must hold the ID listed there in
    // parameterIds, so a parameter inserted in the middle fails from that position on.
    for (int i = 0; i < params.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->paramID, juce::String (cindral::parameterIds[size_t (i)]));
        EXPECT_EQ (ranged->getVersionHint(), 1);
    }
    // Bypass closes the original set; the capture's parameters were appended after it.
    EXPECT_EQ (params[61]->getName (64), "Bypass");
    EXPECT_EQ (params.getLast()->getName (64), "Capture Normalise");

    // centre < 0 means a linear range.
    const RangeCase cases[] = {
        { "inGain", -24.0f, 24.0f, 0.1f, 0.0f, -1.0f },
        { "inHpf", 20.0f, 200.0f, 0.01f, 70.0f, 70.0f },
        { "gateThresh", -90.0f, -20.0f, 0.1f, -60.0f, -1.0f },
        { "gateRelease", 10.0f, 1000.0f, 0.1f, 150.0f, 150.0f },
        { "gateAttack", 0.1f, 20.0f, 0.01f, 1.0f, 2.0f },
        { "gateHold", 0.0f, 500.0f, 0.1f, 40.0f, 80.0f },
        { "gateRange", 6.0f, 80.0f, 0.1f, 80.0f, -1.0f },
        { "drive", 0.0f, 100.0f, 0.1f, 35.0f, -1.0f },
        { "irWidth", 0.0f, 200.0f, 0.1f, 100.0f, -1.0f },
        { "tightFreq", 70.0f, 180.0f, 0.01f, 110.0f, 110.0f },
        { "irHighCut", 1000.0f, 20000.0f, 0.01f, 16000.0f, 6000.0f },
        { "eqMidQ", 0.3f, 6.0f, 0.01f, 1.0f, 1.2f },
        { "irLength", 5.0f, 100.0f, 0.1f, 100.0f, -1.0f },
        { "eqMidFreq", 150.0f, 8000.0f, 0.01f, 900.0f, 1100.0f },
        { "output", -24.0f, 12.0f, 0.1f, 0.0f, -1.0f },
        { "captureLevel", -24.0f, 24.0f, 0.1f, 0.0f, -1.0f },
    };
    // For a skewed range the middle is tested rather than the skew factor: gateAttack runs from
    // 0.1 to 20, yet position 0.5 must give 2. The tolerance grows with the centre, 0.0002 in this
    // case and 0.6 for 6000.
    for (const auto& c : cases)
    {
        const auto& range = holder.get (c.id).getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, c.min) << c.id;
        EXPECT_FLOAT_EQ (range.end, c.max) << c.id;
        EXPECT_FLOAT_EQ (range.interval, c.step) << c.id;
        // The default is stored normalised, so it is converted back first, and the tolerance
        // absorbs the rounding of that trip.
        EXPECT_NEAR (holder.get (c.id).convertFrom0to1 (holder.get (c.id).getDefaultValue()), c.defaultValue, 1.0e-3f)
            << c.id;
        if (c.centre < 0.0f)
            EXPECT_FLOAT_EQ (range.skew, 1.0f) << c.id;
        else
            EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.centre, c.centre * 1.0e-4f) << c.id;
    }

    // Choices have no useful range to compare, so their defaults are checked by index.
    const std::pair<const char*, int> choiceDefaults[] = { { "driveMode", 1 }, { "oversampling", 1 },
                                                           { "ampModel", 0 },  { "irA", 1 },
                                                           { "irB", 11 },      { "irNormalise", 0 } };
    for (const auto& [id, index] : choiceDefaults)
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (holder.get (id)).getIndex(), index) << id;
    const auto& irChoices = dynamic_cast<juce::AudioParameterChoice&> (holder.get ("irA")).choices;
    // The user entry sits at 18 among the 25 choices, not at the end, so the choices after it are
    // numbered one higher than they would be without it.
    EXPECT_EQ (irChoices.size(), 25);
    EXPECT_EQ (irChoices[18], "User File");
}
} // namespace
