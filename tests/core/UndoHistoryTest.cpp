/*
 * Drives a whole processor through its parameters, presets, user responses and saved state, and
 * checks what its undo history records. Each test makes changes, then walks the history with undo
 * and redo and compares plain parameter values, preset identity or loaded files with those seen
 * before. The helpers separate changes made inside a gesture, which become steps, from bare value
 * changes, which do not. The fixture gives each test its own processor, so a history starts empty
 * and steps can be counted exactly.
 */
#include "core/CindralProcessor.h"
#include "ir/IrTestFiles.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using cindral::CindralProcessor;

// Returns the value in the parameter's own units, since getValue gives the normalised 0 to 1
// position. The id must name an existing parameter, because the pointer is used unchecked.
float plain (CindralProcessor& processor, const char* id)
{
    auto* p = processor.parameters.getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

// As a host's automation sets a parameter: no gesture.
void automate (CindralProcessor& processor, const char* id, float value)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// As a knob drag does: a press, several moves, a release.
void drag (CindralProcessor& processor, const char* id, std::initializer_list<float> values)
{
    auto* p = processor.parameters.getParameter (id);
    // The begin and end calls bracket all the moves, so the history can tell one drag from several
    // separate changes. Without them this would be the same as automate.
    p->beginChangeGesture();
    for (const auto value : values)
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    p->endChangeGesture();
}

class Undo : public ::testing::Test
{
protected:
    qrl::presets::PresetManager& presets() { return *processor.presetManager(); }
    cindral::UndoHistory& history() { return processor.getHistory(); }

    juce::File writeResponse (const juce::String& name)
    {
        juce::WavAudioFormat wav;
        const auto file = scratch.file (name);
        // EXPECT rather than ASSERT, because the fatal macros can only be used in functions
        // returning void. The response falls as exp(-i / 200), so sample 200 is at about 0.37.
        EXPECT_TRUE (cindral::testing::writeAudioFile (
            wav, file, 48000.0, 1, 2400, 24, [] (int, int i) { return std::exp (-static_cast<float> (i) / 200.0f); }));
        return file;
    }

    // Declared before the processor, so it is destroyed after it and the folder outlives the
    // object that loaded files from it.
    cindral::testing::TemporaryFolder scratch;
    CindralProcessor processor;
};

TEST_F (Undo, AGestureIsOneStepAndAutomationIsNone)
{
    const auto start = plain (processor, "drive");
    automate (processor, "drive", 12.0f);
    EXPECT_FALSE (history().canUndo());

    // Two steps come out of these three drags: drive from 12 to 40, then ampGain to 7. The
    // intermediate 20 and 30 leave no trace, which is why the second undo lands on 12, the
    // automated value, and empties the history.
    drag (processor, "drive", { 20.0f, 30.0f, 40.0f });
    drag (processor, "ampGain", { 7.0f });
    // A gesture that ends where it began is no step.
    drag (processor, "ampGain", { 2.0f, 7.0f });

    ASSERT_TRUE (history().undo());
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 40.0f);
    EXPECT_NE (plain (processor, "ampGain"), 7.0f);
    ASSERT_TRUE (history().undo());
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 12.0f);
    EXPECT_FALSE (history().canUndo());

    // Undo itself is not recorded as a new step; redo goes forward again.
    ASSERT_TRUE (history().redo());
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 40.0f);
    ASSERT_TRUE (history().redo());
    EXPECT_FLOAT_EQ (plain (processor, "ampGain"), 7.0f);
    EXPECT_FALSE (history().canRedo());
    EXPECT_NE (start, 40.0f);
}

TEST_F (Undo, KeepsTheLatestHundredSteps)
{
    // Step i sets drive to i / 2, so 105 steps end at 52.5. With the oldest five dropped, undoing
    // the remaining hundred stops at 5 x 0.5 = 2.5 instead of the starting value.
    for (int i = 1; i <= 105; ++i)
        drag (processor, "drive", { static_cast<float> (i) * 0.5f });
    int undone = 0;
    while (history().undo())
        ++undone;
    EXPECT_EQ (undone, cindral::UndoHistory::maxSteps);
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 2.5f); // the value after step 5
}

