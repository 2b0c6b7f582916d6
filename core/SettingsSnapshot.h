#pragma once

#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace cindral
{
class IrLibrary;

// Everything a player sets, as one tree: the normalised value of every preset
// parameter ("Values", one property per parameter ID), both user IR slots (the
// library's "UserIRs" section) and the preset identity ("Preset": key, name,
// kind, factory index and the baseline behind the modified mark). Nothing in it
// carries an "id" attribute, so the parameter tree never mistakes it for a
// parameter when it is stored inside the plug-in state. Message thread.
namespace settings
{
    juce::ValueTree capture (juce::AudioProcessorValueTreeState& parameters, const IrLibrary& library,
                             const qrl::presets::PresetManager* presets);

    // Sets every parameter that differs (each as one host gesture), reloads the
    // user slots only when they differ, then restores the preset identity.
    void apply (const juce::ValueTree& snapshot, juce::AudioProcessorValueTreeState& parameters, IrLibrary& library,
                qrl::presets::PresetManager* presets);

    // True for a tree capture could have made.
    bool isSnapshot (const juce::ValueTree& tree);
} // namespace settings
} // namespace cindral
