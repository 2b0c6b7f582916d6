#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace cindral::tuner
{
// The tuner's two settings live as attributes of the plug-in state's root, so
// older readers ignore them and a state without them gets the defaults.
constexpr double lowestReference = 430.0;
constexpr double highestReference = 450.0;
constexpr double defaultReference = 440.0;

// The stored reference pitch, limited to 430..450 Hz (440 when absent or not a number).
double reference (const juce::ValueTree& state);
void setReference (juce::ValueTree& state, double hz);

// Whether the output is muted while the tuner is shown (off when absent).
bool mutes (const juce::ValueTree& state);
void setMutes (juce::ValueTree& state, bool shouldMute);
} // namespace cindral::tuner
