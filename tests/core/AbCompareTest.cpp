/*
 * Checks how a processor keeps two sets of settings, snapshot 0 (A) and snapshot 1 (B), with one
 * of them selected. The tests change parameters, user impulse responses or the preset on the
 * selected side, then switch or copy and read the values back. Others take the pair through undo,
 * through a saved state and through damaged state sections. plain() and setPlain() act on
 * whichever side is selected, so the order of edits and switches decides where a value lands.
 */
#include "core/CindralProcessor.h"
#include "ir/IrTestFiles.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using cindral::CindralProcessor;

// Gives the value in the parameter's own units, since getValue() returns a position from 0 to 1.
// The id must exist, as the pointer is used unchecked.
float plain (CindralProcessor& processor, const char* id)
{
    auto* p = processor.parameters.getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

void setPlain (CindralProcessor& processor, const char* id, float value)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

juce::MemoryBlock saveState (CindralProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (CindralProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

class AbCompare : public ::testing::Test
{
protected:
    juce::File writeResponse (const juce::String& name)
    {
        juce::WavAudioFormat wav;
        const auto file = scratch.file (name);
        // 2205 samples at 44.1 kHz are 50 ms, and the decay brings the last one to about
        // exp(-14.7), or 4e-7. EXPECT is used because the ASSERT macros cannot leave a function
        // that returns a value.
        EXPECT_TRUE (cindral::testing::writeAudioFile (
            wav, file, 44100.0, 1, 2205, 24, [] (int, int i) { return std::exp (-static_cast<float> (i) / 150.0f); }));
        return file;
    }

    // Declared before the processor and therefore destroyed after it, so the folder outlives the
    // object that loads files from it.
    cindral::testing::TemporaryFolder scratch;
    CindralProcessor processor;
};

TEST_F (AbCompare, SwitchingRecallsTheOtherSettingsExactlyAndCopiesGoBothWays)
{
    setPlain (processor, "drive", 10.0f);
    EXPECT_EQ (processor.selectedSnapshot(), 0);

    // B starts as a copy of A.
    processor.selectSnapshot (1);
    EXPECT_EQ (processor.selectedSnapshot(), 1);
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 10.0f);

    // From here to the next switch the edits belong to B; A must keep its drive of 10 and its own
    // ampModel and irA.
    setPlain (processor, "drive", 80.0f);
    setPlain (processor, "ampModel", 3.0f);
    juce::String error;
    ASSERT_TRUE (processor.loadUserIr (0, writeResponse ("b-only.wav"), error)) << error;

    processor.selectSnapshot (0);
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 10.0f);
    EXPECT_FLOAT_EQ (plain (processor, "ampModel"), 0.0f);
    EXPECT_FLOAT_EQ (plain (processor, "irA"), 1.0f);
    EXPECT_FALSE (processor.getLibrary().hasUserIr (0));

    processor.selectSnapshot (1);
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 80.0f);
    EXPECT_FLOAT_EQ (plain (processor, "ampModel"), 3.0f);
    // The test never set irA itself: loading the file moved it to 18, and that returns together
    // with the file.
    EXPECT_FLOAT_EQ (plain (processor, "irA"), 18.0f);
    EXPECT_EQ (processor.getLibrary().userName (0), "b-only");

    // On B, copy A to B makes A's settings current; copy B to A then changes nothing more.
    processor.copySnapshot (0);
    // The argument of copySnapshot() names the source. Copying 0 writes A over B and leaves the
    // selection alone.
    EXPECT_EQ (processor.selectedSnapshot(), 1);
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 10.0f);
    EXPECT_FALSE (processor.getLibrary().hasUserIr (0));
    // Gives the copy back something to carry: A still holds 10 and must read 55 afterwards.
    setPlain (processor, "drive", 55.0f);
    processor.copySnapshot (1);
    processor.selectSnapshot (0);
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 55.0f);
}

TEST_F (AbCompare, SwitchesAndCopiesAreUndoSteps)
{
    setPlain (processor, "drive", 10.0f);
    processor.selectSnapshot (1);
    setPlain (processor, "drive", 70.0f);
    processor.selectSnapshot (0);
    ASSERT_FLOAT_EQ (plain (processor, "drive"), 10.0f);

    auto& history = processor.getHistory();
    // The history holds just the two switches. The first undo returns to B with 70, the second to
    // A with 10, and then nothing is left, so the setPlain() edits have made no steps of their
    // own.
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (processor.selectedSnapshot(), 1);
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 70.0f);
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (processor.selectedSnapshot(), 0);
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 10.0f);
    EXPECT_FALSE (history.canUndo());
    ASSERT_TRUE (history.redo());
    ASSERT_TRUE (history.redo());
    EXPECT_EQ (processor.selectedSnapshot(), 0);
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 10.0f);
}

