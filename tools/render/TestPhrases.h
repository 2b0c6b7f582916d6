#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace cindral::render
{
// Short, DI-like guitar phrases for measuring presets the way players use them:
// strummed open chords (the start of the demo phrase), a single-note lead line
// high on the neck, and palm-muted chugs on a low B string. Two seconds each, so
// that all factory presets can be measured quickly; mono; every call with the
// same arguments gives the same samples.
enum class TestPhrase
{
    chords,
    lead,
    chugs
};

constexpr std::array<TestPhrase, 3> allTestPhrases{ TestPhrase::chords, TestPhrase::lead, TestPhrase::chugs };
constexpr double testPhraseSeconds = 2.0;

const char* testPhraseName (TestPhrase phrase);

// The phrase scaled so that its sample peak is `peakDb` dBFS.
juce::AudioBuffer<float> synthesiseTestPhrase (TestPhrase phrase, double sampleRate, double peakDb);
} // namespace cindral::render
