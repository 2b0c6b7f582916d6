/*
 * Loads the built VST3 and LV2 plug-ins through JUCE's hosting classes and measures what they do
 * to audio. Loading first looks up a description, then creates an instance from it, and a failure
 * at either step travels back as a null pointer with a text in `error`. The measuring functions
 * feed a synthetic plucked-string signal through processBlock and report peaks, non-finite samples
 * or the deviation from a delayed copy of the input.
 */
#include "HostedPlugin.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace cindral::hosttest
{
namespace
{
    std::unique_ptr<juce::PluginDescription> firstType (juce::AudioPluginFormat& format, const juce::String& fileOrId,
                                                        juce::String& error)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, fileOrId);

        // Exactly one plug-in is accepted. None means a wrong path or a failed scan, and several
        // would make the choice arbitrary.
        if (types.size() != 1)
        {
            error = format.getName() + " reports " + juce::String (types.size()) + " plug-ins in " + fileOrId;
            return nullptr;
        }

        // A copy, because the array deletes its descriptions on return.
        return std::make_unique<juce::PluginDescription> (*types.getFirst());
    }
} // namespace

namespace
{
    juce::String fromEnvironment (const char* name, const char* fallback)
    {
        // A variable that is set but empty counts as not set, so the path compiled in is used.
        const auto value = juce::SystemStats::getEnvironmentVariable (name, {});
        return value.isNotEmpty() ? value : juce::String (fallback);
    }
} // namespace

juce::String vst3BundlePath() { return fromEnvironment ("CINDRAL_HOST_VST3_BUNDLE", CINDRAL_VST3_BUNDLE); }

juce::String lv2FolderPath() { return fromEnvironment ("CINDRAL_HOST_LV2_FOLDER", CINDRAL_LV2_FOLDER); }

juce::String lv2BundlePath()
{
    // Takes only the bundle's folder name from the compiled-in path and looks for it in the
    // current LV2 folder, so an override of that folder applies here too.
    return juce::File (lv2FolderPath()).getChildFile (juce::File (CINDRAL_LV2_BUNDLE).getFileName()).getFullPathName();
}

std::unique_ptr<juce::PluginDescription> PluginHost::describeVst3 (juce::String& error)
{
    return firstType (vst3, vst3BundlePath(), error);
}

std::unique_ptr<juce::PluginDescription> PluginHost::describeLv2 (juce::String& error)
{
    // Created and scanned on first use only. The scan has to precede the lookup, because an LV2
    // plug-in is found by its URI and not by a file path. A later change of the folder variable
    // has no effect on this host.
    if (lv2 == nullptr)
    {
        lv2 = std::make_unique<juce::LV2PluginFormat>();
        lv2->searchPathsForPlugins (juce::FileSearchPath (lv2FolderPath()), false, false);
    }

    return firstType (*lv2, CINDRAL_LV2_URI, error);
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::loadVst3 (juce::String& error)
{
    const auto description = describeVst3 (error);
    return instantiate (vst3, description.get(), error);
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::loadLv2 (juce::String& error)
{
    // Must come before `*lv2` is used, since describeLv2 is what creates the format.
    const auto description = describeLv2 (error);
    return instantiate (*lv2, description.get(), error);
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::instantiate (juce::AudioPluginFormat& format,
                                                                    const juce::PluginDescription* description,
                                                                    juce::String& error)
{
    // The lookup has already put its reason in `error`, which is left untouched.
    if (description == nullptr)
        return nullptr;

    auto instance = format.createInstanceFromDescription (*description, hostRate, hostBlock, error);

    // Makes sure that a null result always comes with a message, even if the format gave none.
    if (instance == nullptr && error.isEmpty())
        error = format.getName() + " could not create " + description->name;

    return instance;
}

// Compares at most the first 128 characters of each name. The first match in host order wins, and
// null means there is none.
juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (128) == name)
            return parameter;

    return nullptr;
}

void PluckSource::fill (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    // The open strings of a guitar in standard tuning, from low E to high E.
    static constexpr double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };

    for (int i = 0; i < numSamples; ++i)
    {
        // The countdown, phase and envelope live in the object, so a note carries on across calls
        // and consecutive blocks join without a seam.
        if (--samplesToNextPluck <= 0)
        {
            frequency = notes[random.nextInt (6)];
            envelope = 0.5f + 0.4f * random.nextFloat();
            // The next pluck comes 6000 to 17999 samples later. By sample 6000 the envelope has
            // fallen to about 41 % of its start.
            samplesToNextPluck = 6000 + random.nextInt (12000);
        }

        // A string's odd-heavy spectrum: fundamental plus a third harmonic.
        const auto tone = std::sin (phase) + 0.3 * std::sin (3.0 * phase);
        // Wrapping by a full turn keeps the phase small on long runs and leaves both sines
        // unchanged, as three times a full turn is again whole turns.
        phase = std::fmod (phase + juce::MathConstants<double>::twoPi * frequency / hostRate,
                           juce::MathConstants<double>::twoPi);
        envelope *= 0.99985f;

        const auto noise = 0.001f * (random.nextFloat() * 2.0f - 1.0f);
        const auto sample = static_cast<float> (tone) * envelope + noise;

        // Every channel after the first gets 0.9 of the signal, so left and right can be told
        // apart.
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.setSample (channel, i, channel == 0 ? sample : 0.9f * sample);
    }
}

