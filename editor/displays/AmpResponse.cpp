#include "editor/displays/AmpResponse.h"

namespace cindral::ui
{
AmpResponse::AmpResponse (juce::AudioProcessorValueTreeState& parameterState)
    : state (parameterState)
{
}

std::uint64_t AmpResponse::contentKey() { return 0; }
void AmpResponse::render (juce::Graphics&, juce::Rectangle<float>, double) {}
dsp::AmpModel::Parameters AmpResponse::currentSettings() const { return {}; }
double AmpResponse::curveFrequency (int) noexcept { return 30.0; }
std::vector<double> AmpResponse::responseDb (const dsp::AmpModel::Parameters&) { return {}; }
juce::String AmpResponse::modelDescription (int) { return {}; }
float AmpResponse::value (const char*) const { return 0.0f; }
} // namespace cindral::ui