TEST_F (Undo, APresetLoadIsOneStepWithItsIdentity)
{
    ASSERT_TRUE (presets().loadFactory (1).succeeded());
    const auto firstName = presets().currentName();
    // Leaves the first preset modified before the second load, so undoing that load has to bring
    // back the modified flag as well as the name and the values.
    drag (processor, "bass", { 9.0f });
    ASSERT_TRUE (presets().isModified());
    const auto gainBefore = plain (processor, "ampGain");

    ASSERT_TRUE (presets().loadFactory (4).succeeded());
    const auto loadedName = presets().currentName();
    const auto loadedGain = plain (processor, "ampGain");
    ASSERT_NE (loadedName, firstName);
    EXPECT_FALSE (presets().isModified());

    ASSERT_TRUE (history().undo());
    EXPECT_EQ (presets().currentName(), firstName);
    EXPECT_TRUE (presets().isModified());
    EXPECT_FLOAT_EQ (plain (processor, "bass"), 9.0f);
    EXPECT_FLOAT_EQ (plain (processor, "ampGain"), gainBefore);
    EXPECT_EQ (processor.getCurrentProgram(), 1);

    ASSERT_TRUE (history().redo());
    EXPECT_EQ (presets().currentName(), loadedName);
    EXPECT_FALSE (presets().isModified());
    EXPECT_FLOAT_EQ (plain (processor, "ampGain"), loadedGain);
    EXPECT_EQ (processor.getCurrentProgram(), 4);

    // The load was one step: one more undo takes back the knob, not part of the load.
    ASSERT_TRUE (history().undo());
    ASSERT_TRUE (history().undo());
    EXPECT_NE (plain (processor, "bass"), 9.0f);
    EXPECT_EQ (presets().currentName(), firstName);
    EXPECT_FALSE (presets().isModified());
}

TEST_F (Undo, AUserIrLoadIsOneStep)
{
    const auto first = writeResponse ("first.wav");
    const auto second = writeResponse ("second.wav");
    juce::String error;
    ASSERT_TRUE (processor.loadUserIr (1, first, error)) << error;
    ASSERT_TRUE (processor.loadUserIr (1, second, error)) << error;
    // A failed load must add no step: the undo below has to go straight from the second response
    // to the first.
    EXPECT_FALSE (processor.loadUserIr (1, scratch.file ("absent.wav"), error));

    auto& library = processor.getLibrary();
    ASSERT_TRUE (history().undo());
    EXPECT_EQ (library.userPath (1), first.getFullPathName());
    // irB reads 18 while a user response is loaded in slot 1 and 11 before that. The selection
    // therefore has to travel in the same step as the file.
    EXPECT_FLOAT_EQ (plain (processor, "irB"), 18.0f);
    ASSERT_TRUE (history().undo());
    EXPECT_FALSE (library.hasUserIr (1));
    EXPECT_FLOAT_EQ (plain (processor, "irB"), 11.0f);
    EXPECT_FALSE (history().canUndo());

    ASSERT_TRUE (history().redo());
    EXPECT_TRUE (library.hasUserIr (1));
    EXPECT_EQ (library.userName (1), "first");
    EXPECT_FLOAT_EQ (plain (processor, "irB"), 18.0f);
}

TEST_F (Undo, StateRestoresAndHostProgramChangesAreNotRecorded)
{
    CindralProcessor other;
    automate (other, "drive", 33.0f);
    juce::MemoryBlock block;
    other.getStateInformation (block);

    // The state comes from another processor, so drive really changes here. Neither this nor the
    // program change after it may leave anything to undo.
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 33.0f);
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_FALSE (history().canUndo());
}
} // namespace
