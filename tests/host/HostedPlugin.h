#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace cindral::hosttest
{
inline constexpr double hostRate = 48000.0;
inline constexpr int hostBlock = 512;

// The bundles under test: the build's own, or installed copies named by the
// environment variables CINDRAL_HOST_VST3_BUNDLE and CINDRAL_HOST_LV2_FOLDER.
juce::String vst3BundlePath();
juce::String lv2FolderPath();
juce::String lv2BundlePath();

// Loads the bundles under test through JUCE's hosting, as a host would. The formats
// stay alive for as long as the instances made from them. Message thread only.
class PluginHost
{
public:
    // Null on failure, with the reason in `error`.
    std::unique_ptr<juce::PluginDescription> describeVst3 (juce::String& error);
    std::unique_ptr<juce::PluginDescription> describeLv2 (juce::String& error);

    std::unique_ptr<juce::AudioPluginInstance> loadVst3 (juce::String& error);
    std::unique_ptr<juce::AudioPluginInstance> loadLv2 (juce::String& error);

private:
    std::unique_ptr<juce::AudioPluginInstance>
    instantiate (juce::AudioPluginFormat& format, const juce::PluginDescription* description, juce::String& error);

    juce::VST3PluginFormat vst3;
    std::unique_ptr<juce::LV2PluginFormat> lv2;
};

juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name);

// Deterministic guitar-like input: decaying plucked notes over a faint noise
// floor, the same sequence on every run.
class PluckSource
{
public:
    void fill (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);

private:
    juce::Random random{ 1234 };
    double phase = 0.0;
    double frequency = 110.0;
    float envelope = 0.0f;
    int samplesToNextPluck = 0;
};

struct RunResult
{
    bool allFinite = true;
    std::vector<float> peaks; // per output channel, over the finite samples
};

// Streams numBlocks blocks of blockSize samples through the plug-in in its
// current bus layout; the buffer must hold enough channels and samples.
RunResult runBlocks (juce::AudioPluginInstance& plugin, PluckSource& source, juce::AudioBuffer<float>& buffer,
                     int numBlocks, int blockSize);

// Streams a stereo phrase through a prepared plug-in and returns the largest
// difference between its output and its input delayed by `latency` samples,
// measured from 50 ms on (after the bypass crossfade).
float deviationFromDelayedInput (juce::AudioPluginInstance& plugin, int latency);

// The largest latency among JUCE's oversamplers at 2x and 4x in the engine's
// configuration: half-band equiripple FIR, maximum quality, integer latency.
int oversamplerLatency();
} // namespace cindral::hosttest
