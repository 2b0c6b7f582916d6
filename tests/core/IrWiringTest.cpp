/*
 * Checks that the choice parameters, the two slots of the response library and the saved state
 * agree after a prepare, a load, a failed load and a restore. The fixture makes a temporary folder
 * before each test and deletes it afterwards, and writeResponse puts WAV files there for the
 * processor to load. Slot 0 belongs to irA and slot 1 to irB, and a user response shows as choice
 * 18 in its parameter.
 */
#include "core/CindralProcessor.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using cindral::CindralProcessor;

float plain (CindralProcessor& processor, const char* id)
{
    auto* p = processor.parameters.getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

// A short decaying-noise response written by JUCE's own WAV writer.
juce::File writeResponse (const juce::File& file, double rate, int samples)
{
    // The fixed seed gives the same noise on every run. The decay constant is a sixth of the
    // length, so 4410 samples use 735 and end near e^-6, about 0.0025 of the start.
    juce::AudioBuffer<float> audio (1, samples);
    juce::Random random (7);
    for (int i = 0; i < samples; ++i)
        audio.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-float (i) / float (samples / 6)));

    // FileOutputStream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the stream, and its destruction on return completes the file before
    // the caller can load it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 24, {}, 0));
    EXPECT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, samples);
    return file;
}

struct CountingListener : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { starting ? ++begins : ++ends; }
    int changes = 0, begins = 0, ends = 0;
};

class IrWiring : public ::testing::Test
{
protected:
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder = cindraltest::makeTempFolder ("cindral-ir-wiring");
};

TEST_F (IrWiring, PrepareWaitsForTheResponsesAndTheTailFollowsThem)
{
    CindralProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    const auto a = processor.getLibrary().display (0);
    const auto b = processor.getLibrary().display (1);
    // Nothing waits between prepareToPlay and these reads, so the default responses, 1 and 11,
    // must be in place when it returns.
    EXPECT_EQ (a->irIndex, 1);
    EXPECT_EQ (a->status, 1);
    EXPECT_EQ (b->irIndex, 11);
    EXPECT_GT (processor.getTailLengthSeconds(), 0.0);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), std::max (a->lengthSeconds, b->lengthSeconds));
}

TEST_F (IrWiring, LoadingIntoSlotBSelectsUserFileThereAsOneGesture)
{
    CindralProcessor processor;
    const auto file = writeResponse (folder.getChildFile ("room.wav"), 44100.0, 4410);
    CountingListener listener;
    processor.parameters.getParameter ("irB")->addListener (&listener);

    juce::String error;
    ASSERT_TRUE (processor.loadUserIr (1, file, error)) << error;
    EXPECT_EQ (plain (processor, "irB"), 18.0f);
    EXPECT_EQ (plain (processor, "irA"), 1.0f);
    // One begin and one end make the load a single gesture for the host; the number of value
    // changes inside it is left open.
    EXPECT_EQ (listener.begins, 1);
    EXPECT_EQ (listener.ends, 1);
    EXPECT_GE (listener.changes, 1);
    EXPECT_TRUE (processor.parameters.state.getChildWithName ("UserIRs").isValid());
    // The listener is a local declared after the processor, so it is destroyed first and must be
    // detached before that.
    processor.parameters.getParameter ("irB")->removeListener (&listener);
}

TEST_F (IrWiring, FailedLoadChangesNothingAndReturnsTheMessage)
{
    CindralProcessor processor;
    // Comparing the whole tree as XML also catches a stray child node, not just a moved parameter.
    const auto before = processor.parameters.copyState().toXmlString();
    juce::String error;
    EXPECT_FALSE (processor.loadUserIr (0, folder.getChildFile ("missing.wav"), error));
    EXPECT_EQ (error, "File not found");
    EXPECT_EQ (processor.parameters.copyState().toXmlString(), before);
    EXPECT_EQ (plain (processor, "irA"), 1.0f);
}

TEST_F (IrWiring, UserIrTravelsInTheStateAndIsRestoredEvenWithoutItsFile)
{
    // The block outlives the source processor and its file, so the restored audio can only come
    // from the saved state.
    juce::MemoryBlock state;
    {
        CindralProcessor source;
        const auto file = writeResponse (folder.getChildFile ("cab.wav"), 48000.0, 2400);
        juce::String error;
        ASSERT_TRUE (source.loadUserIr (0, file, error)) << error;
        source.getStateInformation (state);
        file.deleteFile();
    }

    CindralProcessor restored;
    restored.setStateInformation (state.getData(), int (state.getSize()));
    EXPECT_TRUE (restored.getLibrary().hasUserIr (0));
    EXPECT_EQ (restored.getLibrary().userName (0), "cab");
    EXPECT_EQ (plain (restored, "irA"), 18.0f);

    // A damaged chunk leaves the parameters alone but the user IRs are still
    // read back from the live tree.
    const char junk[] = "not a state";
    restored.setStateInformation (junk, int (sizeof (junk)));
    EXPECT_TRUE (restored.getLibrary().hasUserIr (0));

    restored.prepareToPlay (48000.0, 128);
    // A slot playing a user response reports status 2, where the factory response in the first
    // test reports 1.
    EXPECT_EQ (restored.getLibrary().display (0)->status, 2);
}
} // namespace
