/*
 * Answers the slot cards' questions about IR choices and parameter values. A choice index is
 * either a factory choice, described by the catalogue, or the user choice, whose name comes from
 * the library and belongs to one slot. In the parameter lookups slot 0 means A and any other value
 * B.
 */
#include "editor/IrChoices.h"

#include "ir/Catalogue.h"
#include "ir/IrLibrary.h"

#include <cmath>

namespace cindral::ui
{
int irFamilyOfChoice (int choiceIndex) noexcept
{
    if (!ir::isFactoryChoice (choiceIndex))
        return userFamily;
    const auto* entry = ir::catalogueEntry (ir::catalogueIndexForChoice (choiceIndex));
    // A factory choice without a catalogue entry is grouped with the real family.
    if (entry == nullptr)
        return realFamily;
    return entry->group;
}

int currentIrChoice (juce::AudioProcessorValueTreeState& state, int slot)
{
    // Rounding turns a float such as 6.9999 into choice 7, where a plain cast would give 6.
    const auto value = static_cast<int> (std::lround (plainValue (state, irChoiceParameter (slot))));
    return juce::jlimit (0, ir::numChoices - 1, value);
}

juce::String irChoiceName (const IrLibrary& library, int slot, int choiceIndex)
{
    if (ir::isFactoryChoice (choiceIndex))
        if (const auto* entry = ir::catalogueEntry (ir::catalogueIndexForChoice (choiceIndex)))
            return entry->name;
    // Reached by the user choice and by a factory choice that has no catalogue entry.
    const auto name = library.userName (slot);
    return name.isEmpty() ? juce::String ("User") : name;
}

const char* irChoiceParameter (int slot) noexcept { return slot == 0 ? "irA" : "irB"; }
const char* irOnParameter (int slot) noexcept { return slot == 0 ? "irAOn" : "irBOn"; }
const char* irLevelParameter (int slot) noexcept { return slot == 0 ? "irALevel" : "irBLevel"; }

float plainValue (juce::AudioProcessorValueTreeState& state, const char* parameterID)
{
    const auto* value = state.getRawParameterValue (parameterID);
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

juce::String valueText (juce::AudioProcessorValueTreeState& state, const char* parameterID)
{
    const auto* parameter = state.getParameter (parameterID);
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
}
} // namespace cindral::ui
