#pragma once

#include "core/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace cindral
{
// The texts of a choice parameter's entries, in host order.
juce::StringArray choiceNames (const ChoiceList& choices);

// The parameter tree's layout, one parameter per row of parameterTable.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace cindral
