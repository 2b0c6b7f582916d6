#pragma once

#include "editor/displays/GateHistory.h"
#include "ui_kit/TarnlightVisualiser.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace cindral::ui
{
// Input level and gate gain over the last four seconds with the gate threshold,
// for setting the noise gate by eye, drawn from the history the editor keeps.
// Its key holds the traces in whole pixels, so a tick that moves nothing by a
// pixel (silence, a steady level) repaints nothing. Message thread.
class GateScope : public qrl::tarn::TarnlightVisualiser
{
public:
    GateScope (juce::AudioProcessorValueTreeState& state, const GateHistory& history);

    std::uint64_t contentKey() override;
    void render (juce::Graphics& g, juce::Rectangle<float> bounds, double timeSeconds) override;

    // The height of a level (dB) above the plot box's bottom, as a fraction of the box height.
    static float levelFraction (float levelDb) noexcept;

private:
    float value (const char* parameterID) const;

    juce::AudioProcessorValueTreeState& state;
    const GateHistory& history;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GateScope)
};
} // namespace cindral::ui
