#pragma once

#include "ir/Catalogue.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace cindral
{
class IrLibrary;
}

namespace cindral::ui
{
// The families of the IR choice list as the slot cards group them.
enum IrFamily
{
    realFamily = ir::group::real,
    impossibleFamily = ir::group::impossible,
    otherworldFamily = ir::group::otherworld,
    userFamily = ir::group::user
};

// Family of a choice index: the catalogue group of a factory choice, the user
// family for the user choice.
int irFamilyOfChoice (int choiceIndex) noexcept;

// The slot's choice parameter ("irA" or "irB") rounded and clamped to the
// ir::choice indices.
int currentIrChoice (juce::AudioProcessorValueTreeState& state, int slot);

// The name shown for a choice: the catalogue name, or the slot's user IR name
// ("User" when it has none). Message thread.
juce::String irChoiceName (const IrLibrary& library, int slot, int choiceIndex);

// Parameter IDs of a slot (0 = A, 1 = B).
const char* irChoiceParameter (int slot) noexcept;
const char* irOnParameter (int slot) noexcept;
const char* irLevelParameter (int slot) noexcept;

// A parameter's plain value, 0 when it does not exist.
float plainValue (juce::AudioProcessorValueTreeState& state, const char* parameterID);

// A parameter's own value text, empty when it does not exist.
juce::String valueText (juce::AudioProcessorValueTreeState& state, const char* parameterID);
} // namespace cindral::ui
