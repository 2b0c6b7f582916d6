/*
 * Exercises the loading of a user's own impulse responses, from reading a file to putting it into
 * a library slot. Most tests write a valid file into the fixture's temporary folder, read it
 * through the read helper and compare samples, rate or the exact error text. For damaged input, a
 * valid file's bytes are loaded, chunkOffset finds the field to change, one of the put helpers
 * overwrites it in the container's byte order, and the result is saved under a new name. The last
 * test goes through IrLibrary and checks that a failed load changes neither the slot's name nor
 * the saved state.
 */
#include "IrTestFiles.h"

#include "ir/IrFile.h"
#include "ir/IrLibrary.h"
#include "support/WaitingPipe.h"

#include <gtest/gtest.h>

namespace
{
using namespace cindral;
using namespace cindral::testing;

// Bundles the outcome of one read. The audio and rate have meaning when ok is true; otherwise
// error holds the message.
struct LoadResult
{
    bool ok;
    juce::String error;
    juce::AudioBuffer<float> audio;
    double rate;
};

LoadResult read (const juce::File& file)
{
    // The rate starts at -1, a value no file can have, so a test can see whether readIrFile wrote
    // to it.
    LoadResult r{ false, {}, {}, -1.0 };
    r.ok = ir::readIrFile (file, r.audio, r.rate, r.error);
    return r;
}

// Finds a four-character chunk id in a RIFF file's bytes.
size_t chunkOffset (const juce::MemoryBlock& bytes, const char* id)
{
    // Looks at each byte position instead of stepping from chunk to chunk, so the first match
    // wins. It works for AIFF too, whose outer header has the same size.
    const auto* data = static_cast<const char*> (bytes.getData());
    // The outer header takes 12 bytes: the container id, its size and the form type. Starting
    // after it means a real hit is never 0, which leaves 0 free to mean not found. The bound keeps
    // the four-byte compare inside the block.
    for (size_t i = 12; i + 4 <= bytes.getSize(); ++i)
        if (std::memcmp (data + i, id, 4) == 0)
            return i;
    return 0;
}

// Overwrites bytes in place, lowest first: 5000 is 0x1388, so two bytes become 88 13. The range
// must already exist, as the block does not grow.
void putLittleEndian (juce::MemoryBlock& bytes, size_t offset, juce::uint32 value, int numBytes)
{
    for (int b = 0; b < numBytes; ++b)
        bytes[offset + static_cast<size_t> (b)] = static_cast<char> ((value >> (8 * b)) & 0xff);
}

// The same for AIFF and FLAC fields, highest byte first: 1000000000 becomes 3B 9A CA 00.
void putBigEndian (juce::MemoryBlock& bytes, size_t offset, juce::uint32 value, int numBytes)
{
    for (int b = 0; b < numBytes; ++b)
        bytes[offset + static_cast<size_t> (b)] = static_cast<char> ((value >> (8 * (numBytes - 1 - b))) & 0xff);
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // The result of the load is not checked here. A failed read leaves the block empty, and the
    // tests that patch chunks notice because they assert that the ids were found.
    file.loadFileAsData (bytes);
    return bytes;
}

// GoogleTest builds a new fixture object for each test, so each has its own TemporaryFolder member
// and names such as base.wav can be used again.
class UserFiles : public ::testing::Test
{
protected:
    TemporaryFolder temp;
};

TEST_F (UserFiles, ReadsFilesOfEveryFormat)
{
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    // Repeats after 8 samples, with a different size and sign per channel. Sample 7 of channel 0
    // is 0.5 * 7 / 8 = 0.4375, and sample 5 of channel 1 is -0.25 * 5 / 8 = -0.15625, so a swap of
    // channels shows.
    const auto ramp = [] (int ch, int i) { return (ch == 0 ? 0.5f : -0.25f) * static_cast<float> (i % 8) / 8.0f; };

    ASSERT_TRUE (writeWav (temp.file ("a.wav"), 48000.0, 2, 480, ramp));
    ASSERT_TRUE (writeAudioFile (aiff, temp.file ("a.aiff"), 44100.0, 1, 441, 24, ramp));
    ASSERT_TRUE (writeAudioFile (aiff, temp.file ("b.aif"), 22050.0, 2, 220, 16, ramp));
    ASSERT_TRUE (writeAudioFile (flac, temp.file ("a.flac"), 96000.0, 2, 960, 24, ramp));

    struct Case
    {
        const char* name;
        double rate;
        int channels, samples;
    };
    for (const auto& c : { Case{ "a.wav", 48000.0, 2, 480 }, Case{ "a.aiff", 44100.0, 1, 441 },
                           Case{ "b.aif", 22050.0, 2, 220 }, Case{ "a.flac", 96000.0, 2, 960 } })
    {
        const auto r = read (temp.file (c.name));
        ASSERT_TRUE (r.ok) << c.name << ": " << r.error;
        EXPECT_EQ (r.rate, c.rate);
        EXPECT_EQ (r.audio.getNumChannels(), c.channels);
        EXPECT_EQ (r.audio.getNumSamples(), c.samples);
        // The tolerance covers the 16-bit file, whose quantising step is about 3.1e-5.
        EXPECT_NEAR (r.audio.getSample (0, 7), ramp (0, 7), 1.0e-4f) << c.name;
        // For the mono file this index is 0, so the same channel is checked at a second position.
        EXPECT_NEAR (r.audio.getSample (c.channels - 1, 5), ramp (c.channels - 1, 5), 1.0e-4f) << c.name;
    }
}

TEST_F (UserFiles, KeepsTenSecondsAndTwoChannels)
{
    // 30 seconds at 8 kHz are 240000 samples, of which the first 10 seconds, 80000, are kept. The
    // rest is cut without an error.
    ASSERT_TRUE (writeWav (temp.file ("long.wav"), 8000.0, 1, 8000 * 30, click, 16));
    const auto longFile = read (temp.file ("long.wav"));
    ASSERT_TRUE (longFile.ok) << longFile.error;
    EXPECT_EQ (longFile.audio.getNumSamples(), 80000);

    // Channel n holds the constant 0.1 * (n + 1). Reading back 0.1 and 0.2 shows that the first
    // two channels are taken as they are and that the other four are dropped, not mixed in.
    ASSERT_TRUE (writeWav (temp.file ("six.wav"), 48000.0, 6, 100,
                           [] (int ch, int) { return 0.1f * static_cast<float> (ch + 1); }));
    const auto six = read (temp.file ("six.wav"));
    ASSERT_TRUE (six.ok) << six.error;
    ASSERT_EQ (six.audio.getNumChannels(), 2);
    EXPECT_NEAR (six.audio.getSample (0, 50), 0.1f, 1.0e-5f);
    EXPECT_NEAR (six.audio.getSample (1, 50), 0.2f, 1.0e-5f);
}

TEST_F (UserFiles, SampleRateLimits)
{
    struct Case
    {
        double rate;
        const char* error; // empty when it loads
    };
    // Both limits, 8000 and 384000 Hz, are themselves allowed, and 7999 is already refused. The
    // message prints the rate in general number format, so values from a million up appear with an
    // exponent.
    for (const auto& c :
         { Case{ 4000.0, "Unsupported sample rate (4000 Hz)" }, Case{ 7999.0, "Unsupported sample rate (7999 Hz)" },
           Case{ 8000.0, "" }, Case{ 384000.0, "" }, Case{ 768000.0, "Unsupported sample rate (768000 Hz)" },
           Case{ 2822400.0, "Unsupported sample rate (2.8224e+06 Hz)" } })
    {
        const auto file = temp.file ("rate.wav");
        ASSERT_TRUE (writeWav (file, c.rate, 1, 64, click));
        const auto r = read (file);
        EXPECT_EQ (r.ok, juce::String (c.error).isEmpty()) << c.rate;
        EXPECT_EQ (r.error, c.error);
        // On refusal the rate keeps the -1 from read, so a caller must not rely on it to learn the
        // rejected value.
        EXPECT_EQ (r.rate, r.ok ? c.rate : -1.0) << "the rate is only set on success";
    }
}

TEST_F (UserFiles, ContentChecks)
{
    // The header and length are valid here, so the samples themselves must be examined to refuse
    // the file.
    ASSERT_TRUE (writeWav (temp.file ("zero.wav"), 48000.0, 2, 1000, [] (int, int) { return 0.0f; }));
    EXPECT_EQ (read (temp.file ("zero.wav")).error, "The file is silent");

    // One sample at 1e-5 is quiet but not silent (32-bit float keeps it exactly).
    ASSERT_TRUE (writeWav (
        temp.file ("tiny.wav"), 48000.0, 1, 100, [] (int, int i) { return i == 10 ? 1.0e-5f : 0.0f; }, 32));
    // 1e-5 is about a third of a 16-bit step, so a 16-bit file would have rounded it to zero and
    // been refused as silent.
    EXPECT_TRUE (read (temp.file ("tiny.wav")).ok);

    // A single NaN among 100 samples is enough for refusal. The others are 0.5, so the silence
    // check cannot be what fires, and the file is 32-bit float because integer samples cannot hold
    // a NaN.
    ASSERT_TRUE (writeWav (
        temp.file ("nan.wav"), 48000.0, 1, 100, [] (int, int i) { return i == 50 ? std::nanf ("") : 0.5f; }, 32));
    EXPECT_EQ (read (temp.file ("nan.wav")).error, "The file contains invalid samples");

    // A well-formed file with no frames has its own message, distinct from the one for silence.
    ASSERT_TRUE (writeWav (temp.file ("empty.wav"), 48000.0, 1, 0, click));
    EXPECT_EQ (read (temp.file ("empty.wav")).error, "The file contains no audio");
}

TEST_F (UserFiles, MissingAndForeignFiles)
{
    // A folder exists but is not a file, and a default juce::File has an empty path. Both get the
    // same message as a missing name.
    EXPECT_EQ (read (temp.folder).error, "File not found");
    EXPECT_EQ (read (temp.file ("nothing.wav")).error, "File not found");
    EXPECT_EQ (read (juce::File()).error, "File not found");

    // This file does exist, so it passes the lookup and fails later, as an unknown format.
    temp.file ("zero-length.wav").create();
    EXPECT_EQ (read (temp.file ("zero-length.wav")).error, "Not a supported audio file (use WAV, AIFF or FLAC)");

    // The bytes are the same as in a WAV that loads, so the extension alone causes the refusal.
    // The next case is the reverse: an accepted extension over foreign content.
    ASSERT_TRUE (writeWav (temp.file ("real.wav"), 48000.0, 1, 100, click));
    ASSERT_TRUE (temp.file ("real.wav").copyFileTo (temp.file ("real.txt")));
    EXPECT_EQ (read (temp.file ("real.txt")).error, "Not a supported audio file (use WAV, AIFF or FLAC)");

    temp.file ("text.flac").replaceWithText ("not audio at all");
    EXPECT_EQ (read (temp.file ("text.flac")).error, "Not a supported audio file (use WAV, AIFF or FLAC)");

    // A link to a file is that file.
    ASSERT_TRUE (temp.file ("real.wav").createSymbolicLink (temp.file ("link.wav"), false));
    EXPECT_TRUE (read (temp.file ("link.wav")).ok);
}

// A state can name any path as a user IR: a pipe blocks whoever opens it, a device never ends.
TEST_F (UserFiles, PipesAndDevicesAreNotFiles)
{
    ASSERT_TRUE (writeWav (temp.file ("real.wav"), 48000.0, 1, 100, click));
    // The pipe offers the bytes of a valid WAV under a .wav name, so neither its content nor its
    // name can be the reason for refusing it.
    const cindraltest::WaitingPipe pipe (temp.file ("pipe.wav"), bytesOf (temp.file ("real.wav")));
    // Without a pipe in place the path would simply be missing and give the same error, so the
    // loop below would prove nothing.
    ASSERT_TRUE (pipe.isReady());

    // The devices have no audio extension, yet the expected error is the one for a missing file.
    // The kind of file therefore has to be checked before the name.
    for (const auto& path : { temp.file ("pipe.wav"), juce::File ("/dev/zero"), juce::File ("/dev/null") })
    {
        const auto r = read (path);
        EXPECT_FALSE (r.ok) << path.getFullPathName();
        EXPECT_EQ (r.error, "File not found") << path.getFullPathName();
    }
}

// Headers that lie about the data must be caught before anything is allocated
// or read: the framework's readers trust them.
TEST_F (UserFiles, DamagedHeaders)
{
    ASSERT_TRUE (writeWav (temp.file ("base.wav"), 48000.0, 1, 48000, click, 16));
    juce::MemoryBlock original;
    ASSERT_TRUE (temp.file ("base.wav").loadFileAsData (original));
    // Offsets count from the chunk id, which takes 4 bytes, as does the size after it. In the fmt
    // chunk the channel count is then at 10, the sample rate at 12, the bytes per frame at 20 and
    // the bits per sample at 22.
    const size_t fmt = chunkOffset (original, "fmt "), data = chunkOffset (original, "data");
    ASSERT_GT (fmt, 0u);
    ASSERT_GT (data, 0u);

    struct Case
    {
        const char* name;
        std::function<void (juce::MemoryBlock&)> damage;
        const char* error;
    };
    const Case cases[] = {
        { "thousands of channels",
          [=] (juce::MemoryBlock& b)
          {
              // The frame size is changed along with the channel count: 5000 channels of 2 bytes
              // make 10000. The header stays consistent in itself, so the channel count is what
              // must stop the load, and the message differs from the other cases.
              putLittleEndian (b, fmt + 10, 5000, 2);
              putLittleEndian (b, fmt + 20, 10000, 2);
          },
          "The file could not be read" },
        { "no channels", [=] (juce::MemoryBlock& b) { putLittleEndian (b, fmt + 10, 0, 2); },
          "Not a supported audio file (use WAV, AIFF or FLAC)" },
        { "rate 0", [=] (juce::MemoryBlock& b) { putLittleEndian (b, fmt + 12, 0, 4); },
          "Not a supported audio file (use WAV, AIFF or FLAC)" },
        { "frames of 0 bytes",
          [=] (juce::MemoryBlock& b)
          {
              // Clears both the bytes per frame and the bits per sample. A reader that divides the
              // data size by the frame size would divide by zero.
              putLittleEndian (b, fmt + 20, 0, 2);
              putLittleEndian (b, fmt + 22, 0, 2);
          },
          "Not a supported audio file (use WAV, AIFF or FLAC)" },
    };
    for (const auto& c : cases)
    {
        // Each case damages its own copy, so the changes do not add up.
        auto bytes = original;
        c.damage (bytes);
        const auto file = temp.file (juce::String (c.name).replaceCharacter (' ', '-') + ".wav");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto r = read (file);
        EXPECT_FALSE (r.ok) << c.name;
        EXPECT_EQ (r.error, c.error) << c.name;
    }
}

// A truncated recording, or a file written as a stream whose sizes were never filled in, holds
// fewer frames than its header claims: it loads the frames it holds, and never more than claimed.
TEST_F (UserFiles, HeadersClaimingMoreThanTheFileHoldsReadWhatIsThere)
{
    constexpr int written = 48000;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    ASSERT_TRUE (writeWav (temp.file ("base.wav"), 48000.0, 1, written, click, 16));
    ASSERT_TRUE (writeAudioFile (aiff, temp.file ("base.aiff"), 48000.0, 1, written, 16, click));
    ASSERT_TRUE (writeAudioFile (flac, temp.file ("base.flac"), 48000.0, 1, written, 16, click));
    const auto wav = bytesOf (temp.file ("base.wav")), aif = bytesOf (temp.file ("base.aiff")),
               fla = bytesOf (temp.file ("base.flac"));
    const size_t wavData = chunkOffset (wav, "data"), comm = chunkOffset (aif, "COMM"),
                 ssnd = chunkOffset (aif, "SSND");
    ASSERT_GT (wavData, 0u);
    ASSERT_GT (comm, 0u);
    ASSERT_GT (ssnd, 0u);
    // The FLAC case below patches fixed offsets, which are right only if the stream marker is at
    // byte 0.
    ASSERT_EQ (std::memcmp (fla.getData(), "fLaC", 4), 0);
    const size_t wavHalf = wav.getSize() / 2 + 1, aifHalf = aif.getSize() / 2 + 1;
    // The 8 bytes are the id and size of the data chunk, and a mono 16-bit frame takes 2 bytes.
    // Integer division drops a frame that was cut in the middle.
    const int wavHalfFrames = static_cast<int> ((wavHalf - wavData - 8) / 2);
    // SSND has 8 more bytes before the samples, its offset and block size fields, hence 16.
    const int aifHalfFrames = static_cast<int> ((aifHalf - ssnd - 16) / 2);

    struct Case
    {
        const char* name;
        // A reference, so the table holds no copies of the audio. The blocks are locals of the
        // test declared before the table and outlive it.
        const juce::MemoryBlock& original;
        std::function<void (juce::MemoryBlock&)> change;
        int frames; // 0: some, fewer than written
    };
    const Case cases[] = {
        { "truncated.wav", wav, [=] (juce::MemoryBlock& b) { b.setSize (wavHalf); }, wavHalfFrames },
        { "data-beyond-the-end.wav", wav,
          [=] (juce::MemoryBlock& b) { putLittleEndian (b, wavData + 4, 0x7ffffff0u, 4); }, written },
        { "streamed.wav", wav,
          [=] (juce::MemoryBlock& b)
          {
              // Offset 4 is the size in the outer RIFF header. Together with the data size it is
              // set to the largest 32-bit value, as when a writer could not go back to fill them
              // in.
              putLittleEndian (b, 4, 0xffffffffu, 4);
              putLittleEndian (b, wavData + 4, 0xffffffffu, 4);
          },
          written },
        { "data-claims-100.wav", wav, [=] (juce::MemoryBlock& b) { putLittleEndian (b, wavData + 4, 200, 4); }, 100 },
        { "truncated.aiff", aif, [=] (juce::MemoryBlock& b) { b.setSize (aifHalf); }, aifHalfFrames },
        { "billion-frames.aiff", aif,
          [=] (juce::MemoryBlock& b)
          {
              // In COMM the frame count follows the id, the size and the 2-byte channel count, so
              // it is at 10. The SSND size is raised as well, so both fields overstate the content
              // and the end of the file has to set the limit.
              putBigEndian (b, comm + 10, 1000000000u, 4);
              putBigEndian (b, ssnd + 4, 0x7ffffff0u, 4);
          },
          written },
        { "comm-claims-100.aiff", aif, [=] (juce::MemoryBlock& b) { putBigEndian (b, comm + 10, 100, 4); }, 100 },
        // The last few frames of silence cut off (each is a few bytes).
        { "truncated.flac", fla, [] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 40); }, 0 },
        // STREAMINFO's 36-bit sample count at 0: "unknown", as encoders writing to a pipe leave it.
        { "unknown-length.flac", fla,
          [] (juce::MemoryBlock& b)
          {
              // The 36 bits are the low half of byte 21 and the four bytes after it. The high half
              // of byte 21 belongs to the bit depth, so the mask keeps it; clearing the whole byte
              // would change the sample format.
              b[21] = static_cast<char> (b[21] & 0xf0);
              putBigEndian (b, 22, 0, 4);
          },
          written },
    };
    for (const auto& c : cases)
    {
        auto bytes = c.original;
        c.change (bytes);
        const auto file = temp.file (c.name);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto r = read (file);
        ASSERT_TRUE (r.ok) << c.name << ": " << r.error;
        // An exact count for the FLAC cut is not fixed, because how many frames 40 bytes hold
        // depends on the encoder. It just has to lie between nothing and the full length.
        if (c.frames > 0)
            EXPECT_EQ (r.audio.getNumSamples(), c.frames) << c.name;
        else
            EXPECT_TRUE (r.audio.getNumSamples() > 0 && r.audio.getNumSamples() < written) << c.name;
        // Checks each loaded frame against the source, so reaching the right count by padding or
        // shifting samples would not pass.
        for (int i = 0; i < r.audio.getNumSamples(); ++i)
            ASSERT_NEAR (r.audio.getSample (0, i), click (0, i), 1.0e-4f) << c.name << " @" << i;
    }
}

