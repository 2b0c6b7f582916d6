/*
 * Checks that text stays at or above the readable height when the editor is at its most crowded.
 * The fixture's constructor fills the processor and the editor with long names and a load error,
 * and the tests then record the glyphs as they are drawn and measure those, so any shrinking to
 * fit shows up. One test walks the panels and the browser, the other looks at how the error on
 * card B is broken into lines.
 */
#include "EditorTestSupport.h"

#include "support/TextRunRecorder.h"
#include "ui_kit/TarnlightTypography.h"

#include <set>

namespace
{
using cindral::CindralEditor;
using editortest::setPlain;

void savePicture (const juce::Image& image, const juce::String& name)
{
    const juce::File file (juce::String (CINDRAL_BINARY_DIR) + "/editor_text_" + name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

// The texts that ran smallest before the floor: a crowded DRIVE tile, user
// files with long names in both slots (tiles, cards, status rows), a load
// error on a card, the EQ's packed knob captions.
class WorstTexts : public editortest::EditorFixture
{
protected:
    WorstTexts()
    {
        processor.prepareToPlay (48000.0, 256);
        for (const auto* id : { "driveOn", "boostOn", "tightOn" })
            setPlain (processor, id, 1.0f);
        for (int slot = 0; slot < 2; ++slot)
        {
            // Adding 3 to the slot gives takes 3 and 4, so the two slots hold differently named
            // files.
            const auto file = editortest::writeResponse (
                scratch.folder.getChildFile ("Studio session twelve, room mic left and right, take " +
                                             juce::String (slot + 3) + ".wav"),
                48000.0, 2, 4800);
            juce::String error;
            // EXPECT and not ASSERT, because the latter contains a return statement that a
            // constructor does not allow.
            EXPECT_TRUE (processor.loadUserIr (slot, file, error)) << error;
        }
        processor.getLibrary().waitUntilIdle();
        notAudio = scratch.folder.getChildFile ("Impulse response from the big hall session.txt");
        notAudio.replaceWithText ("not audio");

        auto& editor = open();
        auto& cardB = editor.getIrPanel().cardB;
        cardB.fileChosen (notAudio);
        // The outcome arrives through the message queue, so the queue is run until the card stops
        // loading; otherwise the error text might not be there yet.
        EXPECT_TRUE (editortest::pumpUntil ([&cardB] { return !cardB.isLoading(); }));
        editor.timerCallback();
        for (auto* card : { &editor.getIrPanel().cardA, &editor.getIrPanel().cardB })
            card->refresh();
    }

    editortest::ScratchFolder scratch;
    juce::File notAudio;
};

TEST_F (WorstTexts, NoRenderedTextIsSmallerThanTheFloorOnAnyPanelOrTheBrowser)
{
    editortest::forEachPanelThenTheBrowser (
        *window,
        [this] (int panel, const char* name)
        {
            window->timerCallback();

            juce::Image picture;
            const auto glyphs = texttest::recordGlyphs (*window, &picture);
            // Guards against a pass on an almost empty recording. On failure only this visit ends,
            // and the next panel is still checked.
            ASSERT_GT (glyphs.size(), 100u) << name;
            EXPECT_GE (texttest::smallestHeight (glyphs), qrl::tarn::readableTextHeight - 0.01f) << name;
            if (panel == 1 || panel == 3 || panel == 4 || panel == 5)
                savePicture (picture, name);
        });
    // The helper leaves the browser open, so this closes it again.
    window->getPresetUi().toggleBrowser();
}

TEST_F (WorstTexts, TheLoadErrorWrapsOntoASecondLineInsteadOfShrinking)
{
    auto& card = window->getIrPanel().cardB;
    ASSERT_TRUE (card.getInfo().startsWith (notAudio.getFileName().toUpperCase() + ": "));
    const auto area = card.getInfoArea();

    std::set<int> rows;
    // Records the card alone, so that glyph positions can be compared with its info area. The
    // contains() call uses a fixed y and thus tests only x; y has its own limits, which reach 2
    // pixels below the area.
    for (const auto& glyph : texttest::recordGlyphs (card))
        if (area.contains (glyph.position.x, area.getY() + 1.0f) && glyph.position.y > area.getY() &&
            glyph.position.y < area.getBottom() + 2.0f)
        {
            EXPECT_GE (glyph.height, qrl::tarn::readableTextHeight - 0.01f);
            // Rounding puts the glyphs of one line on the same value, so the size of the set is
            // the number of lines.
            rows.insert (juce::roundToInt (glyph.position.y));
        }
    EXPECT_EQ (rows.size(), 2u);
}
} // namespace
