/*
 * Forwards compare, copy, undo and redo requests to the processor and shows the state that
 * results. The buttons are not the source of that state: after each action refresh reads the
 * selected snapshot and the history again. The history's manager also triggers refresh through its
 * change message, which covers changes made without these buttons, such as a new undoable edit.
 */
#include "editor/HeaderTools.h"

namespace cindral::ui
{
HeaderTools::HeaderTools (CindralProcessor& owner)
    : processor (owner)
{
    setTitle ("Compare and undo");
    aButton.setTitle ("Settings A");
    bButton.setTitle ("Settings B");
    copyAToB.setTitle ("Copy A to B");
    copyBToA.setTitle ("Copy B to A");
    undoButton.setTitle ("Undo");
    redoButton.setTitle ("Redo");

    aButton.onClick = [this]
    {
        processor.selectSnapshot (0);
        refresh();
    };
    bButton.onClick = [this]
    {
        processor.selectSnapshot (1);
        refresh();
    };
    copyAToB.onClick = [this]
    {
        processor.copySnapshot (0);
        refresh();
    };
    copyBToA.onClick = [this]
    {
        processor.copySnapshot (1);
        refresh();
    };
    undoButton.onClick = [this] { undo(); };
    redoButton.onClick = [this] { redo(); };

    for (auto* button : { &aButton, &bButton, &copyAToB, &copyBToA, &undoButton, &redoButton })
        addAndMakeVisible (button);

    processor.getHistory().getManager().addChangeListener (this);
    refresh();
}

// The manager outlives this component, so a listener left registered would be called after its
// destruction.
HeaderTools::~HeaderTools() { processor.getHistory().getManager().removeChangeListener (this); }

void HeaderTools::refresh()
{
    const auto selected = processor.selectedSnapshot();
    aButton.setSelected (selected == 0);
    bButton.setSelected (selected == 1);
    undoButton.setEnabled (processor.getHistory().canUndo());
    redoButton.setEnabled (processor.getHistory().canRedo());
}

void HeaderTools::undo()
{
    processor.getHistory().undo();
    refresh();
}

void HeaderTools::redo()
{
    processor.getHistory().redo();
    refresh();
}

bool HeaderTools::handleKey (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    // isCommandDown means Cmd on macOS and Ctrl elsewhere. Refusing Alt leaves AltGr typing alone,
    // which Windows reports as Ctrl+Alt.
    if (!modifiers.isCommandDown() || modifiers.isAltDown())
        return false;
    // Lower-casing lets the key codes 'Z' and 'z' both match.
    const auto code = juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (key.getKeyCode()));
    if (code == 'z')
    {
        if (modifiers.isShiftDown())
            redo();
        else
            undo();
        // The key counts as handled even when there was nothing to undo.
        return true;
    }
    if (code == 'y' && !modifiers.isShiftDown())
    {
        redo();
        return true;
    }
    return false;
}

void HeaderTools::resized()
{
    const auto h = getHeight();
    aButton.setBounds (0, 0, 26, h);
    bButton.setBounds (28, 0, 26, h);
    copyAToB.setBounds (62, 0, 56, h);
    copyBToA.setBounds (122, 0, 56, h);
    undoButton.setBounds (204, 0, 44, h);
    redoButton.setBounds (252, 0, 44, h);
}
} // namespace cindral::ui
