/*
 * Calls the editor's timerCallback() by hand and checks what a tick carries from the processor to
 * the display: peaks into the gate history and the meters, slot gains and the morph value into the
 * morph bar. Audio is pushed through processBlock() first where a test needs a signal, since a
 * tick only picks up what earlier blocks left. The last tests use a MorphBar alone, for its update
 * threshold and its drawing.
 */
#include "EditorTestSupport.h"

#include "editor/MorphBar.h"
#include "ui_kit/TarnlightPalette.h"

namespace
{
using MorphBar = cindral::CindralEditor::MorphBar;
using editortest::EditorFixture;
using editortest::setPlain;

TEST_F (EditorFixture, WithoutAudioTheMetersAndTheScopeStayAtTheirFloors)
{
    auto& editor = open();
    for (int tick = 0; tick < 5; ++tick)
        editor.timerCallback();

    const auto& history = editor.getGateHistory();
    // Covers the whole history after only five ticks, so entries not yet written must read as the
    // floor with the gate open.
    for (int i = 0; i < cindral::ui::GateHistory::size; ++i)
    {
        EXPECT_FLOAT_EQ (history.oldestFirst (i).levelDb, -90.0f);
        EXPECT_FLOAT_EQ (history.oldestFirst (i).gateGain, 1.0f);
    }
    // One entry is written per tick, starting at index 0.
    EXPECT_EQ (history.writeIndex(), 5);
    EXPECT_FLOAT_EQ (editor.getInputPanel().inputMeter.barLevelDb (0), -60.0f);
    EXPECT_FLOAT_EQ (editor.getOutputPanel().outputMeter.barLevelDb (1), -60.0f);
}

TEST_F (EditorFixture, EachTickTakesThePeaksOnce)
{
    processor.prepareToPlay (48000.0, 256);
    auto& editor = open();

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    // The peak of 0.5 is about -6 dB, in the middle of the range accepted below. At 0.05 radians a
    // sample the block spans 12.8 radians, about two cycles, so the crest is reached.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 2; ++c)
            block.setSample (c, i, 0.5f * std::sin (0.05f * static_cast<float> (i)));
    processor.processBlock (block, midi);

    editor.timerCallback();
    const auto& history = editor.getGateHistory();
    // The last position is the newest entry. This is a copy of it, while history is a reference
    // and shows the second tick's entry further down.
    const auto newest = history.oldestFirst (cindral::ui::GateHistory::size - 1);
    // A half-scale sine after the input filter, measured as a peak.
    EXPECT_GT (newest.levelDb, -9.0f);
    EXPECT_LT (newest.levelDb, -3.0f);
    EXPECT_GT (editor.getInputPanel().inputMeter.barLevelDb (0), -7.0f);
    EXPECT_GT (editor.getOutputPanel().outputMeter.barLevelDb (0), -60.0f);

    // The next tick finds the peaks taken: the scope records the floor.
    editor.timerCallback();
    EXPECT_FLOAT_EQ (history.oldestFirst (cindral::ui::GateHistory::size - 1).levelDb, -90.0f);
}

TEST_F (EditorFixture, TheMorphBarFollowsTheSlotWeightsAndTheMorph)
{
    processor.prepareToPlay (48000.0, 256);
    setPlain (processor, "morph", 100.0f);
    auto& editor = open();

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    // 40 blocks of 256 samples are about 213 ms at 48 kHz, which gives the slot gains time to
    // follow the morph.
    for (int pass = 0; pass < 40; ++pass)
    {
        // processBlock() leaves its output in the same buffer, so it is cleared to feed silence
        // again.
        block.clear();
        processor.processBlock (block, midi);
    }
    editor.timerCallback();

    auto& bar = editor.getMorphBar();
    EXPECT_FLOAT_EQ (bar.morph, 1.0f);
    // Compared with the engine's own gains, so the test does not depend on the shape of the morph
    // curve.
    EXPECT_FLOAT_EQ (bar.weightA, processor.getEngine().cabinetSlotGain (0));
    EXPECT_FLOAT_EQ (bar.weightB, processor.getEngine().cabinetSlotGain (1));
    EXPECT_GT (bar.weightB, bar.weightA);
}

TEST (MorphBarValues, SmallMovesAreIgnoredAndLargerOnesStored)
{
    MorphBar bar;
    EXPECT_FALSE (bar.update (0.004f, 0.005f, 0.001f));
    // An ignored move is not stored either, so later values are still compared with 0 and slow
    // drift adds up until it counts.
    EXPECT_FLOAT_EQ (bar.weightA, 0.0f);
    EXPECT_TRUE (bar.update (0.0f, 0.0f, 0.0015f));
    EXPECT_FLOAT_EQ (bar.morph, 0.0015f);
    // The morph is unchanged here; a large enough move of one weight is sufficient.
    EXPECT_TRUE (bar.update (0.7f, 0.0f, 0.0015f));
    EXPECT_FLOAT_EQ (bar.weightA, 0.7f);
}

TEST (MorphBarValues, SilentSlotsAreDrawnAtTheirFloorAlphas)
{
    MorphBar bar;
    bar.setSize (196, 30);
    // Drawn before any update(), with both weights still at 0.
    const auto faint = editortest::render (bar);
    bar.update (1.0f, 1.0f, 0.0f);
    const auto full = editortest::render (bar);

    // The fill lies over the opaque track: at weight 0 it keeps 0.2 of the accent, at weight 1 all of it.
    const auto& track = qrl::tarn::palette::track;
    const auto& accent = qrl::tarn::palette::accent;
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        // Allows 3 of 255 steps per channel for rounding in the blend.
        return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3 &&
               std::abs (a.getBlue() - b.getBlue()) <= 3;
    };
    EXPECT_TRUE (near (faint.getPixelAt (100, 15), track.overlaidWith (accent.withAlpha (0.2f))));
    EXPECT_TRUE (near (full.getPixelAt (100, 15), accent));

    // The letters keep 0.4 of their ink at weight 0.
    float faintInk = 0.0f, fullInk = 0.0f;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // The strongest pixel is taken because the edges of letters are blended and would pull
            // an average down.
            faintInk = std::max (faintInk, faint.getPixelAt (x, y).getFloatAlpha());
            fullInk = std::max (fullInk, full.getPixelAt (x, y).getFloatAlpha());
        }
    EXPECT_NEAR (fullInk, 1.0f, 0.02f);
    EXPECT_NEAR (faintInk, 0.4f, 0.02f);
}
} // namespace
