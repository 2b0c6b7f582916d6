#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>

struct sf_private_tag;
struct SF_INFO;

namespace cindral::ir
{
// The audio file families a user IR may come in.
enum class AudioFamily
{
    wav,  // RIFF WAV, extensible included, and RF64
    aiff, // AIFF and AIFF-C
    flac
};

// libsndfile's reader, opened on a file descriptor or on bytes in memory. It reads what the file
// really holds: a header that claims more than is there (a truncated recording, a WAV streamed with
// sizes 0xFFFFFFFF) ends the data where the file ends. Any thread; one reader is not shared.
class AudioFileReader
{
public:
    enum class Refusal
    {
        none,
        notAudio,  // not a file of a kind the library reads
        unreadable // of such a kind, but the header cannot be used or reading failed
    };

    // Opens a file of `family` only: its first bytes must show that family before libsndfile,
    // which tells formats by their content, reads any of it, so no other format's decoder ever
    // sees the bytes. Then the header must describe integer or floating-point samples that are read
    // without a codec of their own (any FLAC qualifies).
    // `descriptor` stays the caller's (read at explicit offsets, never closed); it must stay open
    // while the reader lives.
    static std::unique_ptr<AudioFileReader> openDescriptor (int descriptor, AudioFamily family, Refusal& refusal);

    // The bytes must outlive the reader.
    static std::unique_ptr<AudioFileReader> openMemory (const void* data, size_t size, AudioFamily family,
                                                        Refusal& refusal);

    ~AudioFileReader();
    AudioFileReader (const AudioFileReader&) = delete;
    AudioFileReader& operator= (const AudioFileReader&) = delete;

    int sampleRate() const noexcept { return rate; }
    int numChannels() const noexcept { return channels; }

    // Frames the header claims, cut to what the file holds where the container tells; FLAC
    // streams of unknown length claim the largest count.
    juce::int64 numFrames() const noexcept { return frames; }

    // Reads once, right after opening: at most `maxFrames` frames of the first `keepChannels` channels, into
    // `out` sized to the frames read (integers scaled to -1..1). Stops where the data ends.
    // Returns the number of frames read.
    juce::int64 readFromStart (juce::AudioBuffer<float>& out, int keepChannels, juce::int64 maxFrames);

private:
    struct Source;
    AudioFileReader() = default;
    static std::unique_ptr<AudioFileReader> open (std::unique_ptr<Source> source, AudioFamily family, Refusal& refusal);
    void adopt (sf_private_tag* opened, const SF_INFO& info);
    bool isPlainAudioOf (AudioFamily family) const noexcept;

    sf_private_tag* file = nullptr;
    std::unique_ptr<Source> source;
    int format = 0;
    int rate = 0;
    int channels = 0;
    juce::int64 frames = 0;
};
} // namespace cindral::ir
