/*
 * Sends MIDI through the processor and checks program changes, controller learning and the saving
 * of bindings. Messages take two steps: processBlock receives them with the audio, and handleMidi
 * then applies them in the message thread's turn. A test that leaves out the second call sees no
 * program change. The fixture holds one prepared processor per test, and its helpers run both
 * steps, while tests that need to look between the steps, or that use a second processor, call
 * them directly.
 */
#include "core/CindralProcessor.h"
#include "core/MidiLearn.h"
#include "core/StateChunk.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using cindral::CindralProcessor;
using cindral::MidiLearn;

class MidiControl : public ::testing::Test
{
protected:
    void SetUp() override { processor.prepareToPlay (48000.0, 256); }

    // One block carrying the messages, then the message thread's turn.
    void send (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        // Each message gets the next sample position, which keeps the messages in the order they
        // were listed.
        int position = 0;
        for (const auto& message : messages)
            midi.addEvent (message, position++);
        processor.processBlock (buffer, midi);
        processor.handleMidi();
    }

    void controller (int channel, int number, int value)
    {
        send ({ juce::MidiMessage::controllerEvent (channel, number, value) });
    }

    // Gives the value in the parameter's own units, whereas getValue alone is normalised to 0 to
    // 1.
    float plain (const char* id)
    {
        auto* parameter = processor.parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    MidiLearn& learn() { return processor.getMidiLearn(); }

    CindralProcessor processor;
};

TEST_F (MidiControl, TheProcessorTakesMidiInput) { EXPECT_TRUE (processor.acceptsMidi()); }

// A program change loads that factory preset as the host's program change
// does (not an undo step); bank select and numbers past the presets change nothing.
TEST_F (MidiControl, ProgramChangeLoadsTheFactoryPreset)
{
    // With 121 programs the valid numbers are 0 to 120, so 120 below is the last that loads, and
    // 121 and 127 must be ignored.
    ASSERT_EQ (processor.getNumPrograms(), 121);
    send ({ juce::MidiMessage::programChange (1, 7) });
    EXPECT_EQ (processor.getCurrentProgram(), 7);
    EXPECT_EQ (processor.presetManager()->currentName(), processor.getProgramName (7));
    EXPECT_FALSE (processor.getHistory().canUndo());

    // Controllers 0 and 32 are the two halves of bank select. Program 120 still loads as itself,
    // so the bank adds no offset, and channel 3 works as channel 1 did.
    send ({ juce::MidiMessage::controllerEvent (3, 0, 1), juce::MidiMessage::controllerEvent (3, 32, 5),
            juce::MidiMessage::programChange (3, 120) });
    EXPECT_EQ (processor.getCurrentProgram(), 120);

    send ({ juce::MidiMessage::programChange (1, 121) });
    send ({ juce::MidiMessage::programChange (1, 127) });
    EXPECT_EQ (processor.getCurrentProgram(), 120);
}

// The audio thread only posts the request: nothing loads before the message thread runs.
TEST_F (MidiControl, ProgramChangeWaitsForTheMessageThread)
{
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 12), 0);
    processor.processBlock (buffer, midi);
    // The block has been processed, yet the program is still the initial 0; only handleMidi makes
    // the switch.
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.handleMidi();
    EXPECT_EQ (processor.getCurrentProgram(), 12);
}

