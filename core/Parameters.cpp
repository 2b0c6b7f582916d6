#include "core/Parameters.h"

#include "core/FormattedParameters.h"

#include <cstdio>

namespace cindral
{
namespace fmt = qrl::params::formatted;

const std::array<const char*, numParameters> parameterIds{
    "inGain", "inHpf", "gateOn", "gateThresh", "gateRelease", "gateAttack", "gateHold", "gateHyst", "gatePost",
    "gateRange", "driveOn", "driveMode", "drive", "texture", "tone", "bias", "driveMix", "driveTrim", "oversampling",
    "boostOn", "boostDrive", "boostLevel", "tightOn", "tightFreq", "ampOn", "ampModel", "ampGain", "bass", "mid",
    "treble", "presence", "master", "pickDynamics", "cabOn", "irA", "irAOn", "irALevel", "irB", "irBOn", "irBLevel",
    "morph", "irLowCut", "irHighCut", "irMix", "irWidth", "irLength", "irNormalise", "eqOn", "eqHpf", "eqLowFreq",
    "eqLowGain", "eqMidFreq", "eqMidGain", "eqMidQ", "eqHighFreq", "eqHighGain", "eqLpf", "eqMid2Freq", "eqMid2Gain",
    "eqMid2Q", "output", "bypass",
    // Appended later; the ones before keep their host order.
    "captureOn", "captureLevel", "captureNormalise"
};

const juce::StringArray& driveModeNames()
{
    static const juce::StringArray names{ "Clean", "Tube", "Crunch", "Fuzz", "Broken", "Abyss" };
    return names;
}

const juce::StringArray& ampModelNames()
{
    static const juce::StringArray names{ "Glass", "Velvet", "Iron", "Void", "Titan" };
    return names;
}

const juce::StringArray& oversamplingNames()
{
    static const juce::StringArray names{ "1x", "2x", "4x" };
    return names;
}

const juce::StringArray& normaliseModeNames()
{
    static const juce::StringArray names{ "Energy", "Peak", "Off" };
    return names;
}

const juce::StringArray& irChoiceNames()
{
    static const juce::StringArray names{
        "1x12 Open Back",      "2x12 Vintage",           "4x12 Modern",        "Small Combo",
        "Dark Cabinet",        "Bright Cabinet",         "Endless Corridor",   "Hollow Metal Chamber",
        "Giant Concrete Pipe", "Underground Reservoir",  "Fractured Tunnel",   "Glass Cathedral",
        "Black Star",          "Event Horizon",          "Frozen Signal",      "Lunar Chamber",
        "Distant Machinery",   "No Atmosphere",          "User File",          "Modern 4x12 Tight",
        "Modern 4x12 Dark",    "Modern 4x12 Aggressive", "Vintage Metal 4x12", "Focused 2x12",
        "Extended Range"
    };
    return names;
}

juce::String frequencyText (float hz)
{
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
    char text[32];
    std::snprintf (text, sizeof (text), "%.6g", static_cast<double> (milliseconds));
    return juce::String (text) + " ms";
}

namespace
{
    juce::NormalisableRange<float> centredRange (float min, float max, float step, float centre)
    {
        juce::NormalisableRange<float> range (min, max, step);
        range.setSkewForCentre (centre);
        return range;
    }

    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name,
                                                          juce::NormalisableRange<float> range, float defaultValue,
                                                          juce::AudioParameterFloatAttributes attributes)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{ id, 1 }, name, range, defaultValue,
                                                            std::move (attributes));
    }

    juce::String integerWithUnit (float value, const char* unit)
    {
        return juce::String (fmt::roundHalfEven (value)) + unit;
    }
} // namespace

std::unique_ptr<juce::AudioParameterFloat> freq (const juce::String& id, const juce::String& name, float min, float max,
                                                 float centre, float defaultValue)
{
    return makeFloat (id, name, centredRange (min, max, 0.01f, centre), defaultValue,
                      fmt::withText (frequencyText, fmt::parseFrequency));
}

std::unique_ptr<juce::AudioParameterFloat> ms (const juce::String& id, const juce::String& name, float min, float max,
                                               float centre, float defaultValue)
{
    return makeFloat (id, name, centredRange (min, max, 0.1f, centre), defaultValue,
                      fmt::withText ([] (float v) { return integerWithUnit (v, " ms"); }, fmt::parseNumber));
}

std::unique_ptr<juce::AudioParameterFloat> gateAttack()
{
    return makeFloat ("gateAttack", "Gate Attack", centredRange (0.1f, 20.0f, 0.01f, 2.0f), 1.0f,
                      fmt::withText (attackText, fmt::parseNumber));
}

std::unique_ptr<juce::AudioParameterFloat> q (const juce::String& id, const juce::String& name)
{
    return makeFloat (id, name, centredRange (0.3f, 6.0f, 0.01f, 1.2f), 1.0f,
                      fmt::withText ([] (float v) { return "Q " + juce::String (v, 2); }, fmt::parseNumber));
}

std::unique_ptr<juce::AudioParameterFloat> length()
{
    return makeFloat ("irLength", "IR Length", juce::NormalisableRange<float> (5.0f, 100.0f, 0.1f), 100.0f,
                      fmt::withText ([] (float v) { return integerWithUnit (v, " %"); }, fmt::parseNumber));
}

std::unique_ptr<juce::AudioParameterBool> toggle (const juce::String& id, const juce::String& name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID{ id, 1 }, name, defaultValue);
}

std::unique_ptr<juce::AudioParameterChoice> choice (const juce::String& id, const juce::String& name,
                                                    const juce::StringArray& choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{ id, 1 }, name, choices, defaultIndex);
}

