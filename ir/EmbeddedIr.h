#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace cindral::ir
{
// Largest FLAC stream embedded into the state or a preset.
constexpr size_t maxEmbeddedBytes = 8388608;

// A user IR as carried in the state: 24-bit FLAC in the memory-block text form,
// peak-normalised to 0.99, and the gain that restores the original level.
struct EmbeddedIr
{
    juce::String encodedData; // empty when the stream would be larger than maxEmbeddedBytes
    float scale = 1.0f;
};

EmbeddedIr encodeEmbeddedIr (const juce::AudioBuffer<float>& audio, double sampleRate);

// Decodes the text form back into audio scaled by `scale`. Fails on empty or
// damaged text, a stream without rate, channels or samples, a read failure or a
// non-finite result.
bool decodeEmbeddedIr (const juce::String& encodedData, float scale, juce::AudioBuffer<float>& audio,
                       double& sampleRate);
} // namespace cindral::ir
