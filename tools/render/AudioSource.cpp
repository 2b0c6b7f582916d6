/*
 * Supplies input samples by position, from memory or from an audio file, with at most two
 * channels. FileSource::open does the checking up front, so a source that exists has channels, a
 * length and a supported rate; read then only fetches ranges. BufferSource fills whatever lies
 * past its end with silence.
 */
#include "tools/render/AudioSource.h"

#include <algorithm>
#include <sstream>

namespace cindral::render
{
BufferSource::BufferSource (const juce::AudioBuffer<float>& samples, double sampleRateOfSamples)
    : buffer (samples)
    , rate (sampleRateOfSamples)
{
}

int BufferSource::numChannels() const noexcept { return std::min (buffer.getNumChannels(), 2); }

juce::int64 BufferSource::lengthInSamples() const noexcept { return buffer.getNumSamples(); }

bool BufferSource::read (juce::AudioBuffer<float>& dest, juce::int64 start, int n)
{
    // With 100 samples, a read of 32 from 90 copies 10 and clears the other 22; from 150 the
    // difference is negative, clamps to 0 and the whole range is cleared. n must not be negative.
    const auto available = std::clamp<juce::int64> (buffer.getNumSamples() - start, 0, n);
    const auto count = static_cast<int> (available);
    for (int ch = 0; ch < numChannels(); ++ch)
    {
        if (count > 0)
            dest.copyFrom (ch, 0, buffer, ch, static_cast<int> (start), count);
        if (count < n)
            dest.clear (ch, count, n - count);
    }
    return true;
}

std::unique_ptr<FileSource> FileSource::open (const juce::File& file, juce::String& error)
{
    if (!file.existsAsFile())
    {
        error = "Input file not found: " + file.getFullPathName();
        return nullptr;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        error = "Cannot read " + file.getFullPathName() + ": not a supported audio file (use WAV, AIFF or FLAC)";
        return nullptr;
    }
    if (reader->numChannels == 0 || reader->lengthInSamples <= 0)
    {
        error = "The input file contains no audio: " + file.getFullPathName();
        return nullptr;
    }
    if (!isSupportedSampleRate (reader->sampleRate))
    {
        error = unsupportedRateMessage (reader->sampleRate);
        return nullptr;
    }
    return std::unique_ptr<FileSource> (new FileSource (std::move (reader)));
}

// The channel count comes from the member reader, since the parameter has been moved from. This
// relies on reader being declared before channels.
FileSource::FileSource (std::unique_ptr<juce::AudioFormatReader> fileReader)
    : reader (std::move (fileReader))
    , channels (std::min (static_cast<int> (reader->numChannels), 2))
{
}

bool FileSource::read (juce::AudioBuffer<float>& dest, juce::int64 start, int n)
{
    return reader->read (dest.getArrayOfWritePointers(), channels, start, n);
}

bool isSupportedSampleRate (double rate) noexcept { return rate >= minimumSampleRate && rate <= maximumSampleRate; }

juce::String unsupportedRateMessage (double rate)
{
    // A stream prints up to six significant digits without trailing zeros, so 4000.0 becomes
    // "4000".
    std::ostringstream text;
    text << rate;
    return "Unsupported sample rate (" + juce::String (text.str()) + " Hz)";
}
} // namespace cindral::render
