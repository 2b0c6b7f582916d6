#include "editor/displays/GateScope.h"

namespace cindral::ui
{
GateScope::GateScope (juce::AudioProcessorValueTreeState& parameterState, const GateHistory& gateHistory)
    : state (parameterState)
    , history (gateHistory)
{
}

void GateScope::render (juce::Graphics&, juce::Rectangle<float>, double) {}
float GateScope::levelFraction (float) noexcept { return 0.0f; }
float GateScope::value (const char*) const { return 0.0f; }
} // namespace cindral::ui
