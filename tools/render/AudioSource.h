#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace cindral::render
{
// Where a render's input comes from: one or two channels at one rate, read in
// pieces so long files never have to sit in memory whole.
class SampleSource
{
public:
    virtual ~SampleSource() = default;

    virtual int numChannels() const noexcept = 0; // 1 or 2
    virtual juce::int64 lengthInSamples() const noexcept = 0;
    virtual double sampleRate() const noexcept = 0;

    // Writes samples [start, start + n) into channels 0 .. numChannels() - 1 of
    // dest, from its sample 0. False when the data cannot be read.
    virtual bool read (juce::AudioBuffer<float>& dest, juce::int64 start, int n) = 0;
};

// A buffer in memory (the demo phrase, tests). The buffer must outlive the source.
class BufferSource : public SampleSource
{
public:
    BufferSource (const juce::AudioBuffer<float>& samples, double rate);

    int numChannels() const noexcept override;
    juce::int64 lengthInSamples() const noexcept override;
    double sampleRate() const noexcept override { return rate; }
    bool read (juce::AudioBuffer<float>& dest, juce::int64 start, int n) override;

private:
    const juce::AudioBuffer<float>& buffer;
    double rate;
};

// An audio file read through the framework's readers; files with more than two
// channels give their first two.
class FileSource : public SampleSource
{
public:
    // Null with a message when the file is missing, unreadable, empty or at a
    // rate the processor does not run at.
    static std::unique_ptr<FileSource> open (const juce::File& file, juce::String& error);

    int numChannels() const noexcept override { return channels; }
    juce::int64 lengthInSamples() const noexcept override { return reader->lengthInSamples; }
    double sampleRate() const noexcept override { return reader->sampleRate; }
    int fileChannels() const noexcept { return static_cast<int> (reader->numChannels); }
    bool read (juce::AudioBuffer<float>& dest, juce::int64 start, int n) override;

private:
    explicit FileSource (std::unique_ptr<juce::AudioFormatReader> fileReader);

    std::unique_ptr<juce::AudioFormatReader> reader;
    int channels;
};

// Rates the tool accepts for processing, the same as for user impulse responses.
constexpr double minimumSampleRate = 8000.0;
constexpr double maximumSampleRate = 384000.0;

bool isSupportedSampleRate (double rate) noexcept;

// "Unsupported sample rate (4000 Hz)", the rate in the short notation of the IR loader.
juce::String unsupportedRateMessage (double rate);
} // namespace cindral::render
