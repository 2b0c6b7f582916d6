/*
 * Checks the previous and next stepping of an impulse response slot, first as plain functions and
 * then through the card's buttons. With a factory choice the buttons walk the catalogue in the
 * picker's family order; with a user file they walk the audio files of its folder. The fixture
 * writes a small folder to disk and builds a card whose loader runs at once, so each click has
 * finished loading when it returns. Both walks wrap at their ends.
 */
#include "EditorTestSupport.h"

#include "editor/IrChoices.h"
#include "editor/IrSlotCard.h"
#include "editor/IrStepping.h"
#include "ir/Catalogue.h"

#include <set>

namespace
{
using cindral::ui::IrSlotCard;
using editortest::plain;
using editortest::setPlain;

void clickButton (juce::Component& button) { editortest::click (button, { 4.0f, 4.0f }); }

TEST (IrStepping, FactoryChoicesFollowThePickerFamiliesAndWrap)
{
    using cindral::ui::steppedFactoryChoice;
    struct Case
    {
        int from, direction, expected;
    };
    // Real is 0..5 then the metal cabinets 19..24; Impossible 6..11; Otherworld 12..17.
    const Case cases[] = { { 0, 1, 1 },   { 5, 1, 19 },  { 24, 1, 6 },  { 11, 1, 12 }, { 17, 1, 0 },
                           { 0, -1, 17 }, { 19, -1, 5 }, { 6, -1, 24 }, { 18, 1, 0 },  { 18, -1, 17 } };
    for (const auto& c : cases)
        EXPECT_EQ (steppedFactoryChoice (c.from, c.direction), c.expected) << c.from << " by " << c.direction;

    // Stepping forward visits every factory response once before it comes back.
    std::set<int> seen;
    int choice = 0;
    for (int i = 0; i < cindral::ir::catalogueSize; ++i)
    {
        EXPECT_TRUE (cindral::ir::isFactoryChoice (choice));
        seen.insert (choice);
        const auto next = steppedFactoryChoice (choice, 1);
        // Backward must be the exact inverse of forward at every position, including the jumps
        // between families and the wrap.
        EXPECT_EQ (steppedFactoryChoice (next, -1), choice);
        choice = next;
    }
    EXPECT_EQ (choice, 0);
    // The set drops duplicates, so its size equals the catalogue's only if no response was visited
    // twice.
    EXPECT_EQ (static_cast<int> (seen.size()), cindral::ir::catalogueSize);
}

// A folder as a player keeps it: responses in the three formats under mixed-case
// names, a text file and a damaged WAV.
class IrFolderStepping : public ::testing::Test
{
protected:
    IrFolderStepping()
    {
        const auto folder = scratch.folder;
        editortest::writeResponse (folder.getChildFile ("b.wav"), 48000.0, 1, 4800);
        editortest::writeResponse (folder.getChildFile ("A10.wav"), 48000.0, 1, 4800);
        write (juce::AiffAudioFormat(), folder.getChildFile ("a2.aiff"));
        write (juce::FlacAudioFormat(), folder.getChildFile ("c.flac"));
        folder.getChildFile ("notes.txt").replaceWithText ("cabinet notes");
        // Has an audio extension but no readable content, so it is listed and stepped to, and then
        // fails to load.
        folder.getChildFile ("damaged.wav").replaceWithText ("RIFF but nothing else");

        card = std::make_unique<IrSlotCard> (
            processor.parameters, processor.getLibrary(), 0,
            IrSlotCard::immediately ([this] (int s, const juce::File& file, juce::String& error)
                                     { return processor.loadUserIr (s, file, error); }));
        card->setSize (374, 318);
        // Time stands still, so a warning cannot expire. When one disappears in these tests, it is
        // because a later load succeeded.
        card->clock = [] { return juce::uint32 (1000); };
    }

    // A separate void function, since gtest's ASSERT macros return without a value and cannot be
    // used in a constructor. The rvalue reference lets callers pass a temporary format.
    static void write (juce::AudioFormat&& format, const juce::File& file)
    {
        juce::AudioBuffer<float> audio (1, 4800);
        // A decaying tone of alternating sign: the level starts at 0.5 and falls to about 0.18
        // (0.5 / e) after 400 samples.
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, std::exp (-static_cast<float> (i) / 400.0f) * (i % 2 == 0 ? 0.5f : -0.5f));
        // The writer owns the stream, and its destruction at the end of this function completes
        // the file before a test reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    juce::String loadedFileName() { return juce::File (processor.getLibrary().userPath (0)).getFileName(); }