// Learn binds the next controller and channel; the controller then moves the
// parameter over its whole range; another channel or controller does nothing;
// forgetting unbinds it.
TEST_F (MidiControl, LearnMoveAndForget)
{
    learn().startLearning ("drive");
    EXPECT_EQ (learn().learningParameter(), "drive");
    const auto before = plain ("drive");
    // The first controller to arrive completes the learning. Its value of 100 is used up by that
    // and must not reach the parameter.
    controller (2, 7, 100);
    EXPECT_EQ (learn().learningParameter(), "");
    const auto binding = learn().bindingFor ("drive");
    ASSERT_TRUE (binding.has_value());
    EXPECT_EQ (binding->channel, 2);
    EXPECT_EQ (binding->controller, 7);
    EXPECT_EQ (plain ("drive"), before) << "the learning message itself moves nothing";

    auto* drive = processor.parameters.getParameter ("drive");
    controller (2, 7, 0);
    EXPECT_EQ (drive->getValue(), 0.0f);
    controller (2, 7, 127);
    EXPECT_EQ (drive->getValue(), 1.0f);
    controller (2, 7, 64);
    // Drive moves in steps of 0.1 % of its range.
    const auto middle = 64.0f / 127.0f;
    // 64 / 127 is about 0.5039, which the 0.1 % steps turn into 0.504, so the tolerance has to
    // allow for the snapping.
    EXPECT_NEAR (drive->getValue(), middle, 1e-3f);
    // A value of 0 would pull the parameter to its minimum if either message matched. The first
    // differs only in channel, the second only in controller number.
    controller (1, 7, 0);
    controller (2, 8, 0);
    EXPECT_NEAR (drive->getValue(), middle, 1e-3f);
    EXPECT_FALSE (processor.getHistory().canUndo()) << "controller moves are automation, not undo steps";

    learn().forget ("drive");
    EXPECT_FALSE (learn().bindingFor ("drive").has_value());
    controller (2, 7, 0);
    EXPECT_NEAR (drive->getValue(), middle, 1e-3f);
}

// Bank select is never learned; one controller moves one parameter and a
// parameter follows one controller.
TEST_F (MidiControl, BindingsAreOneToOne)
{
    learn().startLearning ("drive");
    // Both bank select controllers pass by and learning stays armed; controller 20 is the first
    // that can be bound.
    controller (1, 0, 10);
    controller (1, 32, 10);
    EXPECT_EQ (learn().learningParameter(), "drive");
    controller (1, 20, 10);
    learn().startLearning ("tone");
    // Binding controller 20 to a second parameter takes it away from the first, so the newest
    // binding wins.
    controller (1, 20, 10);
    EXPECT_FALSE (learn().bindingFor ("drive").has_value());
    ASSERT_TRUE (learn().bindingFor ("tone").has_value());
    learn().startLearning ("tone");
    // Learning again replaces a parameter's controller: 21 takes the place of 20 and does not join
    // it.
    controller (1, 21, 10);
    EXPECT_EQ (learn().bindingFor ("tone")->controller, 21);
}

