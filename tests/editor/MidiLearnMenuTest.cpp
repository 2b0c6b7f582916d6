/*
 * Follows MIDI learning from the control menu's entries to the bound parameter, and checks that a
 * right click leaves values alone. The tests pick menu entries by calling choose() and read the
 * menu's text for the current state. Controller messages go through a real processBlock() call
 * followed by handleMidi(), and the results are checked after both.
 */
#include "EditorTestSupport.h"

#include "editor/MidiLearnMenu.h"

namespace
{
using cindral::CindralEditor;
using cindral::ui::MidiLearnMenu;

juce::StringArray itemsOf (const juce::PopupMenu& menu)
{
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().text);
    return items;
}

// Both calls are needed in this order: the block takes in the message, and handleMidi() then deals
// with what has arrived.
void sendController (cindral::CindralProcessor& processor, int channel, int number, int value)
{
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), 0);
    processor.processBlock (buffer, midi);
    processor.handleMidi();
}

// The menu offers learning, then cancelling while it waits, then forgetting
// the controller it bound, for a knob, a switch and a selector alike.
TEST (MidiLearnMenu, LearnsAndForgetsFromTheControlsMenu)
{
    cindral::CindralProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    CindralEditor editor (processor);
    auto& menu = editor.getMidiLearnMenu();
    // Each control gets a number of its own (20, 21, 22), so the Forget entry shows that the
    // binding is the new one.
    int controllerNumber = 20;
    for (const char* id : { "drive", "gateOn", "ampModel" })
    {
        SCOPED_TRACE (id);
        ASSERT_NE (editor.controlFor (id), nullptr);
        EXPECT_EQ (itemsOf (menu.menuFor (id)), juce::StringArray ("MIDI Learn"));
        menu.choose (id, MidiLearnMenu::learnItem);
        EXPECT_EQ (itemsOf (menu.menuFor (id)), juce::StringArray ("Cancel MIDI Learn"));
        // The first message while learning makes the binding, whatever its value; here it is 0.
        sendController (processor, 1, controllerNumber, 0);
        EXPECT_EQ (itemsOf (menu.menuFor (id)),
                   juce::StringArray ("MIDI Learn", "Forget MIDI CC " + juce::String (controllerNumber)));
        sendController (processor, 1, controllerNumber, 127);
        // The top controller value, 127, must reach the end of the normalised range for a knob, a
        // switch and a selector alike.
        EXPECT_EQ (processor.parameters.getParameter (id)->getValue(), 1.0f);
        menu.choose (id, MidiLearnMenu::forgetItem);
        EXPECT_EQ (itemsOf (menu.menuFor (id)), juce::StringArray ("MIDI Learn"));
        ++controllerNumber;
    }
    menu.choose ("tone", MidiLearnMenu::learnItem);
    menu.choose ("tone", MidiLearnMenu::cancelItem);
    // Would bind tone to controller 30 if cancelling had left the learning active.
    sendController (processor, 1, 30, 5);
    EXPECT_FALSE (processor.getMidiLearn().bindingFor ("tone").has_value());
}

// A right click opens the menu and leaves the control's value alone.
TEST (MidiLearnMenu, ARightClickChangesNoValue)
{
    cindral::CindralProcessor processor;
    CindralEditor editor (processor);
    editor.showPanel (2);
    for (const char* id : { "ampModel", "gateOn" })
    {
        auto* control = editor.controlFor (id);
        ASSERT_NE (control, nullptr);
        const auto before = processor.parameters.getParameter (id)->getValue();
        const auto now = juce::Time::getCurrentTime();
        // Well to the right of the centre, at 80% of the width, so a control that reacts to where
        // it is pressed would show a change.
        const juce::Point<float> at (static_cast<float> (control->getWidth()) * 0.8f,
                                     static_cast<float> (control->getHeight()) * 0.5f);
        const juce::MouseEvent right (juce::Desktop::getInstance().getMainMouseSource(), at,
                                      juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 0.0f, 0.0f, 0.0f,
                                      0.0f, 0.0f, control, control, now, at, now, 1, false);
        control->mouseDown (right);
        control->mouseUp (right);
        EXPECT_EQ (processor.parameters.getParameter (id)->getValue(), before) << id;
        // Closes the menu this click opened, so it does not stay up for the next control or the
        // next test.
        juce::PopupMenu::dismissAllActiveMenus();
    }
}
} // namespace