    editortest::ScratchFolder scratch;
    cindral::CindralProcessor processor;
    // Last of the members, so it is destroyed before the processor it works on.
    std::unique_ptr<IrSlotCard> card;
};

TEST_F (IrFolderStepping, ListsOnlyAudioFilesInBrowserOrder)
{
    juce::StringArray names;
    for (const auto& file : cindral::ui::steppableFiles (scratch.folder))
        names.add (file.getFileName());
    // Case is ignored and digits compare as numbers, so a2 precedes A10. The text file is left out
    // by its extension, while the damaged WAV stays in because listing does not open files.
    EXPECT_EQ (names.joinIntoString (" "), "a2.aiff A10.wav b.wav c.flac damaged.wav");

    // A file that has gone steps from where its name sorted.
    EXPECT_EQ (cindral::ui::steppedFile (scratch.folder.getChildFile ("a5.wav"), 1).getFileName(), "A10.wav");
    // The absent a5 would sort between a2 and A10, so a step forward gives the latter and a step
    // back the former. For zz, past the end, forward wraps to the first file.
    EXPECT_EQ (cindral::ui::steppedFile (scratch.folder.getChildFile ("a5.wav"), -1).getFileName(), "a2.aiff");
    EXPECT_EQ (cindral::ui::steppedFile (scratch.folder.getChildFile ("zz.wav"), 1).getFileName(), "a2.aiff");
    // A folder that does not exist has nothing to step to, which is reported as an empty File.
    EXPECT_EQ (cindral::ui::steppedFile (scratch.folder.getChildFile ("none").getChildFile ("x.wav"), 1), juce::File());
}

TEST_F (IrFolderStepping, StepsThroughTheFolderLoadingEachFileAsTheLoadButtonDoes)
{
    card->fileChosen (scratch.folder.getChildFile ("a2.aiff"));
    ASSERT_EQ (loadedFileName(), "a2.aiff");

    for (const auto* expected : { "A10.wav", "b.wav", "c.flac" })
    {
        clickButton (card->getNextButton());
        EXPECT_EQ (loadedFileName(), expected);
        EXPECT_EQ (plain (processor, "irA"), 18.0f);
        EXPECT_FALSE (card->isWarning()) << card->getInfo();
    }

    // The damaged file shows the card's usual message and leaves the slot as it was.
    clickButton (card->getNextButton());
    // The card's position and the loaded file part here: c.flac stays in the slot, but the next
    // step counts from damaged.wav. Counting from the loaded file would run into the damaged one
    // forever.
    EXPECT_EQ (loadedFileName(), "c.flac");
    EXPECT_EQ (card->getInfo(), "DAMAGED.WAV: NOT A SUPPORTED AUDIO FILE (USE WAV, AIFF OR FLAC)");
    EXPECT_TRUE (card->isWarning());

    // The next step goes on past it, wrapping to the first file.
    clickButton (card->getNextButton());
    EXPECT_EQ (loadedFileName(), "a2.aiff");
    EXPECT_FALSE (card->isWarning());

    // Backwards: the damaged file again, then on to the one before it.
    clickButton (card->getPreviousButton());
    // Stepping back from the first file wraps to the last, which is the damaged one again.
    EXPECT_EQ (loadedFileName(), "a2.aiff");
    EXPECT_TRUE (card->getInfo().startsWith ("DAMAGED.WAV: "));
    clickButton (card->getPreviousButton());
    EXPECT_EQ (loadedFileName(), "c.flac");
}

TEST_F (IrFolderStepping, AFactoryChoiceStepsThroughTheFactoryList)
{
    setPlain (processor, "irA", 5.0f);
    card->refresh();
    clickButton (card->getNextButton());
    // From 5 the walk goes to 19, the first metal cabinet; two steps back pass 5 and end at 4.
    EXPECT_EQ (plain (processor, "irA"), 19.0f);
    clickButton (card->getPreviousButton());
    clickButton (card->getPreviousButton());
    EXPECT_EQ (plain (processor, "irA"), 4.0f);
    EXPECT_EQ (processor.getLibrary().userPath (0), "");
    EXPECT_TRUE (card->getNextButton().isEnabled());

    // The user choice without a file has nothing to step through.
    setPlain (processor, "irA", 18.0f);
    // The buttons learn of the parameter change from this refresh; the click below must then have
    // no effect.
    card->refresh();
    EXPECT_FALSE (card->getNextButton().isEnabled());
    EXPECT_FALSE (card->getPreviousButton().isEnabled());
    clickButton (card->getNextButton());
    EXPECT_EQ (plain (processor, "irA"), 18.0f);
}
} // namespace
