#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qrl::state
{
// A host may leave an on/off parameter at any normalised value (automation
// stops at 0.84), which the framework keeps as it is but saves as its step.
// These two carry such values through a state so that a restore gives every
// parameter back the normalised value it had when saved. Message thread.

// Adds "tlNormalised" to each "PARAM" child whose parameter's normalised value
// differs from what its stored "value" converts to.
void noteOffGridValues (juce::ValueTree& state, const juce::AudioProcessor& processor);

// After the framework's restore: sets each parameter whose normalised value is
// not the one its "PARAM" child describes (the framework skips a parameter
// whose stored value equals the step it sits on). "tlNormalised" counts only
// when it still converts to the stored value.
void restoreOffGridValues (const juce::ValueTree& state, juce::AudioProcessor& processor);
} // namespace qrl::state
