#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace cindral::ir
{
// Limits of a user impulse response.
constexpr double minUserSampleRate = 8000.0;
constexpr double maxUserSampleRate = 384000.0;
constexpr double maxUserSeconds = 10.0;

// Reads the first two channels and the first 10 s of a WAV, AIFF or FLAC file
// and checks them. On failure sets `error` to the message for the user and leaves
// `sampleRate` untouched. Message thread (or the state thread).
bool readIrFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error);

// The name a user IR is shown under: the file name without folder and extension.
juce::String userIrDisplayName (const juce::String& path);
} // namespace cindral::ir
