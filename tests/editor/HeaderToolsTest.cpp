/*
 * Exercises undo, redo and A/B comparison through the editor's header buttons, its key handler and
 * the processor's history. A test changes parameters by clicks, by a simulated drag or directly,
 * then steps back and forth and compares plain parameter values. The history belongs to the
 * processor, so it survives closing and reopening the editor, while the buttons only mirror it.
 * Where a button's state must follow a change made elsewhere, the test runs the editor's timer
 * callback by hand.
 */
#include "EditorTestSupport.h"

namespace
{
using editortest::plain;

void press (juce::Component& button) { editortest::click (button, { 4.0f, 4.0f }); }

// A click on a kit switch, as the player makes it.
void clickSwitch (cindral::CindralEditor& editor, const char* id)
{
    // The assertion returns from this helper only, so a test that calls it carries on after a
    // missing control.
    auto* control = editor.controlFor (id);
    ASSERT_NE (control, nullptr) << id;
    editortest::click (*control, control->getLocalBounds().getCentre().toFloat());
}

class HeaderTools : public editortest::EditorFixture
{
};

// A press, moves and a release on a kit knob's slider, as JUCE delivers a drag.
void dragKnob (qrl::tarn::TarnlightRotaryKnob& knob, std::initializer_list<float> upwardSteps)
{
    auto& slider = knob.getSlider();
    // Every event of the drag carries the same start point as its mouse-down position, so the
    // slider can measure the distance travelled from it.
    const auto start = slider.getLocalBounds().getCentre().toFloat();
    const auto event = [&slider, start] (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &slider, &slider, now, start, now, 1, false);
    };
    slider.mouseDown (event (start));
    auto at = start;
    for (const auto step : upwardSteps)
    {
        // Screen y grows downwards, so subtracting moves the pointer up. The steps add up: 10, 20
        // and 30 end 60 px above the start.
        at.y -= step;
        slider.mouseDrag (event (at));
    }
    slider.mouseUp (event (at));
}

TEST_F (HeaderTools, TheHistoryOutlivesTheEditorAndItsButtonsFollowIt)
{
    {
        // The inner scope keeps these references from being used after close(), which ends the
        // editor they refer to.
        auto& editor = open();
        auto& tools = editor.getHeaderTools();
        EXPECT_FALSE (tools.getUndoButton().isEnabled());
        EXPECT_FALSE (tools.getRedoButton().isEnabled());

        editor.showPanel (1);
        clickSwitch (editor, "boostOn");
        ASSERT_EQ (plain (processor, "boostOn"), 1.0f);
        // Stands in for the timer tick that lets the buttons catch up with the history.
        editor.timerCallback();
        EXPECT_TRUE (tools.getUndoButton().isEnabled());
        EXPECT_FALSE (tools.getRedoButton().isEnabled());
        close();
    }

    auto& editor = open();
    auto& tools = editor.getHeaderTools();
    // No timer callback is run here: a newly opened editor must show the history's state from the
    // start.
    EXPECT_TRUE (tools.getUndoButton().isEnabled());
    press (tools.getUndoButton());
    EXPECT_EQ (plain (processor, "boostOn"), 0.0f);
    EXPECT_FALSE (tools.getUndoButton().isEnabled());
    EXPECT_TRUE (tools.getRedoButton().isEnabled());
    press (tools.getRedoButton());
    EXPECT_EQ (plain (processor, "boostOn"), 1.0f);

    // A dimmed button does nothing.
    press (tools.getRedoButton());
    EXPECT_EQ (plain (processor, "boostOn"), 1.0f);
}

TEST_F (HeaderTools, AKnobDragIsOneStep)
{
    auto& editor = open();
    auto* knob = dynamic_cast<qrl::tarn::TarnlightRotaryKnob*> (editor.controlFor ("morph"));
    ASSERT_NE (knob, nullptr);
    const auto before = plain (processor, "morph");
    dragKnob (*knob, { 10.0f, 20.0f, 30.0f });
    const auto after = plain (processor, "morph");
    ASSERT_GT (after, before);

    auto& history = processor.getHistory();
    // One undo must bring back the value from before the press. With three moves in the drag,
    // canUndo() would still be true afterwards if each move had been recorded as a step of its
    // own.
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (plain (processor, "morph"), before);
    EXPECT_FALSE (history.canUndo());
    ASSERT_TRUE (history.redo());
    EXPECT_FLOAT_EQ (plain (processor, "morph"), after);
}

TEST_F (HeaderTools, TheCompareButtonsSwitchAndCopy)
{
    auto& editor = open();
    auto& tools = editor.getHeaderTools();
    EXPECT_TRUE (tools.getAButton().isSelected());
    // A gets 10 and B gets 90, so the value of morph alone tells which side is active.
    editortest::setPlain (processor, "morph", 10.0f);

    press (tools.getBButton());
    EXPECT_TRUE (tools.getBButton().isSelected());
    EXPECT_FALSE (tools.getAButton().isSelected());
    editortest::setPlain (processor, "morph", 90.0f);
    press (tools.getAButton());
    EXPECT_FLOAT_EQ (plain (processor, "morph"), 10.0f);

    // Copying overwrites A, the side in use, so morph goes from 10 to 90 while A stays selected.
    press (tools.getCopyBToAButton());
    EXPECT_FLOAT_EQ (plain (processor, "morph"), 90.0f);
    EXPECT_TRUE (tools.getAButton().isSelected());

    // An undo that crosses a switch moves the selection back with it.
    press (tools.getUndoButton());
    // The first undo takes back the copy (A, 10), the second the switch from B to A, which leaves
    // B selected with its 90.
    press (tools.getUndoButton());
    EXPECT_TRUE (tools.getBButton().isSelected());
    EXPECT_FLOAT_EQ (plain (processor, "morph"), 90.0f);
}

TEST_F (HeaderTools, UndoKeys)
{
    auto& editor = open();
    editor.showPanel (1);
    clickSwitch (editor, "boostOn");
    clickSwitch (editor, "tightOn");

    // JUCE maps commandModifier to Ctrl on Windows and Linux and to Command on macOS.
    const auto ctrl = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    struct Case
    {
        int key, modifiers;
        bool handled;
        float boost, tight;
    };
    // The rows run in order and each starts from the state the last one left, beginning with both
    // switches on. Undo clears tight, then boost (also with a capital Z); Ctrl+Shift+Z brings
    // boost back and Ctrl+Y tight. The last two combinations must be refused and change nothing,
    // so reordering rows changes the expected values.
    const Case cases[] = {
        { 'z', ctrl, true, 1.0f, 0.0f }, { 'Z', ctrl, true, 0.0f, 0.0f }, { 'z', ctrl | shift, true, 1.0f, 0.0f },
        { 'y', ctrl, true, 1.0f, 1.0f }, { 'z', 0, false, 1.0f, 1.0f },   { 'y', ctrl | shift, false, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (editor.keyPressed (juce::KeyPress (c.key, juce::ModifierKeys (c.modifiers), 0)), c.handled)
            << static_cast<char> (c.key) << " " << c.modifiers;
        EXPECT_EQ (plain (processor, "boostOn"), c.boost);
        EXPECT_EQ (plain (processor, "tightOn"), c.tight);
    }
}
} // namespace
