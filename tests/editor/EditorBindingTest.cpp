/*
 * Checks that the editor's controls and the processor's parameters drive each other. The tests
 * open the editor, set a parameter and read the control, then work the control and read the
 * parameter back. Knobs, toggles and selectors are found by parameter id through controlFor, while
 * the controls of the two IR slots are reached through their cards. Results are read straight
 * after each change, so updates have to arrive within the call that causes them.
 */
#include "EditorTestSupport.h"

#include "editor/IrSlotCard.h"
#include "ui_kit/TarnlightModeSelector.h"
#include "ui_kit/TarnlightRotaryKnob.h"
#include "ui_kit/TarnlightToggleButton.h"

namespace
{
using editortest::EditorFixture;
using editortest::plain;
using editortest::setPlain;

struct KnobCase
{
    // Finds both the parameter and its control. The caption could not serve as a key: DRIVE and
    // HIGH-PASS, for example, each appear on two knobs.
    const char* id;
    const char* caption;
    int panel;
};

// Every knob of the editor with the caption it shows and its panel.
const KnobCase knobCases[] = {
    { "inGain", "INPUT", 0 },          { "inHpf", "HIGH-PASS", 0 },     { "gateThresh", "THRESHOLD", 0 },
    { "gateHyst", "HYSTERESIS", 0 },   { "gateRange", "RANGE", 0 },     { "gateAttack", "ATTACK", 0 },
    { "gateHold", "HOLD", 0 },         { "gateRelease", "RELEASE", 0 }, { "drive", "DRIVE", 1 },
    { "texture", "TEXTURE", 1 },       { "tone", "TONE", 1 },           { "bias", "BIAS", 1 },
    { "driveMix", "MIX", 1 },          { "driveTrim", "TRIM", 1 },      { "boostDrive", "DRIVE", 1 },
    { "boostLevel", "LEVEL", 1 },      { "tightFreq", "FREQ", 1 },      { "pickDynamics", "PICK DYNAMICS", 2 },
    { "ampGain", "GAIN", 2 },          { "bass", "BASS", 2 },           { "mid", "MID", 2 },
    { "treble", "TREBLE", 2 },         { "presence", "PRESENCE", 2 },   { "master", "MASTER", 2 },
    { "morph", "MORPH", 3 },           { "irLowCut", "LOW CUT", 3 },    { "irHighCut", "HIGH CUT", 3 },
    { "irMix", "IR MIX", 3 },          { "irWidth", "WIDTH", 3 },       { "irLength", "LENGTH", 3 },
    { "eqHpf", "HIGH-PASS", 4 },       { "eqLowFreq", "LOW FREQ", 4 },  { "eqLowGain", "LOW", 4 },
    { "eqMidFreq", "MID FREQ", 4 },    { "eqMidGain", "MID", 4 },       { "eqMidQ", "Q", 4 },
    { "eqMid2Freq", "MID 2 FREQ", 4 }, { "eqMid2Gain", "MID 2", 4 },    { "eqMid2Q", "Q 2", 4 },
    { "eqHighFreq", "HIGH FREQ", 4 },  { "eqHighGain", "HIGH", 4 },     { "eqLpf", "LOW-PASS", 4 },
    { "output", "OUTPUT", 5 },
};

class EditorBindings : public EditorFixture
{
protected:
    // Looks for this very object among the panel's components, not for one with an equal caption.
    // The list is kept in a local so that begin and end belong to the same container.
    bool onPanel (juce::Component* control, int panel)
    {
        const auto components = window->panelComponents (panel);
        return std::find (components.begin(), components.end(), control) != components.end();
    }
};

TEST_F (EditorBindings, EveryKnobFollowsItsParameterAndMovesIt)
{
    auto& editor = open();
    for (const auto& knobCase : knobCases)
    {
        SCOPED_TRACE (knobCase.id);
        auto* knob = dynamic_cast<qrl::tarn::TarnlightRotaryKnob*> (editor.controlFor (knobCase.id));
        // The cast gives null when the id has no control or one of another type; the test stops
        // here, before the pointer is used.
        ASSERT_NE (knob, nullptr);
        EXPECT_EQ (knob->getCaption(), knobCase.caption);
        EXPECT_TRUE (onPanel (knob, knobCase.panel));

        auto* parameter = processor.parameters.getParameter (knobCase.id);
        const auto& range = parameter->getNormalisableRange();
        const auto target = range.convertFrom0to1 (0.73f);
        parameter->setValueNotifyingHost (0.73f);
        // The tolerance is a thousandth of the parameter's range, so knobs with very different
        // units are held to the same relative precision: a range of 20 would allow 0.02.
        EXPECT_NEAR (knob->getSlider().getValue(), target, 1e-3f * (range.end - range.start));

        // Lies well away from the 0.73 set before, so a knob that fails to write its parameter is
        // noticed. Snapping picks a value the parameter can hold, as one between two steps would
        // not come back unchanged.
        const auto other = range.snapToLegalValue (range.convertFrom0to1 (0.21f));
        // Synchronous notification runs the slider's listeners before setValue returns, so the
        // parameter can be read on the next line.
        knob->getSlider().setValue (other, juce::sendNotificationSync);
        EXPECT_NEAR (plain (processor, knobCase.id), other, 1e-3f * (range.end - range.start));
    }
}

TEST_F (EditorBindings, TogglesFollowTheirParametersAndFlipThemOnClick)
{
    auto& editor = open();
    for (const auto& [id, caption, panel] :
         { std::tuple{ "gateOn", "GATE", 0 }, std::tuple{ "gatePost", "AFTER AMP", 0 },
           std::tuple{ "boostOn", "BOOST", 1 }, std::tuple{ "tightOn", "TIGHT", 1 },
           std::tuple{ "bypass", "BYPASS", -1 } })
    {
        SCOPED_TRACE (id);
        auto* toggle = dynamic_cast<qrl::tarn::TarnlightToggleButton*> (editor.controlFor (id));
        ASSERT_NE (toggle, nullptr);
        EXPECT_EQ (toggle->getCaption(), juce::String (caption));
        // Bypass carries -1 because it is not checked against a panel.
        if (panel >= 0)
        {
            EXPECT_TRUE (onPanel (toggle, panel));
        }

        setPlain (processor, id, 1.0f);
        EXPECT_TRUE (toggle->isOn());
        // Leaves the toggle off, so that the click below has to turn it on.
        setPlain (processor, id, 0.0f);
        EXPECT_FALSE (toggle->isOn());
        editortest::click (*toggle, { 5.0f, 5.0f });
        EXPECT_EQ (plain (processor, id), 1.0f);
        EXPECT_TRUE (toggle->isOn());
    }
}

TEST_F (EditorBindings, SelectorsFollowTheirChoicesAndSetThemOnClick)
{
    auto& editor = open();
    for (const auto& [id, panel, fontHeight] :
         { std::tuple{ "driveMode", 1, 10.0f }, std::tuple{ "oversampling", 1, 10.0f },
           std::tuple{ "ampModel", 2, 10.5f }, std::tuple{ "irNormalise", 3, 9.5f } })
    {
        SCOPED_TRACE (id);
        auto* selector = dynamic_cast<qrl::tarn::TarnlightModeSelector*> (editor.controlFor (id));
        ASSERT_NE (selector, nullptr);
        EXPECT_TRUE (onPanel (selector, panel));
        EXPECT_FLOAT_EQ (selector->fontHeight, fontHeight);

        // Starting from the last choice means the click on the first one must change something. A
        // choice parameter's plain value is its index, so four items would give 3 here.
        const auto last = selector->getItems().size() - 1;
        setPlain (processor, id, static_cast<float> (last));
        EXPECT_EQ (selector->getSelected(), last);

        // Takes the segments as equally wide and clicks the middle of the first: four items over
        // 200 pixels give 50 each and a click at x = 25.
        const auto segmentWidth = static_cast<float> (selector->getWidth()) / static_cast<float> (last + 1);
        editortest::click (*selector, { segmentWidth * 0.5f, 10.0f });
        EXPECT_EQ (plain (processor, id), 0.0f);
        EXPECT_EQ (selector->getSelected(), 0);
    }
}

// Covers the two slot level knobs, which the knob table leaves out. Level is checked from
// parameter to knob only, the switch in both directions.
TEST_F (EditorBindings, TheIrCardsCarryTheSlotControls)
{
    auto& editor = open();
    for (auto* card : { &editor.getIrPanel().cardA, &editor.getIrPanel().cardB })
    {
        const auto slot = card->getSlot();
        SCOPED_TRACE (slot);
        const auto* level = slot == 0 ? "irALevel" : "irBLevel";
        const auto* on = slot == 0 ? "irAOn" : "irBOn";

        setPlain (processor, level, -6.0f);
        EXPECT_NEAR (card->getLevelKnob().getSlider().getValue(), -6.0, 1e-3);
        EXPECT_EQ (card->getLevelKnob().getCaption(), "LEVEL");

        // Switched off first, whatever the default, so that the click must bring the parameter
        // back to 1.
        setPlain (processor, on, 0.0f);
        EXPECT_FALSE (card->getOnSwitch().isOn());
        editortest::click (card->getOnSwitch(), { 4.0f, 4.0f });
        EXPECT_EQ (plain (processor, on), 1.0f);
    }
}
} // namespace
