#pragma once

#include "ui_kit/TarnlightVisualiser.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace cindral::ui
{
// The selected drive mode's static transfer curve beside what it does to two
// cycles of a sine wave. Re-rendered only when mode, drive, texture, bias or
// the drive switch change. Message thread.
class DriveCurve : public qrl::tarn::TarnlightVisualiser
{
public:
    explicit DriveCurve (juce::AudioProcessorValueTreeState& state);

    std::uint64_t contentKey() override;
    void render (juce::Graphics& g, juce::Rectangle<float> bounds, double timeSeconds) override;

private:
    float value (const char* parameterID) const;

    juce::AudioProcessorValueTreeState& state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveCurve)
};
} // namespace cindral::ui
