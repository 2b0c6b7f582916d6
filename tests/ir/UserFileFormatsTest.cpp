/*
 * Checks which audio files readIrFile accepts and that it decodes them exactly as the framework's
 * readers do. The first test writes one known signal with two different encoders over a grid of
 * containers, encodings, channel counts and rates, then decodes each file through
 * readWithFramework and readIrFile and compares the samples. The second writes various formats
 * with libsndfile and copies each under three extensions, so that name and content agree in some
 * cases and clash in the others. Container and Encoding describe a file without regard to the
 * encoder, and the write helpers translate them into each library's own terms.
 */
#include "IrTestFiles.h"

#include "ir/IrFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

namespace
{
using namespace cindral;
using namespace cindral::testing;

// Selects the encoder. The two can differ in details such as how they count a pad byte, so a file
// from one does not stand in for a file from the other.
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

// The framework path passes on just the bit depth. There isFloat affects only the file name and
// the tolerance, so it must match what that writer produces at the given depth, which is float for
// 32-bit WAV.
struct Encoding
{
    int bits;
    bool isFloat;
};

// A signal that differs per channel and per sample and reaches near full scale both ways.
float testSignal (int channel, int index)
{
    // Using index + 1 keeps the first sample of channel 0 away from zero: it is 0.93 * sin (0.37),
    // about 0.34.
    const auto phase = 0.37 * (index + 1) + 1.3 * channel;
    // The envelope falls to about 0.22 of its start by frame 300, so the last frames still carry
    // signal. Odd channels are inverted and scaled by 0.7, so swapped or mixed channels show up.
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
    // The casts give the branches of the conditional one common type, so it yields a reference to
    // one of the local objects and not a copy. The reference is valid until this function returns.
    juce::AudioFormat& format = container == Container::wav    ? static_cast<juce::AudioFormat&> (wav)
                                : container == Container::aiff ? static_cast<juce::AudioFormat&> (aiff)
                                                               : static_cast<juce::AudioFormat&> (flac);
    return writeAudioFile (format, file, rate, channels, frames, encoding.bits, testSignal);
}

bool writeSndfile (const juce::File& file, int format, int channels, double rate, int frames)
{
    // Zeroed first, since sf_open reads the rate, channel count and format from it in write mode.
    SF_INFO info{};
    info.samplerate = static_cast<int> (rate);
    info.channels = channels;
    info.format = format;
    auto* out = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (out == nullptr)
        return false;
    // libsndfile takes frames interleaved, so channel ch of frame i sits at i * channels + ch.
    // With 2 channels, frame 3 of channel 1 is element 7.
    std::vector<float> interleaved (static_cast<size_t> (frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            interleaved[static_cast<size_t> (i * channels + ch)] = testSignal (ch, i);
    const bool written = sf_writef_float (out, interleaved.data(), frames) == frames;
    // sf_close stands on the left so that it runs even after a short write. With the operands
    // swapped, a failed write would skip it and leave the file open.
    return sf_close (out) == 0 && written;
}

bool writeWithLibsndfile (const juce::File& file, Container container, Encoding encoding, int channels, double rate,
                          int frames)
{
    const int major = container == Container::wav    ? SF_FORMAT_WAV
                      : container == Container::aiff ? SF_FORMAT_AIFF
                                                     : SF_FORMAT_FLAC;
    // isFloat is tested before the depth because 32 bits can mean either float or integer samples.
    int subtype = encoding.isFloat      ? SF_FORMAT_FLOAT
                  : encoding.bits == 8  ? SF_FORMAT_PCM_S8
                  : encoding.bits == 16 ? SF_FORMAT_PCM_16
                  : encoding.bits == 24 ? SF_FORMAT_PCM_24
                                        : SF_FORMAT_PCM_32;
    if (container == Container::wav && subtype == SF_FORMAT_PCM_S8)
        subtype = SF_FORMAT_PCM_U8; // 8-bit WAV is unsigned

    return writeSndfile (file, major | subtype, channels, rate, frames);
}

// What the framework's own readers, which read these files before, make of the first two channels.
bool readWithFramework (const juce::File& file, juce::AudioBuffer<float>& audio)
{
    // Decodes through the framework alone, without readIrFile, so its result can serve as the
    // reference. At most two channels are read, to match what readIrFile keeps.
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
    // The odd count makes 8-bit mono data 301 bytes long, which is the case that needs a pad byte.
    constexpr int frames = 301;
    struct Combination
    {
        Writer writer;
        Container container;
        Encoding encoding;
    };
    // Nine framework and thirteen libsndfile combinations. The framework's 32-bit WAV is listed as
    // float, and the 32-bit integer files come from libsndfile alone.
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
                // Spells out the whole combination, for instance juce-24i-2ch-48000.aiff, so a
                // failure message identifies its case. The extension has to fit the container,
                // because the reader refuses a mismatch.
                const auto name = juce::String (c.writer == Writer::framework ? "juce" : "sndfile") + "-" +
                                  juce::String (c.encoding.bits) + (c.encoding.isFloat ? "f" : "i") + "-" +
                                  juce::String (channels) + "ch-" + juce::String (static_cast<int> (rate)) + "." +
                                  extensionOf (c.container);
                const auto file = temp.file (name);
                const bool written = c.writer == Writer::framework
                                         ? writeWithFramework (file, c.container, c.encoding, channels, rate, frames)
                                         : writeWithLibsndfile (file, c.container, c.encoding, channels, rate, frames);
                ASSERT_TRUE (written) << name;

                // The reference is decoded from the very file that readIrFile gets next, so any
                // difference comes from the readers and not from the encoding.
                juce::AudioBuffer<float> before;
                ASSERT_TRUE (readWithFramework (file, before)) << name;

                juce::AudioBuffer<float> audio;
                double readRate = 0.0;
                juce::String error;
                ASSERT_TRUE (ir::readIrFile (file, audio, readRate, error)) << name << ": " << error;
                EXPECT_EQ (readRate, rate) << name;
                // Files with 6 channels come back with 2, and mono files stay mono.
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
                        // Runs over the full decoded length, so a pad byte that was counted as a
                        // frame has to match as well. Equality is exact: both readers must scale
                        // integers to float in the same way.
                        ASSERT_EQ (audio.getSample (ch, i), before.getSample (ch, i))
                            << name << " ch " << ch << " @" << i;
                        // A frame past the written count has no source value to compare with.
                        if (i < frames)
                        {
                            // At 16 bits the tolerance is 1.5 * 2^-15, about 4.6e-5, and at 8 bits
                            // it is 1.5 / 128, about 0.012.
                            ASSERT_NEAR (audio.getSample (ch, i), testSignal (ch, i), step)
                                << name << " ch " << ch << " @" << i;
                        }
                    }
                // Keeps the folder from filling up with one file for each of the 264 combinations.
                file.deleteFile();
                ++checked;
            }
    // Fails if a loop was cut short or an entry of the table was dropped without updating the
    // count: 22 * 3 * 4 = 264.
    EXPECT_EQ (checked, 22 * 3 * 4);
}
// libsndfile tells formats by their content; a file of another format under one of our names, or
// of one family under another's name, is refused before any other format's decoder reads it.
TEST (UserFileFormats, OnlyTheFamilyTheNameGivesIsRead)
{
    TemporaryFolder temp;
    // Needs no extension, because writeSndfile takes the format from its argument. The same path
    // is written again for each entry.
    const auto source = temp.file ("source");
    struct Other
    {
        const char* name;
        int format;
    };
    // The name doubles as the expectation: a file loads when its entry's name equals the
    // extension. The last two are WAV containers whose names match no extension, so these
    // encodings must be refused even as .wav. Of the 30 copies, three load.
    const Other others[] = {
        { "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III },
        { "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS },
        { "au", SF_FORMAT_AU | SF_FORMAT_PCM_16 },
        { "caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16 },
        { "w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16 },
        { "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 },
        { "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 },
        { "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16 },
        { "ulaw-wav", SF_FORMAT_WAV | SF_FORMAT_ULAW },
        { "adpcm-wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM },
    };
    for (const auto& other : others)
    {
        ASSERT_TRUE (writeSndfile (source, other.format, 1, 48000.0, 4800)) << other.name;
        for (const char* extension : { "wav", "aiff", "flac" })
        {
            const auto named = temp.file (juce::String (other.name) + "." + extension);
            ASSERT_TRUE (source.copyFileTo (named));
            juce::AudioBuffer<float> audio;
            double rate = -1.0;
            juce::String error;
            const bool loaded = ir::readIrFile (named, audio, rate, error);
            EXPECT_EQ (loaded, juce::String (other.name) == extension) << named.getFileName() << ": " << error;
            // On success the expression above prints the error merely as context. The text itself
            // is checked for refusals, and it is the same one whatever the reason.
            if (!loaded)
            {
                EXPECT_EQ (error, "Not a supported audio file (use WAV, AIFF or FLAC)") << named.getFileName();
            }
        }
    }

    // FLAC may sit behind an ID3v2 tag.
    ASSERT_TRUE (writeSndfile (source, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 48000.0, 4800));
    // The length is passed explicitly because the header contains zero bytes, which would end a
    // plain C string. Its last byte, 0x40, is the size of the tag body, 64 bytes.
    juce::MemoryBlock tagged ("ID3\x03\x00\x00\x00\x00\x00\x40", 10);
    // Grows the block by that body and fills it with zeros, so the FLAC stream starts at byte 74.
    // If the size in the header and this length disagreed, a reader skipping the tag would miss
    // the stream.
    tagged.setSize (10 + 0x40, true);
    juce::MemoryBlock stream;
    ASSERT_TRUE (source.loadFileAsData (stream));
    tagged.append (stream.getData(), stream.getSize());
    ASSERT_TRUE (temp.file ("tagged.flac").replaceWithData (tagged.getData(), tagged.getSize()));
    juce::AudioBuffer<float> audio;
    double rate = -1.0;
    juce::String error;
    EXPECT_TRUE (ir::readIrFile (temp.file ("tagged.flac"), audio, rate, error)) << error;
    // The tag must not cost or add frames.
    EXPECT_EQ (audio.getNumSamples(), 4800);
}
} // namespace
