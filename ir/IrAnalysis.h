#pragma once

#include "ir/IrDisplay.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace cindral::ir
{
// Time until the backward-integrated energy is 60 dB below its start; N / rate
// when it never gets there, 0 for a silent buffer.
double decaySeconds (const juce::AudioBuffer<float>& buffer, double sampleRate);

// 256 RMS levels over equal windows, dB re the loudest, floored at -120.
std::vector<float> envelopeDb (const juce::AudioBuffer<float>& buffer);

// 160 (min, max) pairs over the first 60 ms, scaled by that window's peak.
std::vector<float> waveform (const juce::AudioBuffer<float>& buffer, double sampleRate);

// 96 log-spaced bands from 20 Hz to 20 kHz of the first 0.5 s mixed to mono, dB
// re the loudest band.
std::vector<float> responseDb (const juce::AudioBuffer<float>& buffer, double sampleRate);

// Fills the analysis fields of a display from a finished, non-empty response.
void analyse (const juce::AudioBuffer<float>& buffer, double sampleRate, IrDisplay& display);
} // namespace cindral::ir
