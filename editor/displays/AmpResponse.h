#pragma once

#include "dsp/AmpModel.h"
#include "ui_kit/TarnlightVisualiser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace cindral::ui
{
// The small-signal response of the selected amplifier model's filter network
// with its tone stack, normalised to its mean level. Re-rendered only when one
// of the amplifier's parameters changes. Message thread.
class AmpResponse : public qrl::tarn::TarnlightVisualiser
{
public:
    static constexpr int curvePoints = 180;
    static constexpr double displayRate = 96000.0;

    explicit AmpResponse (juce::AudioProcessorValueTreeState& state);

    std::uint64_t contentKey() override;
    void render (juce::Graphics& g, juce::Rectangle<float> bounds, double timeSeconds) override;

    // The amplifier settings the parameters hold now (master fixed at 0.5).
    dsp::AmpModel::Parameters currentSettings() const;

    // The frequencies of the curve's points: 30 Hz to 18 kHz, logarithmic.
    static double curveFrequency (int index) noexcept;

    // The response in dB at every curve frequency for these settings.
    std::vector<double> responseDb (const dsp::AmpModel::Parameters& settings);

    // The description drawn after a model's name.
    static juce::String modelDescription (int model);

private:
    float value (const char* parameterID) const;

    juce::AudioProcessorValueTreeState& state;
    dsp::AmpModel amp{ true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpResponse)
};
} // namespace cindral::ui
