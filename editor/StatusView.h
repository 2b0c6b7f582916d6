#pragma once

#include "editor/CindralEditor.h"

#include <utility>
#include <vector>

namespace cindral
{
// The OUTPUT panel's table of plain-language status lines. The editor's timer
// calls refresh; it repaints only when a line changed. Message thread.
class CindralEditor::StatusView : public juce::Component
{
public:
    using Row = std::pair<juce::String, juce::String>; // label, value
    using Rows = std::vector<Row>;

    // What the processor reports besides its parameters.
    struct ProcessorFacts
    {
        int latencySamples = 0;
        double sampleRate = 0.0; // 0 when not yet known
        int invalidBlocks = 0;
    };

    explicit StatusView (CindralProcessor& processor);

    // Rebuilds the rows; repaints and returns true only when they changed.
    bool refresh();
    const Rows& getRows() const noexcept { return rows; }

    static Rows buildRows (juce::AudioProcessorValueTreeState& state, const IrLibrary& library,
                           const ProcessorFacts& facts);

    void paint (juce::Graphics& g) override;

private:
    CindralProcessor& processor;
    Rows rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusView)
};
} // namespace cindral
