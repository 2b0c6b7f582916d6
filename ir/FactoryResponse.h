#pragma once

#include "ir/IrDisplay.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace cindral::ir
{
// Builder thread (or any thread; pure): a factory choice synthesised for the
// rate, trimmed and energy-normalised as the library caches it. Empty for a
// choice that is not a factory entry.
juce::AudioBuffer<float> synthesiseFactoryResponse (int choiceIndex, double sampleRate);

// Trims the start, applies the request's length and normalisation, and tells
// whether the result can be played. sourceSampleRate is the rate the audio was
// made at (the engine rate for factory entries).
bool shapeResponse (juce::AudioBuffer<float>& buffer, const IrRequest& request, double sampleRate,
                    double sourceSampleRate);
} // namespace cindral::ir