RunResult runBlocks (juce::AudioPluginInstance& plugin, PluckSource& source, juce::AudioBuffer<float>& buffer,
                     int numBlocks, int blockSize)
{
    const auto inputs = plugin.getTotalNumInputChannels();
    const auto outputs = plugin.getTotalNumOutputChannels();
    jassert (buffer.getNumChannels() >= juce::jmax (inputs, outputs) && buffer.getNumSamples() >= blockSize);

    RunResult result;
    result.peaks.assign (static_cast<size_t> (outputs), 0.0f);
    juce::MidiBuffer midi;

    for (int block = 0; block < numBlocks; ++block)
    {
        // The plug-in works in place, so without this the channels that fill does not write would
        // still hold the previous output.
        buffer.clear();
        source.fill (buffer, inputs, blockSize);

        // Refers to the buffer's own memory without copying, cut to the exact channel count and
        // block size. The buffer may therefore be larger than one block.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), juce::jmax (inputs, outputs), blockSize);
        plugin.processBlock (view, midi);

        for (int channel = 0; channel < outputs; ++channel)
        {
            auto& peak = result.peaks[static_cast<size_t> (channel)];

            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = view.getSample (channel, i);

                // Non-finite samples only lower the flag and stay out of the peak, which remains a
                // usable number.
                if (std::isfinite (sample))
                    peak = juce::jmax (peak, std::abs (sample));
                else
                    result.allFinite = false;
            }
        }
    }

    return result;
}

// Returns the largest absolute difference between the output and the input `latency` samples
// earlier, over both channels. The plug-in has to be prepared for stereo blocks of hostBlock
// samples.
float deviationFromDelayedInput (juce::AudioPluginInstance& plugin, int latency)
{
    constexpr int numBlocks = 40;
    constexpr int total = numBlocks * hostBlock;
    constexpr int settled = static_cast<int> (hostRate * 0.05);
    juce::AudioBuffer<float> input (2, total), output (2, total), block (2, hostBlock);
    PluckSource source;
    source.fill (input, 2, total);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += hostBlock)
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, input, channel, start, hostBlock);

        plugin.processBlock (block, midi);

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, hostBlock);
    }

    float worst = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = settled + latency; i < total; ++i)
            worst =
                juce::jmax (worst, std::abs (output.getSample (channel, i) - input.getSample (channel, i - latency)));

    return worst;
}

int oversamplerLatency()
{
    int latency = 0;

    // One stage doubles the rate and two quadruple it. The larger of the two latencies is
    // returned.
    for (size_t stages = 1; stages <= 2; ++stages)
    {
        juce::dsp::Oversampling<float> oversampler (
            2, stages, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
        oversampler.initProcessing (32);
        latency = juce::jmax (latency, juce::roundToInt (oversampler.getLatencyInSamples()));
    }

    return latency;
}
} // namespace cindral::hosttest
