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

    // What the curve is drawn for: mode index, drive, texture and bias in 0..1, the drive switch.
    struct Settings
    {
        int mode = 1;
        float drive = 0.35f;
        float texture = 0.3f;
        float bias = 0.15f;
        bool on = true;
    };

    std::uint64_t contentKey() override;
    void render (juce::Graphics& g, juce::Rectangle<float> bounds, double timeSeconds) override;

    Settings currentSettings() const;

    // The static transfer curve the display draws.
    static float transfer (const Settings& settings, float x) noexcept;
    // Input i of the 160 transfer points, -0.5 to +0.5.
    static float transferInput (int index) noexcept;

private:
    float value (const char* parameterID) const;

    juce::AudioProcessorValueTreeState& state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveCurve)
};
} // namespace cindral::ui
