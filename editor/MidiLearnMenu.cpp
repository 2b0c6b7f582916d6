/*
 * Offers a pop-up menu on parameter controls for binding them to MIDI controllers. Each attached
 * control gets a Hook that listens for its mouse presses; a pop-up press builds a menu from the
 * current learn state and shows it without blocking. The picked item comes back through choose,
 * which passes it on to MidiLearn.
 */
#include "editor/MidiLearnMenu.h"

namespace cindral::ui
{
class MidiLearnMenu::Hook : public juce::MouseListener
{
public:
    Hook (MidiLearnMenu& menuOwner, juce::Component& target, const juce::String& id)
        : owner (menuOwner)
        , control (&target)
        , parameterID (id)
    {
        target.addMouseListener (this, true);
    }

    ~Hook() override
    {
        // The control may be destroyed before its hook; the SafePointer is then null and there is
        // nothing to unregister from.
        if (control != nullptr)
            control->removeMouseListener (this);
    }

    void mouseDown (const juce::MouseEvent& event) override
    {
        if (!event.mods.isPopupMenu() || control == nullptr)
            return;
        // The callback runs after mouseDown has returned, so it holds its own id and a SafePointer
        // to the control. The menu is held as a plain pointer and must still exist when an item is
        // picked.
        juce::Component::SafePointer<juce::Component> target (control.getComponent());
        auto* menu = &owner;
        const auto id = parameterID;
        owner.menuFor (parameterID)
            .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (control.getComponent()),
                            [menu, target, id] (int item)
                            {
                                // JUCE reports 0 when the menu is dismissed without a choice,
                                // which is why the item ids start at 1.
                                if (target != nullptr && item != 0)
                                    menu->choose (id, item);
                            });
    }

private:
    MidiLearnMenu& owner;
    juce::Component::SafePointer<juce::Component> control;
    juce::String parameterID;
};

MidiLearnMenu::MidiLearnMenu (MidiLearn& midiLearn)
    : learn (midiLearn)
{
}

// Defined here because destroying the hooks needs the complete Hook type, which the header only
// declares.
MidiLearnMenu::~MidiLearnMenu() = default;

void MidiLearnMenu::attach (juce::Component& control, const juce::String& parameterID)
{
    hooks.push_back (std::make_unique<Hook> (*this, control, parameterID));
}

juce::PopupMenu MidiLearnMenu::menuFor (const juce::String& parameterID) const
{
    juce::PopupMenu menu;
    if (learn.learningParameter() == parameterID)
        menu.addItem (cancelItem, "Cancel MIDI Learn");
    else
        menu.addItem (learnItem, "MIDI Learn");
    if (const auto binding = learn.bindingFor (parameterID))
        menu.addItem (forgetItem, "Forget MIDI CC " + juce::String (binding->controller));
    return menu;
}

void MidiLearnMenu::choose (const juce::String& parameterID, int item)
{
    switch (item)
    {
        case learnItem:
            learn.startLearning (parameterID);
            break;
        case cancelItem:
            learn.cancelLearning();
            break;
        case forgetItem:
            learn.forget (parameterID);
            break;
        default:
            break;
    }
}
} // namespace cindral::ui
