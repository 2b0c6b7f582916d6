#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace cindral::ir
{
// Largest magnitude over all samples and channels.
float peakMagnitude (const juce::AudioBuffer<float>& buffer) noexcept;

// Removes the leading samples below thresholdDb re the peak, keeping `margin`
// samples before the first one that reaches it.
void trimStart (juce::AudioBuffer<float>& buffer, double thresholdDb, int margin);

// Keeps ceil(N * fraction) samples (at least min(N, 64)) and, when the fraction
// is below 1, fades the end out with a raised cosine of at most 50 ms.
void applyLength (juce::AudioBuffer<float>& buffer, float fraction, double sampleRate);

enum class Normalise
{
    energy = 0,
    peak = 1,
    off = 2
};

// The mode stored as its index (the irNormalise choice); an index outside the modes is off.
Normalise normaliseModeFromIndex (int mode) noexcept;

// Scales to a level that is the same at every rate: energy per channel or peak of
// 48000 / rate; "off" keeps a user IR at the level it had at its own rate.
void normalise (juce::AudioBuffer<float>& buffer, Normalise mode, double sampleRate, double sourceSampleRate);

// True when every sample is finite and the peak is above 0.
bool isPlayable (const juce::AudioBuffer<float>& buffer) noexcept;

// Trim at -80 dB without margin and energy normalisation: what the factory cache holds.
void prepareFactoryResponse (juce::AudioBuffer<float>& buffer, double sampleRate);
} // namespace cindral::ir
