/*
 * Checks the text rows the status view builds from the processor's parameters, its library and a
 * few latency figures. Most tests open an editor, change parameters with setPlain, call refresh()
 * and look the rows up by label; one hands its figures straight to buildRows and needs no editor.
 * Lookups come after a refresh(), whose return value tells whether the rows changed.
 */
#include "EditorTestSupport.h"

#include "editor/StatusView.h"

#include <limits>

namespace
{
using StatusView = cindral::CindralEditor::StatusView;
using editortest::EditorFixture;
using editortest::setPlain;

class Status : public EditorFixture
{
protected:
    // A missing label gives "(absent)" and not an empty string, so a test can assert that a row is
    // not there and a failed comparison reads clearly.
    juce::String row (const juce::String& label)
    {
        for (const auto& [name, value] : window->getStatusView().getRows())
            if (name == label)
                return value;
        return "(absent)";
    }
};

TEST_F (Status, RowsDescribeTheDefaultState)
{
    auto& editor = open();
    editor.getStatusView().refresh();
    juce::StringArray labels;
    for (const auto& entry : editor.getStatusView().getRows())
        labels.add (entry.first);
    EXPECT_EQ (labels.joinIntoString (","), "Input,Drive,Amp,IR,EQ,Latency,State");

    EXPECT_EQ (row ("Input"), "0.0 dB  /  HPF 70 Hz  /  gate off");
    EXPECT_EQ (row ("Drive"), "Tube  35 %  /  2x oversampling");
    EXPECT_EQ (row ("Amp"), "Glass  gain 35 %  /  master 50 %");
    EXPECT_EQ (row ("IR"), "2x12 Vintage  /  Glass Cathedral  /  morph 0 %");
    EXPECT_EQ (row ("EQ"), "on");
    EXPECT_EQ (row ("State"), "processing");

    const auto latency = processor.getLatencySamples();
    // The expected text is worked out from the latency the processor reports, so only the format
    // and the 48 kHz rate are fixed here.
    EXPECT_EQ (row ("Latency"), juce::String (latency) + " samples  (" + juce::String (latency * 1000.0 / 48000.0, 2) +
                                    " ms, constant)");
}

TEST_F (Status, SwitchedOffStagesReadBypassed)
{
    auto& editor = open();
    setPlain (processor, "gateOn", 1.0f);
    setPlain (processor, "gateThresh", -40.0f);
    setPlain (processor, "driveOn", 0.0f);
    setPlain (processor, "ampOn", 0.0f);
    setPlain (processor, "irBOn", 0.0f);
    setPlain (processor, "eqOn", 0.0f);
    setPlain (processor, "bypass", 1.0f);
    editor.getStatusView().refresh();
    EXPECT_EQ (row ("Input"), "0.0 dB  /  HPF 70 Hz  /  gate -40.0 dB");
    EXPECT_EQ (row ("Drive"), "bypassed");
    EXPECT_EQ (row ("Amp"), "bypassed");
    EXPECT_EQ (row ("IR"), "2x12 Vintage  /  Glass Cathedral (off)  /  morph 0 %");
    EXPECT_EQ (row ("EQ"), "bypassed");
    EXPECT_EQ (row ("State"), "BYPASSED");
    // Switching off irBOn only marked the second name "(off)"; cabOn takes out the whole stage, so
    // the row shrinks to one word.
    setPlain (processor, "cabOn", 0.0f);
    editor.getStatusView().refresh();
    EXPECT_EQ (row ("IR"), "bypassed");
}

TEST (StatusRows, LatencyUsesTheRunningRateAndSafetyAppearsWithMutedBlocks)
{
    cindral::CindralProcessor processor;
    const auto rows = StatusView::buildRows (processor.parameters, processor.getLibrary(), { 150, 96000.0, 0 });
    EXPECT_EQ (rows.size(), 7u);
    // 150 * 1000 / 96000 = 1.5625 ms, shown as 1.56. A fixed 48 kHz would give about 3.1 ms.
    EXPECT_EQ (rows[5].second, "150 samples  (1.56 ms, constant)");

    const auto withSafety = StatusView::buildRows (processor.parameters, processor.getLibrary(), { 150, 96000.0, 3 });
    ASSERT_EQ (withSafety.size(), 8u);
    EXPECT_EQ (withSafety.back(), StatusView::Row ("Safety", "3 invalid block(s) muted"));
}

TEST_F (Status, AMutedBlockAddsTheSafetyRowAndRepaintsOnce)
{
    processor.prepareToPlay (48000.0, 64);
    auto& view = open().getStatusView();
    // This refresh takes in the current state, so the next one has nothing to report.
    view.refresh();
    EXPECT_FALSE (view.refresh()); // nothing changed: no repaint
    EXPECT_EQ (row ("Safety"), "(absent)");

    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    block.clear();
    // One NaN in one channel is enough for the engine to count the block as invalid.
    block.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    processor.processBlock (block, midi);
    ASSERT_EQ (processor.getEngine().invalidBlockCount(), 1);

    EXPECT_TRUE (view.refresh());
    EXPECT_EQ (row ("Safety"), "1 invalid block(s) muted");
    EXPECT_FALSE (view.refresh());
}
} // namespace
