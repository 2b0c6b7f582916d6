#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace cindral::render
{
// Where a render's output goes, in pieces, in order.
class SampleSink
{
public:
    virtual ~SampleSink() = default;

    // Appends samples [start, start + n) of every channel of block. False when
    // the data cannot be stored.
    virtual bool write (const juce::AudioBuffer<float>& block, int start, int n) = 0;
};

// Collects everything in memory (tests).
class BufferSink : public SampleSink
{
public:
    explicit BufferSink (int numChannels);

    bool write (const juce::AudioBuffer<float>& block, int start, int n) override;

    const juce::AudioBuffer<float>& samples() const noexcept { return collected; }

private:
    juce::AudioBuffer<float> collected;
    int used = 0;
};

enum class OutputEncoding
{
    wav24,
    wavFloat,
    flac24
};

// The encoding a target's extension asks for: .wav or .flac, in any letter case.
// False for anything else. Integer encodings are 24-bit; floatWav picks 32-bit float for .wav.
bool encodingForFile (const juce::File& target, bool floatWav, OutputEncoding& encoding);

// An audio file written to a hidden temporary file beside the target and moved
// over it by commit(). Destroying the sink without a successful commit deletes
// the temporary file, so a failed render never leaves anything behind.
class AudioFileSink : public SampleSink
{
public:
    static std::unique_ptr<AudioFileSink> create (const juce::File& target, double sampleRate, int numChannels,
                                                  OutputEncoding encoding, juce::String& error);

    bool write (const juce::AudioBuffer<float>& block, int start, int n) override;

    // Finishes the file and moves it over the target.
    bool commit (juce::String& error);

    // Level of what was written, before any conversion to integers.
    float peak() const noexcept { return peakLevel; }
    juce::int64 clippedSamples() const noexcept { return clipped; }

private:
    AudioFileSink (const juce::File& target, bool writesIntegers);

    juce::File target;
    juce::TemporaryFile temporary;
    // Declared after the temporary file: the writer closes its stream before the file is deleted.
    std::unique_ptr<juce::AudioFormatWriter> writer;
    bool integerEncoding;
    bool writeFailed = false;
    float peakLevel = 0.0f;
    juce::int64 clipped = 0;
};
} // namespace cindral::render
