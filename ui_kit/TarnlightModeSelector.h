#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qrl::tarn
{
// A row of segments, one per choice of a choice parameter; clicking a segment selects it.
class TarnlightModeSelector : public juce::Component
{
public:
    TarnlightModeSelector (juce::AudioProcessorValueTreeState& state, const char* parameterID);

    // Font height of the segment names; the owner repaints after changing it.
    float fontHeight = 10.5f;

    const juce::StringArray& getItems() const noexcept { return items; }
    int getSelected() const noexcept { return selected; }
    int getHovered() const noexcept { return hovered; }

    // Segment index under x, or -1 outside the selector.
    int segmentAt (juce::Point<float> position) const noexcept;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    juce::StringArray items;
    int selected = 0;
    int hovered = -1;
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnlightModeSelector)
};
} // namespace qrl::tarn