// Switches turn on from 64; a choice of n divides 0..127 into n equal steps.
TEST (MidiLearnMapping, SwitchesAndChoices)
{
    const juce::AudioParameterBool toggle ({ "t", 1 }, "T", false);
    const juce::AudioParameterChoice choice ({ "c", 1 }, "C", { "a", "b", "c", "d", "e" }, 0);
    const juce::AudioParameterFloat knob ({ "k", 1 }, "K", 20.0f, 200.0f, 50.0f);
    // Holds a reference, so the parameters above have to outlive the table.
    struct Case
    {
        const juce::RangedAudioParameter& parameter;
        int value;
        float expected; // in the parameter's own units
    };
    // The five choices fit value * 5 / 128 rounded down: 25 gives 0.98 and stays at 0, while 26
    // gives 1.02 and moves to 1. The same edge lies between 76 and 77 and between 102 and 103. The
    // last two knob cases lie outside 0 to 127 and must be held at the ends of the range.
    const Case cases[] = {
        { toggle, 0, 0.0f },  { toggle, 63, 0.0f },  { toggle, 64, 1.0f },  { toggle, 127, 1.0f },
        { choice, 0, 0.0f },  { choice, 25, 0.0f },  { choice, 26, 1.0f },  { choice, 76, 2.0f },
        { choice, 77, 3.0f }, { choice, 102, 3.0f }, { choice, 103, 4.0f }, { choice, 127, 4.0f },
        { knob, 0, 20.0f },   { knob, 127, 200.0f }, { knob, -5, 20.0f },   { knob, 300, 200.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (c.parameter.convertFrom0to1 (MidiLearn::normalisedValue (c.parameter, c.value)), c.expected, 1e-4f)
            << c.parameter.getParameterID() << " " << c.value;
}

// The bindings travel with the state; a state without them restores with none;
// entries that cannot be right are dropped.
TEST_F (MidiControl, BindingsAreSavedAndRestored)
{
    // Two bindings on different channels, one of them 16, the highest MIDI channel, so that the
    // channel is seen to survive the trip as well as the number.
    learn().startLearning ("drive");
    controller (2, 7, 1);
    learn().startLearning ("gateOn");
    controller (16, 64, 1);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    CindralProcessor restored;
    restored.prepareToPlay (48000.0, 256);
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    auto& restoredLearn = restored.getMidiLearn();
    ASSERT_TRUE (restoredLearn.bindingFor ("drive").has_value());
    EXPECT_EQ (restoredLearn.bindingFor ("drive")->channel, 2);
    ASSERT_TRUE (restoredLearn.bindingFor ("gateOn").has_value());
    EXPECT_EQ (restoredLearn.bindingFor ("gateOn")->controller, 64);

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    // A listed binding is not enough: the controller must also move the parameter in the restored
    // processor, here to on with 127.
    midi.addEvent (juce::MidiMessage::controllerEvent (16, 64, 127), 0);
    restored.processBlock (buffer, midi);
    restored.handleMidi();
    EXPECT_EQ (restored.parameters.getParameter ("gateOn")->getValue(), 1.0f);

    // The restored processor still holds two bindings at this point, so loading a state without
    // them has to remove them rather than merge.
    CindralProcessor fresh;
    juce::MemoryBlock withoutSection;
    fresh.getStateInformation (withoutSection);
    restored.setStateInformation (withoutSection.getData(), static_cast<int> (withoutSection.getSize()));
    EXPECT_FALSE (restoredLearn.bindingFor ("drive").has_value());
    EXPECT_FALSE (restoredLearn.bindingFor ("gateOn").has_value());

    // A hand-written section: only the first two entries can be right.
    auto tree = processor.parameters.copyState();
    // A juce::ValueTree is a handle to shared data, so edits made through section change tree
    // itself. The section exists because this processor has learned bindings above.
    auto section = tree.getChildWithName ("MidiLearn");
    ASSERT_TRUE (section.isValid());
    section.removeAllChildren (nullptr);
    // After the two valid rows come an unknown parameter, channels 0 and 17 outside 1 to 16,
    // controller 0, which is bank select, 128 past the limit of 127, and 1e2, which is not plain
    // digits. The last two rows are well formed but clash with the first: one reuses its channel
    // and controller, the other its parameter.
    const char* entries[][3] = { { "tone", "1", "10" }, { "bass", "3", "127" }, { "nothing", "1", "11" },
                                 { "mid", "0", "12" },  { "mid", "17", "12" },  { "mid", "1", "0" },
                                 { "mid", "1", "128" }, { "mid", "1", "1e2" },  { "treble", "1", "10" },
                                 { "tone", "2", "13" } };
    for (const auto& entry : entries)
    {
        juce::ValueTree binding ("Binding");
        binding.setProperty ("parameter", entry[0], nullptr);
        binding.setProperty ("channel", entry[1], nullptr);
        binding.setProperty ("controller", entry[2], nullptr);
        section.appendChild (binding, nullptr);
    }
    juce::MemoryBlock edited;
    // Packs the edited tree into the same kind of block that getStateInformation delivers, so it
    // goes through the normal restore.
    qrl::state::writeChunk (tree, edited);
    restored.setStateInformation (edited.getData(), static_cast<int> (edited.getSize()));
    // Among clashing entries the earlier one stays: tone keeps controller 10 instead of taking 13,
    // and treble gets nothing. This is the opposite of learning, where the newest wins.
    ASSERT_TRUE (restoredLearn.bindingFor ("tone").has_value());
    EXPECT_EQ (restoredLearn.bindingFor ("tone")->controller, 10);
    ASSERT_TRUE (restoredLearn.bindingFor ("bass").has_value());
    EXPECT_EQ (restoredLearn.bindingFor ("bass")->channel, 3);
    EXPECT_FALSE (restoredLearn.bindingFor ("mid").has_value());
    EXPECT_FALSE (restoredLearn.bindingFor ("treble").has_value());
}
} // namespace
