#include "ir/AudioFileReader.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace cindral::ir
{
namespace
{
    // libsndfile keeps the error of a failed open in one global; opens take turns so that each
    // reads its own.
    std::mutex& openingMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    // libsndfile 1.2's numbers for channel counts it will not hold (too many, or not matching the
    // frame size): the file is of a kind we read, with a damaged header. Its system error means the
    // bytes could not be read. Every other refusal is a file it does not read.
    constexpr int tooManyChannelsError = 33;
    constexpr int badChannelCountError = 34;

    AudioFileReader::Refusal refusalFor (int error)
    {
        if (error == SF_ERR_SYSTEM || error == tooManyChannelsError || error == badChannelCountError)
            return AudioFileReader::Refusal::unreadable;
        return AudioFileReader::Refusal::notAudio;
    }

    bool isPlainEncoding (int subtype)
    {
        switch (subtype)
        {
            case SF_FORMAT_PCM_S8:
            case SF_FORMAT_PCM_U8:
            case SF_FORMAT_PCM_16:
            case SF_FORMAT_PCM_24:
            case SF_FORMAT_PCM_32:
            case SF_FORMAT_FLOAT:
            case SF_FORMAT_DOUBLE:
                return true;
            default:
                return false;
        }
    }

    // The frame count of an AIFF's COMM chunk, or -1. libsndfile takes the length from the sound
    // data chunk instead, which some writers count with its pad byte: one frame more than written.
    juce::int64 aiffFrameCount (SNDFILE* file)
    {
        SF_CHUNK_INFO wanted{};
        std::memcpy (wanted.id, "COMM", 4);
        wanted.id_size = 4;
        auto* chunk = sf_get_chunk_iterator (file, &wanted);
        SF_CHUNK_INFO found{};
        constexpr unsigned int longestComm = 256;
        if (chunk == nullptr || sf_get_chunk_size (chunk, &found) != SF_ERR_NO_ERROR || found.datalen < 6 ||
            found.datalen > longestComm)
            return -1;

        unsigned char bytes[longestComm] = {};
        found.data = bytes;
        if (sf_get_chunk_data (chunk, &found) != SF_ERR_NO_ERROR)
            return -1;
        // numChannels (2 bytes), then numSampleFrames, big-endian.
        return static_cast<juce::int64> ((juce::uint32 (bytes[2]) << 24) | (juce::uint32 (bytes[3]) << 16) |
                                         (juce::uint32 (bytes[4]) << 8) | juce::uint32 (bytes[5]));
    }

    bool startsWith (const unsigned char* bytes, const char* text)
    {
        return std::memcmp (bytes, text, std::strlen (text)) == 0;
    }
} // namespace

// The bytes libsndfile reads, through its virtual-I/O interface: memory, or a file descriptor read
// at explicit offsets. libsndfile never holds the descriptor itself (on a failed open its own
// descriptor path closes one it was told to leave open).
struct AudioFileReader::Source
{
    const char* data = nullptr; // memory, or
    int descriptor = -1;        // a file
    sf_count_t size = 0;
    sf_count_t position = 0;

    // Reads up to `count` bytes at `offset`; returns how many were read.
    sf_count_t readAt (sf_count_t offset, void* into, sf_count_t count) const
    {
        if (count <= 0 || offset < 0 || offset >= size)
            return 0;
        count = std::min (count, size - offset);
        if (data != nullptr)
        {
            std::memcpy (into, data + offset, static_cast<size_t> (count));
            return count;
        }
        sf_count_t done = 0;
        while (done < count)
        {
            const auto got = ::pread (descriptor, static_cast<char*> (into) + done, static_cast<size_t> (count - done),
                                      static_cast<off_t> (offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        return done;
    }

    bool readExactly (sf_count_t offset, unsigned char* into, sf_count_t count) const
    {
        return readAt (offset, into, count) == count;
    }

    // The leading bytes of each family: RIFF (or its big-endian and 64-bit forms) WAVE; FORM AIFF or
    // AIFC; fLaC, which may follow an ID3v2 tag.
    bool startsLike (AudioFamily family) const
    {
        unsigned char head[12] = {};
        if (!readExactly (0, head, sizeof (head)))
            return false;
        switch (family)
        {
            case AudioFamily::wav:
                return (startsWith (head, "RIFF") || startsWith (head, "RIFX") || startsWith (head, "RF64")) &&
                       startsWith (head + 8, "WAVE");
            case AudioFamily::aiff:
                return startsWith (head, "FORM") && (startsWith (head + 8, "AIFF") || startsWith (head + 8, "AIFC"));
            case AudioFamily::flac:
            {
                if (startsWith (head, "fLaC"))
                    return true;
                if (!startsWith (head, "ID3") || ((head[6] | head[7] | head[8] | head[9]) & 0x80) != 0)
                    return false;
                // The tag's size: four 7-bit bytes, after a 10-byte header (and before a 10-byte
                // footer when its flag is set).
                const auto tagSize = (sf_count_t (head[6]) << 21) | (sf_count_t (head[7]) << 14) |
                                     (sf_count_t (head[8]) << 7) | sf_count_t (head[9]);
                unsigned char marker[4] = {};
                return readExactly (10 + tagSize + ((head[5] & 0x10) != 0 ? 10 : 0), marker, sizeof (marker)) &&
                       startsWith (marker, "fLaC");
            }
        }
        return false;
    }

    static Source& of (void* user) { return *static_cast<Source*> (user); }

    static sf_count_t length (void* user) { return of (user).size; }

    static sf_count_t seek (sf_count_t offset, int whence, void* user)
    {
        auto& source = of (user);
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? source.position : source.size;
        if (offset < -base || offset > SF_COUNT_MAX - base)
            return -1;
        source.position = base + offset;
        return source.position;
    }

    static sf_count_t read (void* destination, sf_count_t count, void* user)
    {
        auto& source = of (user);
        const auto got = source.readAt (source.position, destination, count);
        source.position += got;
        return got;
    }

    static sf_count_t write (const void*, sf_count_t, void*) { return 0; }

    static sf_count_t tell (void* user) { return of (user).position; }
};

std::unique_ptr<AudioFileReader> AudioFileReader::openDescriptor (int descriptor, AudioFamily family, Refusal& refusal)
{
    struct stat status
    {
    };
    if (::fstat (descriptor, &status) != 0)
    {
        refusal = Refusal::unreadable;
        return nullptr;
    }
    auto source = std::make_unique<Source>();
    source->descriptor = descriptor;
    source->size = static_cast<sf_count_t> (status.st_size);
    return open (std::move (source), family, refusal);
}

std::unique_ptr<AudioFileReader> AudioFileReader::openMemory (const void* data, size_t size, AudioFamily family,
                                                              Refusal& refusal)
{
    auto source = std::make_unique<Source>();
    source->data = static_cast<const char*> (data);
    source->size = static_cast<sf_count_t> (size);
    return open (std::move (source), family, refusal);
}

std::unique_ptr<AudioFileReader> AudioFileReader::open (std::unique_ptr<Source> source, AudioFamily family,
                                                        Refusal& refusal)
{
    refusal = Refusal::notAudio;
    if (!source->startsLike (family))
        return nullptr;

    std::unique_ptr<AudioFileReader> reader (new AudioFileReader());
    reader->source = std::move (source);
    SF_VIRTUAL_IO io{ Source::length, Source::seek, Source::read, Source::write, Source::tell };
    SF_INFO info{};
    {
        const std::lock_guard<std::mutex> lock (openingMutex());
        auto* opened = sf_open_virtual (&io, SFM_READ, &info, reader->source.get());
        if (opened == nullptr)
        {
            refusal = refusalFor (sf_error (nullptr));
            return nullptr;
        }
        reader->adopt (opened, info);
    }
    if (!reader->isPlainAudioOf (family))
        return nullptr;
    refusal = Refusal::none;
    return reader;
}

void AudioFileReader::adopt (sf_private_tag* opened, const SF_INFO& info)
{
    file = opened;
    format = info.format;
    rate = info.samplerate;
    channels = info.channels;
    frames = static_cast<juce::int64> (info.frames);
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF)
        if (const auto claimed = aiffFrameCount (opened); claimed >= 0)
            frames = std::min (frames, claimed);
}

AudioFileReader::~AudioFileReader()
{
    if (file != nullptr)
        sf_close (file);
}

bool AudioFileReader::isPlainAudioOf (AudioFamily family) const noexcept
{
    const int container = format & SF_FORMAT_TYPEMASK;
    switch (family)
    {
        case AudioFamily::wav:
            return (container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX || container == SF_FORMAT_RF64) &&
                   isPlainEncoding (format & SF_FORMAT_SUBMASK);
        case AudioFamily::aiff:
            return container == SF_FORMAT_AIFF && isPlainEncoding (format & SF_FORMAT_SUBMASK);
        case AudioFamily::flac:
            return container == SF_FORMAT_FLAC;
    }
    return false;
}

juce::int64 AudioFileReader::readFromStart (juce::AudioBuffer<float>& out, int keepChannels, juce::int64 maxFrames)
{
    keepChannels = std::clamp (keepChannels, 1, channels);
    maxFrames = std::clamp<juce::int64> (maxFrames, 0, std::numeric_limits<int>::max());
    // A header can promise more than the file holds, so the buffer grows with what is read.
    const auto chunkFrames = static_cast<sf_count_t> (std::max (1, 16384 / channels));
    std::vector<float> interleaved (static_cast<size_t> (chunkFrames) * static_cast<size_t> (channels));
    juce::AudioBuffer<float> audio (keepChannels, static_cast<int> (std::min<juce::int64> (maxFrames, 65536)));
    juce::int64 done = 0;
    while (done < maxFrames)
    {
        const auto wanted = std::min<sf_count_t> (chunkFrames, maxFrames - done);
        const auto got = sf_readf_float (file, interleaved.data(), wanted);
        if (got <= 0)
            break;
        if (done + got > audio.getNumSamples())
            audio.setSize (keepChannels, static_cast<int> (std::min<juce::int64> (maxFrames, 2 * (done + got))), true,
                           false, true);
        for (int ch = 0; ch < keepChannels; ++ch)
        {
            auto* destination = audio.getWritePointer (ch, static_cast<int> (done));
            for (sf_count_t i = 0; i < got; ++i)
                destination[i] = interleaved[static_cast<size_t> (i * channels + ch)];
        }
        done += got;
    }
    audio.setSize (keepChannels, static_cast<int> (done), true, false, false);
    out = std::move (audio);
    return done;
}
} // namespace cindral::ir
