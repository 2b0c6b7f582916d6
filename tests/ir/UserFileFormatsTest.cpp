#include "IrTestFiles.h"

#include "ir/IrFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

namespace
{
using namespace cindral;
using namespace cindral::testing;

enum class Writer
{
    framework,
    libsndfile
};

enum class Container
{
    wav,
    aiff,
    flac
};

struct Encoding
{
    int bits;
    bool isFloat;
};

// A signal that differs per channel and per sample and reaches near full scale both ways.
float testSignal (int channel, int index)
{
    const auto phase = 0.37 * (index + 1) + 1.3 * channel;
    return static_cast<float> (0.93 * std::sin (phase) * std::pow (0.995, index)) * (channel % 2 == 0 ? 1.0f : -0.7f);
}

const char* extensionOf (Container container)
{
    return container == Container::wav ? "wav" : container == Container::aiff ? "aiff" : "flac";
}

bool writeWithFramework (const juce::File& file, Container container, Encoding encoding, int channels, double rate,
                         int frames)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::AudioFormat& format = container == Container::wav    ? static_cast<juce::AudioFormat&> (wav)
                                : container == Container::aiff ? static_cast<juce::AudioFormat&> (aiff)
                                                               : static_cast<juce::AudioFormat&> (flac);
    return writeAudioFile (format, file, rate, channels, frames, encoding.bits, testSignal);
}

bool writeWithLibsndfile (const juce::File& file, Container container, Encoding encoding, int channels, double rate,
                          int frames)
{
    const int major = container == Container::wav    ? SF_FORMAT_WAV
                      : container == Container::aiff ? SF_FORMAT_AIFF
                                                     : SF_FORMAT_FLAC;
    int subtype = encoding.isFloat      ? SF_FORMAT_FLOAT
                  : encoding.bits == 8  ? SF_FORMAT_PCM_S8
                  : encoding.bits == 16 ? SF_FORMAT_PCM_16
                  : encoding.bits == 24 ? SF_FORMAT_PCM_24
                                        : SF_FORMAT_PCM_32;
    if (container == Container::wav && subtype == SF_FORMAT_PCM_S8)
        subtype = SF_FORMAT_PCM_U8; // 8-bit WAV is unsigned

    SF_INFO info{};
    info.samplerate = static_cast<int> (rate);
    info.channels = channels;
    info.format = major | subtype;
    auto* out = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (out == nullptr)
        return false;
    std::vector<float> interleaved (static_cast<size_t> (frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            interleaved[static_cast<size_t> (i * channels + ch)] = testSignal (ch, i);
    const bool written = sf_writef_float (out, interleaved.data(), frames) == frames;
    return sf_close (out) == 0 && written;
}

// What the framework's own readers, which read these files before, make of the first two channels.
bool readWithFramework (const juce::File& file, juce::AudioBuffer<float>& audio)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return false;
    const int channels = std::min (static_cast<int> (reader->numChannels), 2);
    audio.setSize (channels, static_cast<int> (reader->lengthInSamples));
    return reader->read (audio.getArrayOfWritePointers(), channels, 0, audio.getNumSamples());
}

// Every writer, container, sample encoding, channel count and rate a user's file comes in reads the
// very samples it read before, and those are the written signal to within the encoding's step.
TEST (UserFileFormats, ReadTheSameSamplesAsTheFrameworksReaders)
{
    TemporaryFolder temp;
    constexpr int frames = 301;
    struct Combination
    {
        Writer writer;
        Container container;
        Encoding encoding;
    };
    const Combination combinations[] = {
        { Writer::framework, Container::wav, { 8, false } },    { Writer::framework, Container::wav, { 16, false } },
        { Writer::framework, Container::wav, { 24, false } },   { Writer::framework, Container::wav, { 32, true } },
        { Writer::framework, Container::aiff, { 8, false } },   { Writer::framework, Container::aiff, { 16, false } },
        { Writer::framework, Container::aiff, { 24, false } },  { Writer::framework, Container::flac, { 16, false } },
        { Writer::framework, Container::flac, { 24, false } },  { Writer::libsndfile, Container::wav, { 8, false } },
        { Writer::libsndfile, Container::wav, { 16, false } },  { Writer::libsndfile, Container::wav, { 24, false } },
        { Writer::libsndfile, Container::wav, { 32, false } },  { Writer::libsndfile, Container::wav, { 32, true } },
        { Writer::libsndfile, Container::aiff, { 8, false } },  { Writer::libsndfile, Container::aiff, { 16, false } },
        { Writer::libsndfile, Container::aiff, { 24, false } }, { Writer::libsndfile, Container::aiff, { 32, false } },
        { Writer::libsndfile, Container::aiff, { 32, true } },  { Writer::libsndfile, Container::flac, { 8, false } },
        { Writer::libsndfile, Container::flac, { 16, false } }, { Writer::libsndfile, Container::flac, { 24, false } },
    };
    int checked = 0;
    for (const auto& c : combinations)
        for (const int channels : { 1, 2, 6 })
            for (const double rate : { 44100.0, 48000.0, 96000.0, 384000.0 })
            {
                const auto name = juce::String (c.writer == Writer::framework ? "juce" : "sndfile") + "-" +
                                  juce::String (c.encoding.bits) + (c.encoding.isFloat ? "f" : "i") + "-" +
                                  juce::String (channels) + "ch-" + juce::String (static_cast<int> (rate)) + "." +
                                  extensionOf (c.container);
                const auto file = temp.file (name);
                const bool written = c.writer == Writer::framework
                                         ? writeWithFramework (file, c.container, c.encoding, channels, rate, frames)
                                         : writeWithLibsndfile (file, c.container, c.encoding, channels, rate, frames);
                ASSERT_TRUE (written) << name;

                juce::AudioBuffer<float> before;
                ASSERT_TRUE (readWithFramework (file, before)) << name;

                juce::AudioBuffer<float> audio;
                double readRate = 0.0;
                juce::String error;
                ASSERT_TRUE (ir::readIrFile (file, audio, readRate, error)) << name << ": " << error;
                EXPECT_EQ (readRate, rate) << name;
                ASSERT_EQ (audio.getNumChannels(), std::min (channels, 2)) << name;
                // An odd count of 8-bit mono frames leaves a pad byte, which libsndfile's AIFF writer
                // counts as one more frame and the framework's does not.
                ASSERT_EQ (audio.getNumSamples(), before.getNumSamples()) << name;
                ASSERT_GE (audio.getNumSamples(), frames) << name;

                // Writers scale by one step less than full scale before rounding: 1.5 steps at most.
                const float step = c.encoding.isFloat ? 1.0e-7f : 1.5f * std::ldexp (1.0f, 1 - c.encoding.bits);
                for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                    for (int i = 0; i < audio.getNumSamples(); ++i)
                    {
                        ASSERT_EQ (audio.getSample (ch, i), before.getSample (ch, i))
                            << name << " ch " << ch << " @" << i;
                        if (i < frames)
                        {
                            ASSERT_NEAR (audio.getSample (ch, i), testSignal (ch, i), step)
                                << name << " ch " << ch << " @" << i;
                        }
                    }
                file.deleteFile();
                ++checked;
            }
    EXPECT_EQ (checked, 22 * 3 * 4);
}
} // namespace
