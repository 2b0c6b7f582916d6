#include "ir/EmbeddedIr.h"

#include "ir/AudioFileReader.h"
#include "ir/IrFile.h"
#include "ir/IrShaping.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace cindral::ir
{
namespace
{
    constexpr int flacQualityIndex = 5;

    // The framework's decoder sizes its block from the count before the dot
    // without checking it; a negative or oversized count must not get that far,
    // nor a stream larger than the encoder ever embeds.
    bool hasPlausibleByteCount (const juce::String& text)
    {
        const int dot = text.indexOfChar ('.');
        if (dot <= 0 || dot > 10)
            return false;
        const auto count = text.substring (0, dot);
        if (!count.containsOnly ("0123456789"))
            return false;
        const auto declared = static_cast<juce::uint64> (count.getLargeIntValue());
        const auto available = static_cast<juce::uint64> (text.length() - dot - 1);
        return declared > 0 && declared <= maxEmbeddedBytes && declared * 8 <= available * 6;
    }
} // namespace

EmbeddedIr encodeEmbeddedIr (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    EmbeddedIr embedded;
    const float peak = peakMagnitude (audio);
    embedded.scale = peak > 0.0f ? peak / 0.99f : 1.0f;

    juce::AudioBuffer<float> normalised (audio);
    normalised.applyGain (1.0f / embedded.scale);

    juce::MemoryBlock stream;
    {
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            flac.createWriterFor (new juce::MemoryOutputStream (stream, false), sampleRate,
                                  static_cast<unsigned int> (audio.getNumChannels()), 24, {}, flacQualityIndex));
        if (writer == nullptr || !writer->writeFromAudioSampleBuffer (normalised, 0, normalised.getNumSamples()))
            return embedded;
    }

    if (stream.getSize() <= maxEmbeddedBytes)
        embedded.encodedData = stream.toBase64Encoding();
    return embedded;
}

bool decodeEmbeddedIr (const juce::String& encodedData, float scale, juce::AudioBuffer<float>& audio,
                       double& sampleRate)
{
    if (encodedData.isEmpty() || !hasPlausibleByteCount (encodedData))
        return false;

    juce::MemoryBlock stream;
    if (!stream.fromBase64Encoding (encodedData))
        return false;

    // The text may come from any preset or state, so its stream goes through the same reader as
    // users' files, and must be FLAC.
    AudioFileReader::Refusal refusal;
    const auto reader = AudioFileReader::openMemory (stream.getData(), stream.getSize(), AudioFamily::flac, refusal);
    if (reader == nullptr || reader->sampleRate() <= 0 || reader->numChannels() <= 0 || reader->numFrames() <= 0)
        return false;

    // Embedded IRs are never longer than a user file may be; a longer (or open-ended) stream is damaged.
    const double rate = reader->sampleRate();
    if (static_cast<double> (reader->numFrames()) > rate * maxUserSeconds)
        return false;

    // Our writer ends every stream where its header says; a stream that ends early is damaged.
    juce::AudioBuffer<float> decoded;
    if (reader->readFromStart (decoded, std::min (reader->numChannels(), 2), reader->numFrames()) !=
        reader->numFrames())
        return false;
    const int numChannels = decoded.getNumChannels();
    const int numSamples = decoded.getNumSamples();

    decoded.applyGain (scale);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* data = decoded.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
            if (!std::isfinite (data[i]))
                return false;
    }

    audio = std::move (decoded);
    sampleRate = rate;
    return true;
}
} // namespace cindral::ir
