#include "editor/displays/DriveCurve.h"

namespace cindral::ui
{
DriveCurve::DriveCurve (juce::AudioProcessorValueTreeState& parameterState)
    : state (parameterState)
{
}

std::uint64_t DriveCurve::contentKey() { return 0; }
void DriveCurve::render (juce::Graphics&, juce::Rectangle<float>, double) {}
float DriveCurve::value (const char*) const { return 0.0f; }
} // namespace cindral::ui
