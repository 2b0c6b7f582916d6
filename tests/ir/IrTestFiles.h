/*
 * Gives a test a scratch folder that lives as long as its object, and fills it with audio files
 * computed from a function of channel and index. The WAV helper only picks the format and passes
 * everything on to the general writer, which reports failure as false.
 */
#pragma once

#include "support/TempFolder.h"
#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace cindral::testing
{
// A fresh folder under the system's temporary folder, removed afterwards.
struct TemporaryFolder
{
    TemporaryFolder()
        : folder (cindraltest::makeTempFolder ("cindral-ir-test"))
    {
        folder.createDirectory();
    }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};

using SampleFunction = std::function<float (int channel, int index)>;

// Writes an audio file with one of the framework's own writers.
inline bool writeAudioFile (juce::AudioFormat& format, const juce::File& file, double rate, int channels,
                            int numSamples, int bits, const SampleFunction& sample)
{
    // An output stream on an existing file starts at its end, so old contents would stay in front
    // of the new.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, static_cast<unsigned int> (channels), bits, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer owns the stream once created; until then the unique_ptr frees it on the early
    // return.
    stream.release();

    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, sample (ch, i));
    // Destroying the writer on return completes the header and closes the file.
    return writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
}

inline bool writeWav (const juce::File& file, double rate, int channels, int numSamples, const SampleFunction& sample,
                      int bits = 24)
{
    juce::WavAudioFormat wav;
    return writeAudioFile (wav, file, rate, channels, numSamples, bits, sample);
}

// A short decaying click, the shape of a typical impulse response.
inline float click (int, int index) { return 0.8f * std::pow (0.9f, static_cast<float> (index)); }
} // namespace cindral::testing
