#pragma once

#include "core/CindralProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace cindral::render
{
// The irA / irB choice index for a name (ignoring case) or an index number; -1 when there is none.
int irChoiceForName (juce::AudioProcessor& processor, const juce::String& nameOrIndex);

// How the processor's parameters shape the responses: the irLength fraction and
// the irNormalise mode, as the IR builder reads them.
struct IrShape
{
    float length = 1.0f;
    int normaliseMode = 0;
};

IrShape irShapeFromParameters (juce::AudioProcessor& processor);

// A factory response exactly as the IR builder hands it to the engine at this
// rate: synthesised, trimmed, energy-normalised as cached, then trimmed again,
// shortened and normalised for the shape. Empty for the user entry or a choice
// outside 0 .. 24.
juce::AudioBuffer<float> buildFactoryResponse (int choiceIndex, double sampleRate, const IrShape& shape);
} // namespace cindral::render
