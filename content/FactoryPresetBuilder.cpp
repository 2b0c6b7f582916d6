#include "presets/PresetTypes.h"

namespace qrl::presets
{
FactoryPreset::FactoryPreset (juce::String presetName, juce::String presetCategory, juce::String presetDescription,
                              juce::String presetIntendedUse)
    : name (std::move (presetName))
    , category (std::move (presetCategory))
    , description (std::move (presetDescription))
    , intendedUse (std::move (presetIntendedUse))
{
}

FactoryPreset& FactoryPreset::withValue (const juce::String& id, float value)
{
    values.emplace_back (id, value);
    return *this;
}

FactoryPreset& FactoryPreset::withOutput (float value) { return withValue ("output", value); }

FactoryPreset& FactoryPreset::withOversampling4x() { return withValue ("oversampling", 2.0f); }

FactoryPreset& FactoryPreset::withEqHighPass (float frequency) { return withValue ("eqHpf", frequency); }

FactoryPreset& FactoryPreset::withEqLowPass (float frequency) { return withValue ("eqLpf", frequency); }

FactoryPreset& FactoryPreset::withEqLow (float frequency, float gain)
{
    return withValue ("eqLowFreq", frequency).withValue ("eqLowGain", gain);
}

FactoryPreset& FactoryPreset::withEqMid (float frequency, float gain, float q)
{
    return withValue ("eqMidFreq", frequency).withValue ("eqMidGain", gain).withValue ("eqMidQ", q);
}

FactoryPreset& FactoryPreset::withEqHigh (float frequency, float gain)
{
    return withValue ("eqHighFreq", frequency).withValue ("eqHighGain", gain);
}

FactoryPreset& FactoryPreset::withEqMid2 (float frequency, float gain, float q)
{
    return withValue ("eqMid2Freq", frequency).withValue ("eqMid2Gain", gain).withValue ("eqMid2Q", q);
}

FactoryPreset& FactoryPreset::withPickDynamics (float value) { return withValue ("pickDynamics", value); }

FactoryPreset& FactoryPreset::withTight (float frequency)
{
    return withValue ("tightOn", 1.0f).withValue ("tightFreq", frequency);
}

FactoryPreset& FactoryPreset::withBoost (float drive, float level)
{
    return withValue ("boostOn", 1.0f).withValue ("boostDrive", drive).withValue ("boostLevel", level);
}

FactoryPreset& FactoryPreset::withGate (float threshold, float release)
{
    return withValue ("gateOn", 1.0f).withValue ("gateThresh", threshold).withValue ("gateRelease", release);
}

FactoryPreset& FactoryPreset::withGateShape (float attack, float hold, float hysteresis, float post)
{
    return withValue ("gateAttack", attack)
        .withValue ("gateHold", hold)
        .withValue ("gateHyst", hysteresis)
        .withValue ("gatePost", post);
}

FactoryPreset& FactoryPreset::withInputHpf (float frequency) { return withValue ("inHpf", frequency); }

FactoryPreset& FactoryPreset::withIrs (int irA, int irB, float morph)
{
    return withValue ("irA", static_cast<float> (irA))
        .withValue ("irB", static_cast<float> (irB))
        .withValue ("morph", morph);
}

FactoryPreset& FactoryPreset::withSingleIr (int irA)
{
    return withValue ("irA", static_cast<float> (irA)).withValue ("irBOn", 0.0f);
}

FactoryPreset& FactoryPreset::withIrCuts (float lowCut, float highCut)
{
    return withValue ("irLowCut", lowCut).withValue ("irHighCut", highCut);
}

FactoryPreset& FactoryPreset::withIrShape (float width, float length)
{
    return withValue ("irWidth", width).withValue ("irLength", length);
}

FactoryPreset& FactoryPreset::withDrive (int mode, float drive, float texture, float tone, float bias, float mix)
{
    return withValue ("driveMode", static_cast<float> (mode))
        .withValue ("drive", drive)
        .withValue ("texture", texture)
        .withValue ("tone", tone)
        .withValue ("bias", bias)
        .withValue ("driveMix", mix);
}

FactoryPreset& FactoryPreset::withoutDrive() { return withValue ("driveOn", 0.0f); }

FactoryPreset& FactoryPreset::withAmp (int model, float gain, float bass, float mid, float treble, float presence,
                                       float master)
{
    return withValue ("ampModel", static_cast<float> (model))
        .withValue ("ampGain", gain)
        .withValue ("bass", bass)
        .withValue ("mid", mid)
        .withValue ("treble", treble)
        .withValue ("presence", presence)
        .withValue ("master", master);
}

float FactoryPreset::valueFor (const juce::RangedAudioParameter& parameter) const
{
    const auto id = parameter.getParameterID();
    for (const auto& [valueId, value] : values)
        if (valueId == id)
            return value;

    return parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue()));
}

std::function<bool (const juce::String&, bool)> defaultPresetParameterPredicate()
{
    return [] (const juce::String& id, bool) { return id != "bypass"; };
}
} // namespace qrl::presets
