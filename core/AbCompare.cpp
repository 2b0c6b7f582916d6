/*
 * Keeps the unselected snapshot in the plug-in state and trades it with the current settings
 * through the two callbacks. Nothing is cached: the selection and the stored snapshot are read
 * from the state tree on every call, so a section put back by undo counts at once. Changes to the
 * section go through restoreSection, which removes every old one first.
 */
#include "core/AbCompare.h"

#include "presets/StateNames.h"

namespace cindral
{
AbCompare::AbCompare (juce::AudioProcessorValueTreeState& state, Capture captureFunction, Apply applyFunction)
    : parameters (state)
    , capture (std::move (captureFunction))
    , apply (std::move (applyFunction))
{
}

juce::ValueTree AbCompare::section() const
{
    return parameters.state.getChildWithName (qrl::state::abCompare::section);
}

int AbCompare::selected() const
{
    // A missing section or any text other than "B" reads as A.
    return section().getProperty (qrl::state::abCompare::selected).toString() == "B" ? 1 : 0;
}

juce::ValueTree AbCompare::stored() const { return section().getChild (0); }

void AbCompare::write (int selectedSlot, const juce::ValueTree& other)
{
    juce::ValueTree fresh (qrl::state::abCompare::section);
    fresh.setProperty (qrl::state::abCompare::selected, selectedSlot == 1 ? "B" : "A", nullptr);
    if (other.isValid())
        fresh.appendChild (other.createCopy(), nullptr);
    restoreSection (fresh);
}

void AbCompare::restoreSection (const juce::ValueTree& wanted)
{
    auto& state = parameters.state;
    for (auto old = state.getChildWithName (qrl::state::abCompare::section); old.isValid();
         old = state.getChildWithName (qrl::state::abCompare::section))
        state.removeChild (old, nullptr);
    if (wanted.isValid())
        state.appendChild (wanted.createCopy(), nullptr);
}

void AbCompare::select (int slot)
{
    slot = slot == 1 ? 1 : 0;
    if (slot == selected())
        return;
    // Both snapshots must be taken before apply replaces the current settings. On the first switch
    // to B, other is invalid, apply is skipped and both slots end up equal.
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
    // With A selected, copy (1) lands here and makes B current, while copy (0) stores the current
    // settings as B.
    const auto other = stored();
    if (other.isValid())
        apply (other);
}
} // namespace cindral
