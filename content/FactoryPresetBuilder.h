#pragma once

#include "content/Choices.h"
#include "presets/PresetTypes.h"

namespace cindral::factory
{
// A factory row under construction: metadata, then one chained setter per group of the product's
// parameters. Values are real units (dB, Hz, ms, percent, choice index) kept in the order they were set;
// the finished row converts to the preset manager's record.
class Preset
{
public:
    Preset (juce::String name, juce::String category, juce::String description, juce::String intendedUse);

    Preset& withValue (const juce::String& id, float value);
    Preset& withOutput (float value);
    Preset& withOversampling4x();
    Preset& withEqHighPass (float frequency);
    Preset& withEqLowPass (float frequency);
    Preset& withEqLow (float frequency, float gain);
    Preset& withEqMid (float frequency, float gain, float q);
    Preset& withEqHigh (float frequency, float gain);
    Preset& withEqMid2 (float frequency, float gain, float q);
    Preset& withPickDynamics (float value);
    Preset& withTight (float frequency);
    Preset& withBoost (float drive, float level);
    Preset& withGate (float threshold, float release);
    Preset& withGateShape (float attack, float hold, float hysteresis, float post);
    Preset& withInputHpf (float frequency);
    Preset& withIrs (cindral::ir::choice::Index irA, cindral::ir::choice::Index irB, float morph);
    Preset& withSingleIr (cindral::ir::choice::Index irA);
    Preset& withIrCuts (float lowCut, float highCut);
    Preset& withIrShape (float width, float length);
    Preset& withDrive (drive::Mode mode, float drive, float texture, float tone, float bias, float mix);
    Preset& withoutDrive();
    Preset& withAmp (amp::Model model, float gain, float bass, float mid, float treble, float presence, float master);

    operator qrl::presets::FactoryPreset() const { return row; }

private:
    qrl::presets::FactoryPreset row;
};
} // namespace cindral::factory
