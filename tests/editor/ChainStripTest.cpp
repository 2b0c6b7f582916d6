/*
 * Checks the row of six stage tiles in two ways. The geometry tests build a bare strip of 968 x 50
 * pixels and ask it directly which tile or switch a point meets. The editor tests open a whole
 * editor through the fixture, send clicks or set parameters, and read the outcome from the
 * processor's state, the shown panel or the tile records. Where tiles are read after parameters
 * were set, refreshChainStrip is called in between. The closing tests call the text functions
 * directly and compare their wording.
 */
#include "EditorTestSupport.h"

#include "editor/StageModel.h"

namespace
{
using cindral::CindralEditor;
using cindral::ui::ChainStrip;
using cindral::ui::StageRecord;
using editortest::EditorFixture;
using editortest::plain;
using editortest::setPlain;

// Adds click points and a tile reader to the shared editor fixture. The points are worked out from
// the strip's own geometry, so they follow whatever width the editor gives it.
class ChainStripInEditor : public EditorFixture
{
protected:
    // The centre of a tile's title, away from its switch.
    static juce::Point<float> tileBody (const ChainStrip& strip, int stage)
    {
        // A height of 35 lies below the switch zone, which ends at 24, so this point meets the
        // tile and not its switch.
        return { strip.tileX (stage) + 20.0f, 35.0f };
    }
    static juce::Point<float> tileSwitch (const ChainStrip& strip, int stage)
    {
        // The middle of the switch zone, which runs from 24 to 2 pixels before the tile's right
        // edge and from 2 to 24 downwards: (24 + 2) / 2 = 13 both ways.
        return { strip.tileX (stage) + strip.tileWidth() - 13.0f, 13.0f };
    }
    // Reads through window, so the tests call open() before they use it.
    const StageRecord& tile (int stage) { return window->getChainStrip().getStage (stage); }
};

TEST (ChainStripGeometry, TilesAndSwitchZonesFollowTheStripWidth)
{
    ChainStrip strip;
    strip.setSize (968, 50);
    // Six tiles share what five gaps of 26 pixels leave: 968 - 130 = 838, about 139.67 each. The
    // last tile starts near 828.33 and so ends at 968.
    EXPECT_FLOAT_EQ (strip.tileWidth(), (968.0f - 130.0f) / 6.0f);
    EXPECT_FLOAT_EQ (strip.tileX (5), 5.0f * (strip.tileWidth() + 26.0f));

    const auto c = strip.tileWidth();
    const auto x2 = strip.tileX (2);
    EXPECT_EQ (strip.switchAt ({ x2 + c - 24.0f, 2.0f }), 2);  // inclusive edges
    EXPECT_EQ (strip.switchAt ({ x2 + c - 2.0f, 10.0f }), -1); // exclusive edges
    EXPECT_EQ (strip.switchAt ({ x2 + c - 10.0f, 24.0f }), -1);
    // The same point that just missed the switch still belongs to the tile around it.
    EXPECT_EQ (strip.tileAt ({ x2 + c - 2.0f, 10.0f }), 2);
    EXPECT_EQ (strip.tileAt ({ x2 + c + 10.0f, 25.0f }), -1); // the gap
    EXPECT_EQ (strip.tileAt ({ 0.0f, 49.0f }), 0);
}

TEST (ChainStripGeometry, PowerSwitchesShowAPointingHandAndAHoverRing)
{
    ChainStrip strip;
    strip.setSize (968, 50);
    const auto c = strip.tileWidth();
    const juce::Point<float> onSwitch (strip.tileX (4) + c - 13.0f, 13.0f);
    // The handler is called directly, so no real pointer is needed. Over the switch both indices
    // are set, because the switch is part of its tile.
    strip.mouseMove (editortest::mouseAt (strip, onSwitch));
    EXPECT_EQ (strip.getHoveredSwitch(), 4);
    EXPECT_EQ (strip.getHovered(), 4);
    EXPECT_EQ (strip.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    const auto ringed = editortest::render (strip);

    strip.mouseMove (editortest::mouseAt (strip, { strip.tileX (4) + 20.0f, 30.0f }));
    EXPECT_EQ (strip.getHoveredSwitch(), -1);
    EXPECT_EQ (strip.getHovered(), 4);
    // Within this test the image hides the function editortest::plain of the same name.
    const auto plain = editortest::render (strip);
    // The ring of 19 pixels around the switch is the difference.
    const auto ringX = juce::roundToInt (onSwitch.x + 9.5f);
    // Tile 4 starts at 662.67, so the switch centre is at 789.33; 9.5 more gives column 799, where
    // the ring crosses the centre's height on the right.
    EXPECT_NE (ringed.getPixelAt (ringX, 13), plain.getPixelAt (ringX, 13));

    strip.mouseMove (editortest::mouseAt (strip, { strip.tileX (4) + c + 10.0f, 25.0f })); // the gap
    EXPECT_EQ (strip.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    strip.mouseExit (editortest::mouseAt (strip, { -5.0f, -5.0f }));
    EXPECT_EQ (strip.getHoveredSwitch(), -1);
}

// Two filters are at work: sameAs tolerates a tiny change of level, and setStage also drops a
// change that sameAs does see but that leaves the bar on the same pixel.
TEST (ChainStripGeometry, SetStageIgnoresRecordsThatLookTheSame)
{
    // Level bars of (968 - 130) / 6 - 24 = 115.7 pixels: 0.5 fills 58 of them.
    ChainStrip strip;
    strip.setSize (968, 50);
    const StageRecord first{ "AMP", "Glass  35 %", true, 0.5f, "Bypassed" };
    strip.setStage (2, first);
    auto nearly = first;
    nearly.level = 0.5025f;
    // 0.5025 x 115.67 = 58.1, which is still pixel 58, so the stored level stays at 0.5.
    strip.setStage (2, nearly);
    EXPECT_FLOAT_EQ (strip.getStage (2).level, 0.5f);
    EXPECT_TRUE (first.sameAs (nearly));

    auto moved = first;
    moved.level = 0.504f;
    EXPECT_FALSE (first.sameAs (moved));
    strip.setStage (2, moved); // still pixel 58
    EXPECT_FLOAT_EQ (strip.getStage (2).level, 0.5f);
    moved.level = 0.51f; // pixel 59
    // 0.504 gave 58.3 and was dropped; 0.51 gives 58.99, which rounds to 59, so this record is
    // taken.
    strip.setStage (2, moved);
    EXPECT_FLOAT_EQ (strip.getStage (2).level, 0.51f);

    auto switchedOff = first;
    // The level is untouched here: the flag alone must make the records differ, or a tile would
    // not show that its stage was switched.
    switchedOff.active = false;
    EXPECT_FALSE (first.sameAs (switchedOff));
}

TEST_F (ChainStripInEditor, ClickingATileShowsItsPanelAndStoresIt)
{
    auto& editor = open();
    auto& strip = editor.getChainStrip();
    editortest::click (strip, tileBody (strip, 1));
    EXPECT_EQ (editor.getShownPanel(), 1);
    EXPECT_EQ (strip.selected, 1);

    // The stage already shown: nothing changes but the choice is stored again.
    processor.parameters.state.removeProperty ("uiPanel", nullptr);
    // With the property removed, the second click has to write it afresh: a missing property would
    // read as 0, not 1.
    editortest::click (strip, tileBody (strip, 1));
    EXPECT_EQ (editor.getShownPanel(), 1);
    EXPECT_EQ (static_cast<int> (processor.parameters.state.getProperty ("uiPanel")), 1);
}

TEST_F (ChainStripInEditor, ClickingASwitchTogglesTheStageWithoutChangingThePanel)
{
    auto& editor = open();
    auto& strip = editor.getChainStrip();
    for (int stage = 0; stage < ChainStrip::numStages; ++stage)
    {
        const auto* id = cindral::ui::stageParameter (stage);
        SCOPED_TRACE (id);
        // Stages may start on or off, so the expected value is the opposite of the one read here.
        // The second click must bring back exactly this value, which also leaves the stage as it
        // was for the next round.
        const auto before = plain (processor, id);
        editortest::click (strip, tileSwitch (strip, stage));
        EXPECT_EQ (plain (processor, id), before >= 0.5f ? 0.0f : 1.0f);
        // Panel 3 is already shown after open(). It must stay through each switch click, or the
        // click was also taken as one on the tile.
        EXPECT_EQ (editor.getShownPanel(), 3);
        editortest::click (strip, tileSwitch (strip, stage));
        EXPECT_EQ (plain (processor, id), before);
    }
    // These are C strings, so their text is compared and not their addresses.
    EXPECT_STREQ (cindral::ui::stageParameter (0), "gateOn");
    EXPECT_STREQ (cindral::ui::stageParameter (5), "bypass");
}

TEST_F (ChainStripInEditor, TilesSummariseTheirStages)
{
    auto& editor = open();
    setPlain (processor, "gateOn", 1.0f);
    setPlain (processor, "gateThresh", -50.0f);
    setPlain (processor, "driveMode", 2.0f);
    setPlain (processor, "drive", 40.0f);
    setPlain (processor, "boostOn", 1.0f);
    setPlain (processor, "tightOn", 1.0f);
    setPlain (processor, "ampModel", 3.0f);
    setPlain (processor, "ampGain", 62.0f);
    editor.refreshChainStrip();

    EXPECT_EQ (tile (0).title, "INPUT");
    EXPECT_EQ (tile (0).detail, "Gate -50.0 dB");
    EXPECT_EQ (tile (1).detail, "Crunch  40 %  + Boost  + Tight");
    EXPECT_EQ (tile (2).detail, "Void  62 %");
    EXPECT_EQ (tile (5).title, "OUTPUT");
    // Without audio the meters stand at their floor.
    EXPECT_FLOAT_EQ (tile (0).level, 0.0f);
    EXPECT_FLOAT_EQ (tile (5).level, 0.0f);
    // A negative level sets the tiles without a meter reading apart from a meter at its floor,
    // which is 0.
    for (const auto stage : { 1, 2, 3, 4 })
        EXPECT_LT (tile (stage).level, 0.0f);
    for (int stage = 0; stage < ChainStrip::numStages; ++stage)
        EXPECT_EQ (tile (stage).inactiveText, "Bypassed");
}

TEST_F (ChainStripInEditor, SwitchedOffStagesAndTheBypassAreShownInactive)
{
    auto& editor = open();
    setPlain (processor, "ampOn", 0.0f);
    // This tile works the other way round from ampOn: a value of 1 makes it inactive.
    setPlain (processor, "bypass", 1.0f);
    editor.refreshChainStrip();
    EXPECT_FALSE (tile (2).active);
    EXPECT_FALSE (tile (5).active);
    EXPECT_TRUE (tile (1).active);
    EXPECT_TRUE (editor.getBypassSwitch().isOn());

    // The inactive line replaces the detail in the picture: the two tiles differ
    // from their active look only there and in the switch.
    const auto off = editortest::render (editor.getChainStrip());
    setPlain (processor, "ampOn", 1.0f);
    editor.refreshChainStrip();
    const auto on = editortest::render (editor.getChainStrip());
    const auto x = juce::roundToInt (editor.getChainStrip().tileX (2));
    bool lineDiffers = false;
    // The rows start below the switch zone and the columns end left of it, so a change in the
    // switch's own picture cannot satisfy this check.
    for (int y = 25; y < 39; ++y)
        for (int dx = 12; dx < 100; ++dx)
            lineDiffers = lineDiffers || off.getPixelAt (x + dx, y) != on.getPixelAt (x + dx, y);
    EXPECT_TRUE (lineDiffers);
}

TEST_F (ChainStripInEditor, TheIrTileNamesTheSlotThatIsHeardOrTheShares)
{
    open();
    setPlain (processor, "irA", 2.0f);
    setPlain (processor, "irB", 20.0f);
    const auto& library = processor.getLibrary();
    // The shares are written with slot A first: a morph of 30 reads "70 / 30". Within half a
    // percent of either end the tile names the one slot instead, so 0.5 still gives A's name and
    // 99.5 gives B's.
    for (const auto& [morph, expected] :
         { std::pair{ 0.0f, "4x12 Modern" }, std::pair{ 0.5f, "4x12 Modern" }, std::pair{ 50.0f, "50 / 50 morph" },
           std::pair{ 30.0f, "70 / 30 morph" }, std::pair{ 99.5f, "Modern 4x12 Dark" } })
    {
        setPlain (processor, "morph", morph);
        EXPECT_EQ (cindral::ui::irStageDetail (processor.parameters, library), expected) << morph;
    }

    // The user choice names the slot's file, or "User" without one.
    setPlain (processor, "morph", 0.0f);
    setPlain (processor, "irA", 18.0f);
    EXPECT_EQ (cindral::ui::irStageDetail (processor.parameters, library), "User");
}

TEST_F (ChainStripInEditor, TheEqTileTellsFlatFromShaped)
{
    open();
    auto& state = processor.parameters;
    // "Flat" needs all four gains at 0 and both filters at the ends of their range. Below, each
    // change is undone before the next, so a single departure has to be enough for "Shaped".
    for (const auto* gain : { "eqLowGain", "eqMidGain", "eqHighGain", "eqMid2Gain" })
        setPlain (processor, gain, 0.0f);
    setPlain (processor, "eqHpf", 20.0f);
    setPlain (processor, "eqLpf", 20000.0f);
    EXPECT_EQ (cindral::ui::eqStageDetail (state), "Flat");

    setPlain (processor, "eqHpf", 22.0f);
    EXPECT_EQ (cindral::ui::eqStageDetail (state), "Shaped");
    setPlain (processor, "eqHpf", 20.0f);
    setPlain (processor, "eqLpf", 19800.0f);
    EXPECT_EQ (cindral::ui::eqStageDetail (state), "Shaped");
    setPlain (processor, "eqLpf", 20000.0f);
    setPlain (processor, "eqMid2Gain", -0.1f);
    EXPECT_EQ (cindral::ui::eqStageDetail (state), "Shaped");
}

// Text has one decimal, and the sign follows the rounded value: 0.04 becomes "0.0 dB" without a
// plus, 0.06 becomes "+0.1 dB", and -0.04 must not read "-0.0 dB".
TEST (OutputGainText, SignOnlyAboveTheRoundingThreshold)
{
    for (const auto& [value, expected] :
         { std::pair{ 0.04f, "0.0 dB" }, std::pair{ 0.06f, "+0.1 dB" }, std::pair{ -0.04f, "0.0 dB" },
           std::pair{ -3.0f, "-3.0 dB" }, std::pair{ 12.0f, "+12.0 dB" } })
        EXPECT_EQ (cindral::ui::outputGainText (value), expected) << value;
}
} // namespace
