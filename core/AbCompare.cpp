#include "core/AbCompare.h"

namespace cindral
{
namespace
{
    const juce::Identifier selectedProperty ("selected");
} // namespace

AbCompare::AbCompare (juce::AudioProcessorValueTreeState& state, Capture captureFunction, Apply applyFunction)
    : parameters (state)
    , capture (std::move (captureFunction))
    , apply (std::move (applyFunction))
{
}

juce::ValueTree AbCompare::section() const { return parameters.state.getChildWithName (sectionType); }

int AbCompare::selected() const { return section().getProperty (selectedProperty).toString() == "B" ? 1 : 0; }

juce::ValueTree AbCompare::stored() const { return section().getChild (0); }

void AbCompare::write (int selectedSlot, const juce::ValueTree& other)
{
    juce::ValueTree fresh (sectionType);
    fresh.setProperty (selectedProperty, selectedSlot == 1 ? "B" : "A", nullptr);
    if (other.isValid())
        fresh.appendChild (other.createCopy(), nullptr);
    restoreSection (fresh);
}

void AbCompare::restoreSection (const juce::ValueTree& wanted)
{
    auto& state = parameters.state;
    for (auto old = state.getChildWithName (sectionType); old.isValid(); old = state.getChildWithName (sectionType))
        state.removeChild (old, nullptr);
    if (wanted.isValid())
        state.appendChild (wanted.createCopy(), nullptr);
}

void AbCompare::select (int slot)
{
    slot = slot == 1 ? 1 : 0;
    if (slot == selected())
        return;
    const auto current = capture();
    const auto other = stored();
    if (other.isValid())
        apply (other);
    write (slot, current);
}

void AbCompare::copy (int from)
{
    from = from == 1 ? 1 : 0;
    if (from == selected())
    {
        write (selected(), capture());
        return;
    }
    const auto other = stored();
    if (other.isValid())
        apply (other);
}
} // namespace cindral
