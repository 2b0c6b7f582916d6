#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace cindral::render
{
constexpr double demoSampleRate = 48000.0;
constexpr double demoSeconds = 7.0;

// A clean, DI-like guitar phrase for trying the processor without a recording:
// strummed chords and a short single-note line from plucked-string models,
// mono, peaking at -6 dBFS. Every call at a given rate gives the same samples.
juce::AudioBuffer<float> synthesiseDemoPhrase (double sampleRate = demoSampleRate);
} // namespace cindral::render
