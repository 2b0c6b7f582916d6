#pragma once

#include "ui_kit/TarnlightSegmentRow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qrl::tarn
{
// A row of segments, one per choice of a choice parameter; clicking a segment selects it.
class TarnlightModeSelector : public TarnlightSegmentRow
{
public:
    TarnlightModeSelector (juce::AudioProcessorValueTreeState& state, const char* parameterID);

    // Font height of the segment names; the owner repaints after changing it.
    float fontHeight = 10.5f;

    int getSelected() const noexcept { return selected; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    int selected = 0;
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnlightModeSelector)
};
} // namespace qrl::tarn
