#include "EditorTestSupport.h"

#include "dsp/TunerNote.h"

#include <cmath>

namespace
{
using cindral::CindralEditor;

// Plays a sine into the processor's input as the host would, in 256-sample blocks.
void play (cindral::CindralProcessor& processor, double frequency, double seconds, double& phase)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto blocks = static_cast<int> (seconds * 48000.0 / 256.0);
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 256; ++i)
        {
            const auto v = 0.4f * static_cast<float> (std::sin (phase));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
            phase += juce::MathConstants<double>::twoPi * frequency / 48000.0;
        }
        processor.processBlock (buffer, midi);
    }
}

// The output peak of one more block of the sine.
float outputPeak (cindral::CindralProcessor& processor, double& phase)
{
    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < 256; ++i)
    {
        buffer.setSample (0, i, 0.4f * static_cast<float> (std::sin (phase)));
        phase += juce::MathConstants<double>::twoPi * 110.0 / 48000.0;
    }
    buffer.copyFrom (1, 0, buffer, 0, 0, 256);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return buffer.getMagnitude (0, 256);
}

// The switch puts the tuner in the gate scope's place, feeds it only while it
// is on screen, shows the note played, and mutes only when asked to.
TEST (TunerPanel, ShowsTheNotePlayedInPlaceOfTheGateScope)
{
    cindral::CindralProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    CindralEditor editor (processor);
    editor.showPanel (0);
    auto& panel = editor.getInputPanel();
    auto& tap = processor.getTunerTap();

    EXPECT_TRUE (panel.gateScope.isVisible());
    EXPECT_FALSE (panel.tunerView.isVisible());
    EXPECT_FALSE (tap.isActive());
    double phase = 0.0;
    play (processor, 110.0, 0.1, phase);
    EXPECT_EQ (tap.written(), 0u);

    editortest::click (panel.tunerSwitch, { 10.0f, 10.0f });
    EXPECT_FALSE (panel.gateScope.isVisible());
    EXPECT_TRUE (panel.tunerView.isVisible());
    EXPECT_TRUE (panel.tunerMute.isVisible());
    EXPECT_TRUE (tap.isActive());

    play (processor, 110.0, 0.4, phase);
    editor.timerCallback();
    ASSERT_TRUE (panel.tunerView.reading().hasPitch);
    EXPECT_NEAR (1200.0 * std::log2 (panel.tunerView.reading().frequency / 110.0), 0.0, 1.0);

    // The output sounds until the mute switch is on.
    EXPECT_GT (outputPeak (processor, phase), 0.0f);
    editortest::click (panel.tunerMute, { 10.0f, 10.0f });
    EXPECT_TRUE (processor.tunerMutes());
    EXPECT_EQ (outputPeak (processor, phase), 0.0f);

    // A reference of 436 Hz: the A played reads sharp.
    for (int i = 0; i < 4; ++i)
        editortest::click (panel.referenceDown, { 5.0f, 5.0f });
    EXPECT_EQ (processor.tunerReference(), 436.0);
    play (processor, 110.0, 0.05, phase);
    editor.timerCallback();
    ASSERT_TRUE (panel.tunerView.reading().hasPitch);
    EXPECT_NEAR (cindral::dsp::TunerNote::of (panel.tunerView.reading().frequency, 436.0).cents, 15.85, 1.0);

    const auto image = editortest::render (editor);
    const juce::File file (juce::String (CINDRAL_BINARY_DIR) + "/editor_tuner.png");
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    // Another panel hides the tuner: the tap stops and the mute no longer applies.
    editor.showPanel (1);
    EXPECT_FALSE (tap.isActive());
    EXPECT_GT (outputPeak (processor, phase), 0.0f);
    const auto written = tap.written();
    play (processor, 110.0, 0.05, phase);
    EXPECT_EQ (tap.written(), written);
    editor.showPanel (0);
    EXPECT_TRUE (tap.isActive());
    EXPECT_FALSE (panel.gateScope.isVisible());
}

// The reference stays in 430..450 Hz and travels with the state; a state
// without the tuner's attributes restores the defaults.
TEST (TunerPanel, ReferenceAndMuteAreSavedInTheState)
{
    cindral::CindralProcessor processor;
    juce::MemoryBlock plainState;
    processor.getStateInformation (plainState);

    processor.setTunerReference (470.0);
    EXPECT_EQ (processor.tunerReference(), 450.0);
    processor.setTunerReference (429.0);
    EXPECT_EQ (processor.tunerReference(), 430.0);
    processor.setTunerReference (432.0);
    processor.setTunerMutes (true);
    juce::MemoryBlock tuned;
    processor.getStateInformation (tuned);

    cindral::CindralProcessor restored;
    restored.setStateInformation (tuned.getData(), static_cast<int> (tuned.getSize()));
    EXPECT_EQ (restored.tunerReference(), 432.0);
    EXPECT_TRUE (restored.tunerMutes());

    restored.setStateInformation (plainState.getData(), static_cast<int> (plainState.getSize()));
    EXPECT_EQ (restored.tunerReference(), 440.0);
    EXPECT_FALSE (restored.tunerMutes());
}
} // namespace
