/*
 * Checks that a loaded capture takes the place of the amp model in the processor's signal path,
 * and that it is saved, restored and undone along with the other settings. The tests of the signal
 * path feed the same input to two processors, one with the capture and one set up to match it, and
 * compare the outputs once switching has settled. With the identity capture, the matching chain is
 * the one with its amp off. The other tests follow the capture's name, path, switch and entry in
 * the parameter state.
 */
#include "core/CindralProcessor.h"
#include "dsp/DspMath.h"
#include "dsp/capture/RateBridge.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
using cindral::CindralProcessor;

// The files are read from the source tree, so a test that deletes its capture has to work on a
// copy.
juce::File captureFixture (const char* name)
{
    return juce::File (CINDRAL_SOURCE_DIR).getChildFile ("tests/capture/fixtures").getChildFile (name);
}

void set (CindralProcessor& processor, const char* id, float plainValue)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

// Stereo noise through the processor in 256-sample blocks; both channels, one after the other.
std::vector<float> play (CindralProcessor& processor, int blocks)
{
    // The fixed seed gives each call the same noise, which is what makes the outputs of two calls
    // comparable.
    juce::Random random (11);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f));
        processor.processBlock (buffer, midi);
        // Each block adds 256 samples of one channel and then 256 of the other, 512 values in all.
        // The skips in the tests count in this unit: 256 * 2 * 8 is 8 blocks.
        for (int c = 0; c < 2; ++c)
            out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + 256);
    }
    return out;
}

class CaptureWiring : public ::testing::Test
{
protected:
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder = cindraltest::makeTempFolder ("cindral-capture-wiring");
};

// An identity capture in place of the amp model sounds like the amp switched off;
// loaded but switched off, it changes nothing.
TEST_F (CaptureWiring, ReplacesTheAmpModelOnlyWhenSwitchedOn)
{
    CindralProcessor withCapture, ampOff, plainChain;
    juce::String error;
    ASSERT_TRUE (withCapture.loadCapture (captureFixture ("identity_linear_10.nam"), error)) << error;
    // Loading has switched the capture on by itself.
    EXPECT_EQ (withCapture.parameters.getParameter ("captureOn")->getValue(), 1.0f);
    set (ampOff, "ampOn", 0.0f);
    for (auto* p : { &withCapture, &ampOff, &plainChain })
    {
        set (*p, "cabOn", 0.0f); // the cabinet's builder timing is not what this compares
        p->prepareToPlay (48000.0, 256);
    }
    // The comparison starts 8 blocks in, at 2048 frames or about 43 ms, well past the 15 ms ramps,
    // which last 720 samples at 48 kHz.
    const auto captured = play (withCapture, 40);
    const auto reference = play (ampOff, 40);
    // After the 15 ms switch ramps, the two chains agree sample for sample.
    for (size_t i = 256 * 2 * 8; i < captured.size(); ++i)
        ASSERT_NEAR (captured[i], reference[i], 1e-5f) << i;

    set (withCapture, "captureOn", 0.0f);
    // Both are prepared again to start from the same point, since withCapture has already played
    // 40 blocks and plainChain none.
    withCapture.prepareToPlay (48000.0, 256);
    plainChain.prepareToPlay (48000.0, 256);
    const auto off = play (withCapture, 10);
    const auto plainOut = play (plainChain, 10);
    for (size_t i = 256 * 2 * 4; i < off.size(); ++i)
        ASSERT_NEAR (off[i], plainOut[i], 1e-6f) << i;
}

TEST_F (CaptureWiring, TravelsInTheStateAndIsRestoredWithoutItsFile)
{
    const auto copy = folder.getChildFile ("my amp.nam");
    ASSERT_TRUE (captureFixture ("wavenet.nam").copyFileTo (copy));
    juce::MemoryBlock state;
    std::vector<float> sourceOut;
    {
        // The scope ends the source's life before the restore. With the file deleted too, the
        // saved bytes are all that the new processor can draw on.
        CindralProcessor source;
        juce::String error;
        ASSERT_TRUE (source.loadCapture (copy, error)) << error;
        source.getStateInformation (state);
        source.prepareToPlay (48000.0, 256);
        sourceOut = play (source, 12);
    }
    ASSERT_TRUE (copy.deleteFile());

    CindralProcessor restored;
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_TRUE (restored.getCapture().isLoaded());
    // The name comes from the capture's contents, not from the file name "my amp.nam". The path is
    // kept although the file is gone.
    EXPECT_EQ (restored.getCapture().displayName(), "Test Model");
    EXPECT_EQ (restored.getCapture().path(), copy.getFullPathName());
    restored.prepareToPlay (48000.0, 256);
    // Exact equality can be asked because both runs get the same 12 blocks of noise; a capture
    // that lost precision on its way through the state would show here.
    EXPECT_EQ (play (restored, 12), sourceOut);
}

TEST_F (CaptureWiring, StatesWithoutACaptureAreWrittenAndReadAsBefore)
{
    CindralProcessor processor;
    juce::MemoryBlock plainState;
    processor.getStateInformation (plainState);
    EXPECT_FALSE (juce::String::fromUTF8 (static_cast<const char*> (plainState.getData()),
                                          static_cast<int> (plainState.getSize()))
                      .contains ("<Capture"));

    juce::String error;
    ASSERT_TRUE (processor.loadCapture (captureFixture ("lstm.nam"), error)) << error;
    // The state has no capture entry, and that must clear the loaded capture instead of leaving it
    // in place.
    processor.setStateInformation (plainState.getData(), static_cast<int> (plainState.getSize()));
    EXPECT_FALSE (processor.getCapture().isLoaded());
    EXPECT_FALSE (processor.parameters.state.getChildWithName ("Capture").isValid());
}