TEST_F (AbCompare, BothSnapshotsTravelThroughTheStateIntoAFreshProcessor)
{
    setPlain (processor, "drive", 15.0f);
    processor.selectSnapshot (1);
    setPlain (processor, "drive", 65.0f);
    juce::String error;
    ASSERT_TRUE (processor.loadUserIr (1, writeResponse ("room.wav"), error)) << error;
    processor.presetManager()->loadFactory (2);
    // Read after loadFactory(), because the preset may replace the 65 set above.
    const auto bName = processor.presetManager()->currentName();
    const auto bDrive = plain (processor, "drive");
    const auto block = saveState (processor);

    // Gone from disk: the state carries the file's audio in both places.
    scratch.file ("room.wav").deleteFile();

    CindralProcessor fresh;
    restore (fresh, block);
    EXPECT_EQ (fresh.selectedSnapshot(), 1);
    EXPECT_FLOAT_EQ (plain (fresh, "drive"), bDrive);
    EXPECT_EQ (fresh.presetManager()->currentName(), bName);
    EXPECT_FALSE (fresh.getHistory().canUndo());

    fresh.selectSnapshot (0);
    EXPECT_FLOAT_EQ (plain (fresh, "drive"), 15.0f);
    EXPECT_FALSE (fresh.getLibrary().hasUserIr (1));
    EXPECT_NE (fresh.presetManager()->currentName(), bName);

    fresh.selectSnapshot (1);
    EXPECT_FLOAT_EQ (plain (fresh, "drive"), bDrive);
    EXPECT_EQ (fresh.getLibrary().userName (1), processor.getLibrary().userName (1));
    EXPECT_TRUE (fresh.getLibrary().hasUserIr (1));
    EXPECT_EQ (fresh.presetManager()->currentName(), bName);
}

TEST_F (AbCompare, AStateWithoutTheSectionRestoresAsBefore)
{
    // A state as written before A/B existed, from a processor that never used it.
    CindralProcessor older;
    setPlain (older, "drive", 42.0f);
    setPlain (older, "irB", 7.0f);
    const auto oldState = saveState (older);
    // Leaves out the first 8 bytes and the last one, hence size minus 9. In JUCE's binary form of
    // XML these are a magic number, a length and the closing zero.
    EXPECT_FALSE (juce::String::fromUTF8 (static_cast<const char*> (oldState.getData()) + 8,
                                          static_cast<int> (oldState.getSize()) - 9)
                      .contains ("ABCompare"));

    // Restored over an instance that was on B.
    processor.selectSnapshot (1);
    setPlain (processor, "drive", 90.0f);
    restore (processor, oldState);
    // The old state names no selection, so restoring it goes back to A instead of staying on B.
    EXPECT_EQ (processor.selectedSnapshot(), 0);
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 42.0f);
    EXPECT_FLOAT_EQ (plain (processor, "irB"), 7.0f);

    // And it writes back what it read.
    const auto again = saveState (processor);
    CindralProcessor check;
    restore (check, again);
    for (auto* parameter : older.getParameters())
        EXPECT_FLOAT_EQ (check.getParameters()[parameter->getParameterIndex()]->getValue(), parameter->getValue())
            << parameter->getName (40);
}

TEST_F (AbCompare, ADamagedSectionIsSurvivedAndIgnoredWherePossible)
{
    setPlain (processor, "drive", 20.0f);
    const auto drive = processor.parameters.getParameter ("drive")->getValue();
    // In turn: no content, an unknown child, values and preset fields that are not numbers or lie
    // out of range, and a preset name that does not exist. Each selects B, so the test can then
    // switch to A.
    const char* sections[] = {
        "<ABCompare selected=\"B\"/>",
        "<ABCompare selected=\"B\"><Junk id=\"drive\" value=\"99\"/></ABCompare>",
        "<ABCompare selected=\"B\"><Settings><Values drive=\"nan\" ampGain=\"7\"/>"
        "<Preset key=\"user:../../elsewhere.xml\" kind=\"0\" factoryIndex=\"9999\"/></Settings></ABCompare>",
        "<ABCompare selected=\"B\"><Settings><Values/><Preset key=\"factory:No Such Preset\"/></Settings></ABCompare>",
    };
    for (const auto* text : sections)
    {
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr) << text;
        processor.getHistory().getManager().clearUndoHistory();
        // This temporary object works on the processor's own parameters. The processor reports the
        // new selection afterwards, so the selection lives in that shared state and not in the
        // object.
        cindral::AbCompare (processor.parameters, {}, {}).restoreSection (juce::ValueTree::fromXml (*xml));
        ASSERT_EQ (processor.selectedSnapshot(), 1) << text;

        processor.selectSnapshot (0);
        EXPECT_EQ (processor.selectedSnapshot(), 0) << text;
        // Compared exactly: a value of nan, or none at all, must leave drive where it was.
        EXPECT_EQ (processor.parameters.getParameter ("drive")->getValue(), drive) << text;
        const auto gain = processor.parameters.getParameter ("ampGain")->getValue();
        EXPECT_TRUE (gain >= 0.0f && gain <= 1.0f) << text;
        const auto current = processor.presetManager()->currentPreset();
        EXPECT_TRUE (current.key.isEmpty() || current.kind == qrl::presets::PresetKind::user ||
                     current.factoryIndex >= 0)
            << text;
        EXPECT_LT (processor.getCurrentProgram(), processor.getNumPrograms()) << text;
    }
}
} // namespace
