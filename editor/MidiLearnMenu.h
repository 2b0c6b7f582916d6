#pragma once

#include "core/MidiLearn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace cindral::ui
{
// The right-click menu of the parameter controls: "MIDI Learn" (the next
// controller message binds to the parameter; "Cancel MIDI Learn" while it
// waits) and, when a controller is bound, "Forget MIDI CC n". Message thread.
class MidiLearnMenu
{
public:
    enum Item
    {
        learnItem = 1,
        cancelItem,
        forgetItem
    };

    explicit MidiLearnMenu (MidiLearn& learn);
    ~MidiLearnMenu();

    // Opens the menu on a right click anywhere on control (its children included).
    void attach (juce::Component& control, const juce::String& parameterID);

    juce::PopupMenu menuFor (const juce::String& parameterID) const;
    void choose (const juce::String& parameterID, int item);

private:
    class Hook;

    MidiLearn& learn;
    std::vector<std::unique_ptr<Hook>> hooks;

    JUCE_DECLARE_NON_COPYABLE (MidiLearnMenu)
};
} // namespace cindral::ui
