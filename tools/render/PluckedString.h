#pragma once

#include "ir/Xorshift64Star.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace cindral::render
{
struct Pluck
{
    double startSeconds;
    double frequency;
    double holdSeconds;       // until the string is damped
    double velocity;          // 0 .. 1
    double ringScale = 1.0;   // below 1 the string dies sooner, as under a palm mute
    double extraDarkness = 0; // 0 .. 0.8: a duller excitation (a palm resting on the strings)
};

// Adds one plucked string to channel 0 of `out`: a noise burst circulating in a
// delay line of one period, losing highs through a two-point average on every
// pass and tuned by a first-order all-pass for the fractional part of the period.
// Draws its excitation from `random`, so a seeded generator gives the same string.
void addPluck (juce::AudioBuffer<float>& out, const Pluck& pluck, double rate, ir::Xorshift64Star& random);

// Scales the whole buffer so that its sample peak is `peak` (a silent buffer stays silent).
void normaliseToPeak (juce::AudioBuffer<float>& buffer, float peak);
} // namespace cindral::render