TEST_F (CaptureWiring, AFailedLoadKeepsWhatPlays)
{
    CindralProcessor processor;
    juce::String error;
    ASSERT_TRUE (processor.loadCapture (captureFixture ("lstm.nam"), error)) << error;
    // The refused file must not unload the capture that was there before, as the name check below
    // shows.
    EXPECT_FALSE (processor.loadCapture (captureFixture ("wavenet_condition_dsp.nam"), error));
    EXPECT_EQ (error, "This capture uses a newer format (0.6.0) that is not supported yet.");
    EXPECT_EQ (processor.getCapture().displayName(), "Test LSTM");
}
} // namespace

namespace
{
// At a host rate other than the capture's, the capture plays through a rate
// conversion whose delay the processor reports; the dry and bypass paths wait for it.
TEST_F (CaptureWiring, AtAnotherRateTheConversionDelayIsReportedAndLinedUp)
{
    CindralProcessor withCapture, ampOff;
    juce::String error;
    ASSERT_TRUE (withCapture.loadCapture (captureFixture ("identity_linear_10.nam"), error)) << error;
    set (ampOff, "ampOn", 0.0f);
    for (auto* p : { &withCapture, &ampOff })
    {
        set (*p, "cabOn", 0.0f);
        set (*p, "eqOn", 0.0f);
        p->prepareToPlay (44100.0, 256);
    }
    const int added = cindral::dsp::capture::RateBridge::latencyFor (44100.0, 48000.0);
    // With a delay of zero, the shifted comparisons below would prove nothing about alignment.
    ASSERT_GT (added, 0);
    EXPECT_EQ (withCapture.getLatencySamples(), ampOff.getLatencySamples() + added);

    // A low tone, so that the conversion's band limit does not enter.
    juce::AudioBuffer<float> a (2, 256), b (2, 256);
    juce::MidiBuffer midi;
    std::vector<float> captured, reference;
    for (int block = 0; block < 60; ++block)
    {
        for (int i = 0; i < 256; ++i)
        {
            const auto v =
                static_cast<float> (0.3 * std::sin (cindral::dsp::twoPi * 220.0 * (block * 256 + i) / 44100.0));
            for (auto* buffer : { &a, &b })
                for (int c = 0; c < 2; ++c)
                    buffer->setSample (c, i, v);
        }
        withCapture.processBlock (a, midi);
        ampOff.processBlock (b, midi);
        // Both channels carry the same signal, so recording channel 0 is enough.
        captured.insert (captured.end(), a.getReadPointer (0), a.getReadPointer (0) + 256);
        reference.insert (reference.end(), b.getReadPointer (0), b.getReadPointer (0) + 256);
    }
    // Starting at sample 7680 skips the settling and keeps i - added from going below zero, where
    // size_t would wrap around. If added were 40, captured sample 7680 would be held against
    // reference sample 7640. The tolerance is wider than at 48 kHz because the rate conversion is
    // not exact.
    for (size_t i = 256 * 30; i < captured.size(); ++i)
        ASSERT_NEAR (captured[i], reference[i - static_cast<size_t> (added)], 2e-3f) << i;

    // Bypassed, the dry signal waits for the same delay.
    set (withCapture, "bypass", 1.0f);
    set (ampOff, "bypass", 1.0f);
    std::vector<float> dryCaptured, dryReference;
    for (int block = 0; block < 20; ++block)
    {
        // A ramp from -0.5 to about 0.49 that repeats after 97 samples, so a misalignment of fewer
        // than 97 samples shows as a mismatch. The dry signal is delayed but not converted, hence
        // the much stricter comparison.
        for (int i = 0; i < 256; ++i)
            for (auto* buffer : { &a, &b })
                for (int c = 0; c < 2; ++c)
                    buffer->setSample (c, i, static_cast<float> ((block * 256 + i) % 97) / 97.0f - 0.5f);
        withCapture.processBlock (a, midi);
        ampOff.processBlock (b, midi);
        dryCaptured.insert (dryCaptured.end(), a.getReadPointer (0), a.getReadPointer (0) + 256);
        dryReference.insert (dryReference.end(), b.getReadPointer (0), b.getReadPointer (0) + 256);
    }
    for (size_t i = 256 * 10; i < dryCaptured.size(); ++i)
        ASSERT_FLOAT_EQ (dryCaptured[i], dryReference[i - static_cast<size_t> (added)]) << i;
}
} // namespace

namespace
{
TEST_F (CaptureWiring, LoadingIsOneUndoStep)
{
    CindralProcessor processor;
    juce::String error;
    ASSERT_TRUE (processor.loadCapture (captureFixture ("lstm.nam"), error)) << error;
    ASSERT_TRUE (processor.loadCapture (captureFixture ("wavenet.nam"), error)) << error;
    EXPECT_EQ (processor.getCapture().displayName(), "Test Model");

    // Each undo takes back one whole load. The first returns to the earlier capture; the second
    // must clear the capture, its switch and its state entry together.
    processor.getHistory().undo();
    EXPECT_EQ (processor.getCapture().displayName(), "Test LSTM");
    processor.getHistory().undo();
    EXPECT_FALSE (processor.getCapture().isLoaded());
    EXPECT_EQ (processor.parameters.getParameter ("captureOn")->getValue(), 0.0f);
    EXPECT_FALSE (processor.parameters.state.getChildWithName ("Capture").isValid());

    processor.getHistory().redo();
    EXPECT_EQ (processor.getCapture().displayName(), "Test LSTM");
    EXPECT_EQ (processor.parameters.getParameter ("captureOn")->getValue(), 1.0f);
}
} // namespace
