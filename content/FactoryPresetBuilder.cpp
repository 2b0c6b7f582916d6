/*
 * Lets a factory preset be written as one chain of calls: each step stores one or more parameter
 * values by ID in the preset's row and returns the preset itself. Values go to the row as floats
 * with no range check here, and choices go in as their position in the list, so appending to a
 * list leaves existing presets valid. A step writes only the parameters it names and resets
 * nothing else.
 */
#include "content/FactoryPresetBuilder.h"

namespace cindral::factory
{
Preset::Preset (juce::String name, juce::String category, juce::String description, juce::String intendedUse)
    : row (std::move (name), std::move (category), std::move (description), std::move (intendedUse))
{
}

// The other steps all end up here, so this is the one place where values reach the row. IDs are
// plain strings, and the compiler does not catch a misspelt one.
Preset& Preset::withValue (const juce::String& id, float value)
{
    row.withValue (id, value);
    return *this;
}

Preset& Preset::withOutput (float value) { return withValue ("output", value); }

// x4 is 2 in its enum, so the stored value is 2, the position of the 4x entry, not the factor 4.
Preset& Preset::withOversampling4x() { return withValue ("oversampling", oversampling::x4); }

Preset& Preset::withEqHighPass (float frequency) { return withValue ("eqHpf", frequency); }

Preset& Preset::withEqLowPass (float frequency) { return withValue ("eqLpf", frequency); }

Preset& Preset::withEqLow (float frequency, float gain)
{
    return withValue ("eqLowFreq", frequency).withValue ("eqLowGain", gain);
}

Preset& Preset::withEqMid (float frequency, float gain, float q)
{
    return withValue ("eqMidFreq", frequency).withValue ("eqMidGain", gain).withValue ("eqMidQ", q);
}

Preset& Preset::withEqHigh (float frequency, float gain)
{
    return withValue ("eqHighFreq", frequency).withValue ("eqHighGain", gain);
}

Preset& Preset::withEqMid2 (float frequency, float gain, float q)
{
    return withValue ("eqMid2Freq", frequency).withValue ("eqMid2Gain", gain).withValue ("eqMid2Q", q);
}

Preset& Preset::withPickDynamics (float value) { return withValue ("pickDynamics", value); }

// Also turns the switch on, as withBoost and withGate do, so giving a frequency is enough.
Preset& Preset::withTight (float frequency) { return withValue ("tightOn", 1.0f).withValue ("tightFreq", frequency); }

Preset& Preset::withBoost (float drive, float level)
{
    return withValue ("boostOn", 1.0f).withValue ("boostDrive", drive).withValue ("boostLevel", level);
}

Preset& Preset::withGate (float threshold, float release)
{
    return withValue ("gateOn", 1.0f).withValue ("gateThresh", threshold).withValue ("gateRelease", release);
}

// Leaves gateOn alone: withGate is the step that turns the gate on, and this one only refines it.
Preset& Preset::withGateShape (float attack, float hold, float hysteresis, float post)
{
    return withValue ("gateAttack", attack)
        .withValue ("gateHold", hold)
        .withValue ("gateHyst", hysteresis)
        .withValue ("gatePost", post);
}

Preset& Preset::withInputHpf (float frequency) { return withValue ("inHpf", frequency); }

// Does not write irBOn, the switch that withSingleIr sets to 0.
Preset& Preset::withIrs (cindral::ir::choice::Index irA, cindral::ir::choice::Index irB, float morph)
{
    return withValue ("irA", static_cast<float> (irA))
        .withValue ("irB", static_cast<float> (irB))
        .withValue ("morph", morph);
}

Preset& Preset::withSingleIr (cindral::ir::choice::Index irA)
{
    return withValue ("irA", static_cast<float> (irA)).withValue ("irBOn", 0.0f);
}

Preset& Preset::withIrCuts (float lowCut, float highCut)
{
    return withValue ("irLowCut", lowCut).withValue ("irHighCut", highCut);
}

Preset& Preset::withIrShape (float width, float length)
{
    return withValue ("irWidth", width).withValue ("irLength", length);
}

Preset& Preset::withDrive (drive::Mode mode, float drive, float texture, float tone, float bias, float mix)
{
    return withValue ("driveMode", static_cast<float> (mode))
        .withValue ("drive", drive)
        .withValue ("texture", texture)
        .withValue ("tone", tone)
        .withValue ("bias", bias)
        .withValue ("driveMix", mix);
}

// Writes the switch only, leaving the mode and the drive amounts as they are.
Preset& Preset::withoutDrive() { return withValue ("driveOn", 0.0f); }

// The model goes in by position: amp::titan becomes 4.0.
Preset& Preset::withAmp (amp::Model model, float gain, float bass, float mid, float treble, float presence,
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
} // namespace cindral::factory
