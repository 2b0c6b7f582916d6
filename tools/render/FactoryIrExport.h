#pragma once

#include "core/CindralProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace cindral::render
{
// The irA / irB choice index for a name (ignoring case) or an index number; -1 when there is none.
int irChoiceForName (juce::AudioProcessor& processor, const juce::String& nameOrIndex);

// A factory response exactly as the IR builder hands it to the engine at this
// rate, shaped by the request's length and normalisation. Empty for the user
// entry or a choice outside 0 .. 24.
juce::AudioBuffer<float> buildFactoryResponse (int choiceIndex, double sampleRate, const IrRequest& shape);
} // namespace cindral::render
