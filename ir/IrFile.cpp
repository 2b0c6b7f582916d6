#include "ir/IrFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <sstream>

namespace cindral::ir
{
namespace
{
    // The uncompressed readers loop forever once a frame is larger than their
    // 5760-byte scratch buffer; no impulse response needs this many channels.
    constexpr int maxFileChannels = 64;

    juce::String unsupportedRateMessage (double rate)
    {
        std::ostringstream text;
        text << rate;
        return "Unsupported sample rate (" + juce::String (text.str()) + " Hz)";
    }

    bool fail (juce::String& error, const juce::String& message)
    {
        error = message;
        return false;
    }

    // WAV and AIFF readers trust the header's sample count; the frames read must
    // fit in the file or the header lies.
    bool isUncompressed (const juce::AudioFormat& format)
    {
        return dynamic_cast<const juce::WavAudioFormat*> (&format) != nullptr ||
               dynamic_cast<const juce::AiffAudioFormat*> (&format) != nullptr;
    }

    struct OpenedReader
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        bool uncompressed = false;
    };

    OpenedReader openReader (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();

        for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        {
            auto* format = formats.getKnownFormat (i);
            if (!format->canHandleFile (file))
                continue;

            auto stream = file.createInputStream();
            if (stream == nullptr)
                continue;

            if (auto* reader = format->createReaderFor (stream.release(), true))
                return { std::unique_ptr<juce::AudioFormatReader> (reader), isUncompressed (*format) };
        }
        return {};
    }
} // namespace

bool readIrFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error)
{
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
        return fail (error, "File not found");

    const auto opened = openReader (file);
    if (opened.reader == nullptr)
        return fail (error, "Not a supported audio file (use WAV, AIFF or FLAC)");

    auto& reader = *opened.reader;
    const double rate = reader.sampleRate;
    if (!(rate >= minUserSampleRate && rate <= maxUserSampleRate))
        return fail (error, unsupportedRateMessage (rate));

    if (reader.numChannels == 0 || reader.lengthInSamples <= 0)
        return fail (error, "The file contains no audio");

    if (reader.numChannels > static_cast<unsigned int> (maxFileChannels))
        return fail (error, "The file could not be read");

    const auto numSamples =
        static_cast<int> (std::min (static_cast<juce::int64> (rate * maxUserSeconds), reader.lengthInSamples));
    const int numChannels = std::min (static_cast<int> (reader.numChannels), 2);

    if (opened.uncompressed)
    {
        const auto frameBytes =
            static_cast<juce::int64> (reader.numChannels) * static_cast<juce::int64> (reader.bitsPerSample / 8);
        // Below 8 bits a frame is 0 bytes wide, and the framework's AIFF reader divides by it.
        if (frameBytes <= 0 || static_cast<juce::int64> (numSamples) * frameBytes > file.getSize())
            return fail (error, "The file could not be read");
    }

    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    if (!reader.read (buffer.getArrayOfWritePointers(), numChannels, 0, numSamples))
        return fail (error, "The file could not be read");

    float peak = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            if (!std::isfinite (data[i]))
                return fail (error, "The file contains invalid samples");
            peak = std::max (peak, std::abs (data[i]));
        }
    }
    if (peak < 1.0e-6f)
        return fail (error, "The file is silent");

    audio = std::move (buffer);
    sampleRate = rate;
    return true;
}

juce::String userIrDisplayName (const juce::String& path)
{
    const int lastSeparator = std::max (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    const auto fileName = path.substring (lastSeparator + 1);
    const int lastDot = fileName.lastIndexOfChar ('.');
    return lastDot >= 0 ? fileName.substring (0, lastDot) : fileName;
}
} // namespace cindral::ir
