/*
 * Stores rendered samples piece by piece, either in a growing memory buffer or in an audio file.
 * For a file, create opens a writer on a temporary file, write measures the peak and counts
 * clipping before encoding each piece, and commit closes the writer and moves the result over the
 * target. A failed write is remembered, so later writes and the commit fail too.
 */
#include "tools/render/AudioSink.h"

#include <algorithm>
#include <cmath>

namespace cindral::render
{
BufferSink::BufferSink (int numChannels)
    : collected (numChannels, 0)
{
}

bool BufferSink::write (const juce::AudioBuffer<float>& block, int start, int n)
{
    if (n <= 0)
        return true;
    // Grows the buffer while keeping what is already collected. The new part is not cleared
    // because the loop below fills all of it.
    collected.setSize (collected.getNumChannels(), used + n, true, false, true);
    // A block with fewer channels repeats its last one: a mono block fills both channels of a
    // stereo sink.
    for (int ch = 0; ch < collected.getNumChannels(); ++ch)
        collected.copyFrom (ch, used, block, std::min (ch, block.getNumChannels() - 1), start, n);
    used += n;
    return true;
}

bool encodingForFile (const juce::File& target, bool floatWav, OutputEncoding& encoding)
{
    if (target.hasFileExtension ("wav"))
    {
        encoding = floatWav ? OutputEncoding::wavFloat : OutputEncoding::wav24;
        return true;
    }
    if (target.hasFileExtension ("flac"))
    {
        encoding = OutputEncoding::flac24;
        return true;
    }
    return false;
}

AudioFileSink::AudioFileSink (const juce::File& targetFile, bool writesIntegers)
    : target (targetFile)
    , temporary (targetFile, juce::TemporaryFile::useHiddenFile)
    , integerEncoding (writesIntegers)
{
}

std::unique_ptr<AudioFileSink> AudioFileSink::create (const juce::File& target, double sampleRate, int numChannels,
                                                      OutputEncoding encoding, juce::String& error)
{
    if (target.isDirectory())
    {
        error = "Cannot write " + target.getFullPathName() + ": it is a folder";
        return nullptr;
    }

    std::unique_ptr<AudioFileSink> sink (new AudioFileSink (target, encoding != OutputEncoding::wavFloat));
    auto stream = std::make_unique<juce::FileOutputStream> (sink->temporary.getFile());
    if (stream->failedToOpen())
    {
        error = "Cannot write " + target.getFullPathName();
        return nullptr;
    }

    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    juce::AudioFormat& format = encoding == OutputEncoding::flac24 ? static_cast<juce::AudioFormat&> (flac) : wav;
    const int bits = encoding == OutputEncoding::wavFloat ? 32 : 24;
    const int flacDefaultQuality = 5;
    sink->writer.reset (format.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels), bits,
                                                {}, encoding == OutputEncoding::flac24 ? flacDefaultQuality : 0));
    // The stream is still owned here when no writer could be made. It is destroyed before sink, so
    // the temporary file is closed by the time it gets deleted.
    if (sink->writer == nullptr)
    {
        error = "Cannot write " + target.getFullPathName();
        return nullptr;
    }
    stream.release(); // now owned by the writer
    return sink;
}

bool AudioFileSink::write (const juce::AudioBuffer<float>& block, int start, int n)
{
    if (writer == nullptr || writeFailed)
        return false;

    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        const auto* data = block.getReadPointer (ch, start);
        for (int i = 0; i < n; ++i)
        {
            // Samples 0.5, -1.2 and 1.0 give a peak of 1.2 and, for an integer encoding, one
            // clipped sample; exactly 1.0 does not count. Float files keep such values, so nothing
            // is counted for them.
            const float magnitude = std::abs (data[i]);
            peakLevel = std::max (peakLevel, magnitude);
            if (integerEncoding && magnitude > 1.0f)
                ++clipped;
        }
    }

    if (!writer->writeFromAudioSampleBuffer (block, start, n))
        writeFailed = true;
    return !writeFailed;
}

bool AudioFileSink::commit (juce::String& error)
{
    // Must come before the move, as the file has to be complete and closed. From here on write
    // returns false.
    writer.reset(); // writes the final header
    if (writeFailed || !temporary.getFile().existsAsFile())
    {
        error = "Cannot write " + target.getFullPathName();
        return false;
    }
    if (!temporary.overwriteTargetFileWithTemporary())
    {
        error = "Cannot replace " + target.getFullPathName();
        return false;
    }
    return true;
}
} // namespace cindral::render