std::unique_ptr<juce::AudioParameterBool> bypassParameter() { return toggle ("bypass", "Bypass", false); }

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const auto irs = irChoiceNames();

    layout.add (fmt::decibels ("inGain", "Input Gain", -24.0f, 24.0f, 0.0f),
                freq ("inHpf", "Input HPF", 20.0f, 200.0f, 70.0f, 70.0f), toggle ("gateOn", "Gate", false),
                fmt::decibels ("gateThresh", "Gate Threshold", -90.0f, -20.0f, -60.0f),
                ms ("gateRelease", "Gate Release", 10.0f, 1000.0f, 150.0f, 150.0f), gateAttack(),
                ms ("gateHold", "Gate Hold", 0.0f, 500.0f, 80.0f, 40.0f),
                fmt::decibels ("gateHyst", "Gate Hysteresis", 0.0f, 20.0f, 4.0f),
                toggle ("gatePost", "Gate After Amp", false),
                fmt::decibels ("gateRange", "Gate Range", 6.0f, 80.0f, 80.0f));

    layout.add (toggle ("driveOn", "Drive On", true), choice ("driveMode", "Drive Mode", driveModeNames(), 1),
                fmt::percent ("drive", "Drive", 100.0f, 35.0f), fmt::percent ("texture", "Texture", 100.0f, 30.0f),
                fmt::percent ("tone", "Tone", 100.0f, 50.0f), fmt::percent ("bias", "Bias", 100.0f, 15.0f),
                fmt::percent ("driveMix", "Drive Mix", 100.0f, 100.0f),
                fmt::decibels ("driveTrim", "Drive Trim", -18.0f, 12.0f, 0.0f),
                choice ("oversampling", "Oversampling", oversamplingNames(), 1));

    layout.add (toggle ("boostOn", "Boost On", false), fmt::percent ("boostDrive", "Boost Drive", 100.0f, 20.0f),
                fmt::decibels ("boostLevel", "Boost Level", -12.0f, 18.0f, 6.0f), toggle ("tightOn", "Tight On", false),
                freq ("tightFreq", "Tight", 70.0f, 180.0f, 110.0f, 110.0f));

    layout.add (toggle ("ampOn", "Amp On", true), choice ("ampModel", "Amp Model", ampModelNames(), 0),
                fmt::percent ("ampGain", "Amp Gain", 100.0f, 35.0f),
                fmt::decibels ("bass", "Bass", -12.0f, 12.0f, 0.0f), fmt::decibels ("mid", "Mid", -12.0f, 12.0f, 0.0f),
                fmt::decibels ("treble", "Treble", -12.0f, 12.0f, 0.0f),
                fmt::percent ("presence", "Presence", 100.0f, 40.0f), fmt::percent ("master", "Master", 100.0f, 50.0f),
                fmt::percent ("pickDynamics", "Pick Dynamics", 100.0f, 0.0f));

    layout.add (toggle ("cabOn", "IR On", true), choice ("irA", "IR A", irs, 1), toggle ("irAOn", "IR A On", true),
                fmt::decibels ("irALevel", "IR A Level", -24.0f, 6.0f, 0.0f), choice ("irB", "IR B", irs, 11),
                toggle ("irBOn", "IR B On", true), fmt::decibels ("irBLevel", "IR B Level", -24.0f, 6.0f, 0.0f),
                fmt::percent ("morph", "Morph", 100.0f, 0.0f),
                freq ("irLowCut", "IR Low Cut", 20.0f, 500.0f, 100.0f, 60.0f),
                freq ("irHighCut", "IR High Cut", 1000.0f, 20000.0f, 6000.0f, 16000.0f),
                fmt::percent ("irMix", "IR Mix", 100.0f, 100.0f), fmt::percent ("irWidth", "IR Width", 200.0f, 100.0f),
                length(), choice ("irNormalise", "IR Normalise", normaliseModeNames(), 0));

    layout.add (toggle ("eqOn", "EQ On", true), freq ("eqHpf", "EQ High-Pass", 20.0f, 500.0f, 100.0f, 20.0f),
                freq ("eqLowFreq", "EQ Low Freq", 40.0f, 500.0f, 150.0f, 120.0f),
                fmt::decibels ("eqLowGain", "EQ Low Gain", -15.0f, 15.0f, 0.0f),
                freq ("eqMidFreq", "EQ Mid Freq", 150.0f, 8000.0f, 1100.0f, 900.0f),
                fmt::decibels ("eqMidGain", "EQ Mid Gain", -15.0f, 15.0f, 0.0f), q ("eqMidQ", "EQ Mid Q"),
                freq ("eqHighFreq", "EQ High Freq", 1000.0f, 12000.0f, 4000.0f, 4000.0f),
                fmt::decibels ("eqHighGain", "EQ High Gain", -15.0f, 15.0f, 0.0f),
                freq ("eqLpf", "EQ Low-Pass", 1000.0f, 20000.0f, 6000.0f, 20000.0f),
                freq ("eqMid2Freq", "EQ Mid 2 Freq", 150.0f, 8000.0f, 1100.0f, 2500.0f),
                fmt::decibels ("eqMid2Gain", "EQ Mid 2 Gain", -15.0f, 15.0f, 0.0f), q ("eqMid2Q", "EQ Mid 2 Q"));

    layout.add (fmt::decibels ("output", "Output", -24.0f, 12.0f, 0.0f), bypassParameter());

    layout.add (toggle ("captureOn", "Capture", false),
                fmt::decibels ("captureLevel", "Capture Level", -24.0f, 24.0f, 0.0f),
                toggle ("captureNormalise", "Capture Normalise", true));
    return layout;
}
} // namespace cindral