// Frames below 8 bits (and of 0 bits) cannot be read safely by every reader; they stay refused.
TEST_F (UserFiles, SubByteAiffFramesAreRefused)
{
    juce::AiffAudioFormat aiff;
    ASSERT_TRUE (writeAudioFile (aiff, temp.file ("base.aiff"), 48000.0, 1, 100, 16, click));
    const auto original = bytesOf (temp.file ("base.aiff"));
    const size_t comm = chunkOffset (original, "COMM");
    ASSERT_GT (comm, 0u);
    // 7 is the largest depth below the limit of 8, and 0 would give frames of no size.
    for (const juce::uint32 bits : { 0u, 4u, 7u })
    {
        auto bytes = original;
        // The bit depth is at 14 in COMM, after the 2-byte channel count and the 4-byte frame
        // count. The rest of the file stays a valid 16-bit recording.
        putBigEndian (bytes, comm + 14, bits, 2);
        const auto file = temp.file ("bits-" + juce::String (bits) + ".aiff");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        EXPECT_EQ (read (file).error, "Not a supported audio file (use WAV, AIFF or FLAC)") << bits;
    }
}

TEST_F (UserFiles, LoadNamesTheSlotAndFailuresLeaveItAlone)
{
    // Declared before the library they are passed to, so they are destroyed after it.
    IrHandoff a, b;
    IrLibrary library (a, b, [] (int) { return IrLibrary::Request{ 18, 1.0f, 0 }; });

    ASSERT_TRUE (writeWav (temp.file ("room.v2.wav"), 48000.0, 2, 480, click));
    juce::String error;
    ASSERT_TRUE (library.loadUserFile (1, temp.file ("room.v2.wav"), error)) << error;
    // Only the last extension is removed, so the dot within the name survives.
    EXPECT_EQ (library.userName (1), "room.v2");
    EXPECT_TRUE (library.hasUserIr (1));
    // Loading into slot 1 must leave slot 0 without a user response.
    EXPECT_FALSE (library.hasUserIr (0));

    // Taken after the successful load, as the reference that the saved state must still match
    // after each failure.
    juce::ValueTree before ("State");
    library.writeState (before);

    ASSERT_TRUE (writeWav (temp.file ("silent.wav"), 48000.0, 1, 100, [] (int, int) { return 0.0f; }));
    ASSERT_TRUE (writeWav (temp.file ("low.wav"), 4000.0, 1, 100, click));
    // The four failures arise at different stages: silent samples, a rate below the limit, a
    // folder, and a path that does not exist.
    for (const auto& bad : { temp.file ("silent.wav"), temp.file ("low.wav"), temp.folder, temp.file ("none.aiff") })
    {
        EXPECT_FALSE (library.loadUserFile (1, bad, error)) << bad.getFullPathName();
        EXPECT_FALSE (error.isEmpty());
        EXPECT_EQ (library.userName (1), "room.v2");
        juce::ValueTree after ("State");
        library.writeState (after);
        // Compares the whole saved tree, so a path or setting changed by a failed load shows up
        // even if the name is still right.
        EXPECT_TRUE (after.isEquivalentTo (before));
    }

    // The path is split as text, so a Windows path gives its file name on other platforms too,
    // where a backslash is not a separator.
    EXPECT_EQ (ir::userIrDisplayName ("C:\\IRs\\My Cab.v3.flac"), "My Cab.v3");
    EXPECT_EQ (ir::userIrDisplayName ("/irs/plain"), "plain");
    // The dot is in the folder's name. Searching for the last dot before removing the folder would
    // cut the path in the wrong place.
    EXPECT_EQ (ir::userIrDisplayName ("/irs.d/plain"), "plain");
}
} // namespace
