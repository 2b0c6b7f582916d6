/*
 * Reads and writes the tuner's reference pitch and mute flag as properties of the state tree,
 * limiting the pitch both ways, so a stored 500 reads as 450.
 */
#include "core/TunerSettings.h"

#include "presets/StateNames.h"

#include <cmath>

namespace cindral::tuner
{
double reference (const juce::ValueTree& state)
{
    const auto& stored = state.getProperty (qrl::state::tuner::reference);
    const double hz = stored.isVoid() ? defaultReference : static_cast<double> (stored);
    if (!std::isfinite (hz))
        return defaultReference;
    return juce::jlimit (lowestReference, highestReference, hz);
}

void setReference (juce::ValueTree& state, double hz)
{
    // NaN fails both comparisons inside jlimit and would be stored as it is, so it is turned away
    // first.
    if (!std::isfinite (hz))
        return;
    state.setProperty (qrl::state::tuner::reference, juce::jlimit (lowestReference, highestReference, hz), nullptr);
}

bool mutes (const juce::ValueTree& state)
{
    return static_cast<int> (state.getProperty (qrl::state::tuner::mute, 0)) != 0;
}

void setMutes (juce::ValueTree& state, bool shouldMute)
{
    state.setProperty (qrl::state::tuner::mute, shouldMute ? 1 : 0, nullptr);
}
} // namespace cindral::tuner
