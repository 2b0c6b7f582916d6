/*
 * Follows a user's impulse response through saving and restoring. A slot is stored as a "Slot"
 * child of a "UserIRs" section with its name, path, rate and scale, plus a FLAC copy as text when
 * that is small enough. Reading takes the embedded copy if it decodes, else the file at the path,
 * and otherwise keeps the name and marks the slot missing. Presets carry the same section in an
 * "Extras" tree, where a slot without embedded data refers to a resource file. The codec is tested
 * first, then the library on top of it.
 */
#include "IrTestFiles.h"

#include "ir/EmbeddedIr.h"
#include "ir/IrLibrary.h"
#include "ir/IrShaping.h"
#include "ir/Xorshift64Star.h"

#include <gtest/gtest.h>

namespace
{
using namespace cindral;
using namespace cindral::testing;

struct Requests
{
    // Both slots start on the user entry, so what is loaded or missing there shows in the display
    // and the notes.
    std::atomic<int> index[2]{ { 18 }, { 18 } };

    IrLibrary::RequestProvider provider()
    {
        return [this] (int slot) { return IrLibrary::Request{ index[slot].load(), 1.0f, 0 }; };
    }
};

// Builds a slot as writeState() stores it, with the rate and scale fixed. Empty data adds no
// property at all, which stands for a slot whose audio was not embedded.
juce::ValueTree slotChild (int index, const juce::String& name, const juce::String& path, const juce::String& data = {})
{
    juce::ValueTree slot ("Slot");
    slot.setProperty ("index", index, nullptr);
    slot.setProperty ("name", name, nullptr);
    slot.setProperty ("path", path, nullptr);
    slot.setProperty ("rate", 48000.0, nullptr);
    slot.setProperty ("scale", 1.0, nullptr);
    if (data.isNotEmpty())
        slot.setProperty ("data", data, nullptr);
    return slot;
}

juce::ValueTree stateWith (std::initializer_list<juce::ValueTree> slots)
{
    juce::ValueTree state ("Params"), section ("UserIRs");
    // A ValueTree is a handle to shared data, so the slots passed in become the section's children
    // themselves. One that already has a parent must be copied first.
    for (const auto& s : slots)
        section.appendChild (s, nullptr);
    state.appendChild (section, nullptr);
    return state;
}

// What a host saves and gives back: the tree as XML text.
juce::ValueTree throughXml (const juce::ValueTree& tree) { return juce::ValueTree::fromXml (tree.toXmlString()); }

class IrState : public ::testing::Test
{
protected:
    juce::File writeClick (const juce::String& name, double rate = 48000.0, int channels = 2)
    {
        const auto file = temp.file (name);
        // EXPECT rather than ASSERT, because a function that returns a value cannot use the
        // asserting form.
        EXPECT_TRUE (writeWav (file, rate, channels, 2000, click));
        return file;
    }

    void load (int slot, const juce::File& file)
    {
        juce::String error;
        ASSERT_TRUE (library.loadUserFile (slot, file, error)) << error;
    }

    Requests requests;
    IrHandoff handoffA, handoffB;
    // Declared after the requests and hand-offs it uses, so it is destroyed before them. No sample
    // rate is set here: loading, saving and restoring work without one, and tests that check the
    // display set it themselves.
    IrLibrary library{ handoffA, handoffB, requests.provider() };
    TemporaryFolder temp;
};

TEST (EmbeddedIr, FlacRoundTripRestoresTheLevel)
{
    juce::AudioBuffer<float> audio (2, 3000);
    // A fixed seed makes the noise the same on each run.
    ir::Xorshift64Star rng (5);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 3000; ++i)
            audio.setSample (ch, i, static_cast<float> ((2.0 * rng.next() - 1.0) * 0.5 * std::exp (-i / 500.0)));
    const float peak = ir::peakMagnitude (audio);

    const auto embedded = ir::encodeEmbeddedIr (audio, 44100.0);
    // The encoder divides by this scale, so the stored audio peaks at 0.99 whatever its level was;
    // a peak of 0.5 gives a scale of 0.505. Decoding multiplies by it again.
    EXPECT_FLOAT_EQ (embedded.scale, peak / 0.99f);
    ASSERT_TRUE (embedded.encodedData.isNotEmpty());

    juce::AudioBuffer<float> decoded;
    double rate = 0.0;
    ASSERT_TRUE (ir::decodeEmbeddedIr (embedded.encodedData, embedded.scale, decoded, rate));
    EXPECT_EQ (rate, 44100.0);
    ASSERT_EQ (decoded.getNumChannels(), 2);
    ASSERT_EQ (decoded.getNumSamples(), 3000);

    // 24 bits: within two steps of 0.99 x scale full scale (the writer truncates).
    const float step = 2.0f * embedded.scale * std::pow (2.0f, -23.0f);
    EXPECT_NEAR (ir::peakMagnitude (decoded), 0.99f * embedded.scale, step);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 3000; ++i)
            ASSERT_NEAR (decoded.getSample (ch, i), audio.getSample (ch, i), step) << ch << ":" << i;
}

TEST (EmbeddedIr, DamagedTextIsRejectedWithoutAllocating)
{
    juce::AudioBuffer<float> audio (1, 100);
    audio.clear();
    audio.setSample (0, 0, 0.5f);
    const auto good = ir::encodeEmbeddedIr (audio, 48000.0).encodedData;
    // The text is a byte count, a dot and then the encoded bytes. Splitting it allows a wrong
    // count to be paired with good data.
    const auto afterDot = good.fromFirstOccurrenceOf (".", false, false);

    // Covers a missing, negative, oversized or non-numeric count, a missing dot and a missing
    // body. "8." with 11 characters is the right length for 8 bytes, yet those hold no complete
    // stream. Putting "1" before the good text inflates its count beyond what follows.
    for (const juce::String& text :
         { juce::String(), juce::String ("-1.AAAA"), juce::String ("99999999.AAAA"),
           juce::String ("4294967295") + "." + afterDot, juce::String ("abc"), juce::String ("12."),
           juce::String ("x1." + afterDot), juce::String ("8.") + afterDot.substring (0, 11), "1" + good })
    {
        juce::AudioBuffer<float> out;
        double rate = -1.0;
        EXPECT_FALSE (ir::decodeEmbeddedIr (text, 1.0f, out, rate)) << text.substring (0, 40);
        // A rejected text must leave the caller's rate as it was.
        EXPECT_EQ (rate, -1.0);
    }

    juce::AudioBuffer<float> out;
    double rate = 0.0;
    EXPECT_FALSE (ir::decodeEmbeddedIr (good, std::numeric_limits<float>::infinity(), out, rate));
    // The same text decodes with a finite scale, so the refusal above was due to the infinite
    // scale alone.
    EXPECT_TRUE (ir::decodeEmbeddedIr (good, 1.0f, out, rate));
}

// The text can come from any preset or state. Only a whole FLAC stream, as the encoder writes it,
// decodes: the reader would take other formats, and a stream cut short is damaged.
TEST (EmbeddedIr, OnlyWholeFlacStreamsDecode)
{
    // Noise hardly compresses, so cutting a quarter off the stream is sure to remove audio and not
    // just padding.
    juce::AudioBuffer<float> audio (1, 20000);
    ir::Xorshift64Star rng (9);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, static_cast<float> (rng.next() - 0.5));
    juce::MemoryBlock flac;
    ASSERT_TRUE (flac.fromBase64Encoding (ir::encodeEmbeddedIr (audio, 48000.0).encodedData));
    ASSERT_EQ (std::memcmp (flac.getData(), "fLaC", 4), 0);

    juce::MemoryBlock wav;
    {
        juce::WavAudioFormat format;
        // The writer owns the stream and must be gone before wav is used: its destructor completes
        // the header, and the stream's destructor trims the block to the bytes written.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::MemoryOutputStream (wav, false), 48000.0, 1, 24, {}, 0));
        ASSERT_TRUE (writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }
    auto cut = flac;
    cut.setSize (flac.getSize() * 3 / 4);
    auto unknownLength = flac; // STREAMINFO's 36-bit sample count at 0
    // Byte 21 holds the end of the bit depth in its upper half and the top 4 bits of the count in
    // its lower half, so the mask spares the depth. The next four bytes hold the other 32 bits.
    unknownLength[21] = static_cast<char> (unknownLength[21] & 0xf0);
    for (size_t i = 22; i < 26; ++i)
        unknownLength[i] = 0;

    for (const auto* stream : { &wav, &cut, &unknownLength })
    {
        juce::AudioBuffer<float> out;
        double rate = -1.0;
        EXPECT_FALSE (ir::decodeEmbeddedIr (stream->toBase64Encoding(), 1.0f, out, rate)) << stream->getSize();
    }
    juce::AudioBuffer<float> out;
    double rate = -1.0;
    // The untouched stream goes through the same path and decodes, so the three above fail because
    // of their changes.
    EXPECT_TRUE (ir::decodeEmbeddedIr (flac.toBase64Encoding(), 1.0f, out, rate));
    EXPECT_EQ (out.getNumSamples(), 20000);
}

TEST_F (IrState, SectionHoldsEachUsedSlotInPropertyOrder)
{
    const auto file = writeClick ("Cab One.wav", 44100.0);
    load (1, file);

    // Two stale sections, as a hand-edited or damaged state may hold: both go.
    juce::ValueTree parent ("Params");
    parent.appendChild (juce::ValueTree ("UserIRs"), nullptr);
    parent.appendChild (juce::ValueTree ("Other"), nullptr);
    // Copied because the section already belongs to the temporary state that stateWith() returns.
    parent.appendChild (stateWith ({ slotChild (0, "stale", "/gone.wav") }).getChild (0).createCopy(), nullptr);
    library.writeState (parent);

    // "Other" survives and the single new section is appended after it, hence index 1 below.
    ASSERT_EQ (parent.getNumChildren(), 2);
    const auto section = parent.getChild (1);
    ASSERT_TRUE (section.hasType ("UserIRs"));
    ASSERT_EQ (section.getNumChildren(), 1); // slot 0 holds nothing and writes nothing

    const auto slot = section.getChild (0);
    EXPECT_TRUE (slot.hasType ("Slot"));
    const char* order[] = { "index", "name", "path", "rate", "scale", "data" };
    ASSERT_EQ (slot.getNumProperties(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (slot.getPropertyName (i).toString(), order[i]);
    EXPECT_EQ (static_cast<int> (slot["index"]), 1);
    EXPECT_EQ (slot["name"].toString(), "Cab One");
    EXPECT_EQ (slot["path"].toString(), file.getFullPathName());
    EXPECT_EQ (static_cast<double> (slot["rate"]), 44100.0);
    // The scale is the peak over 0.99: the click's 0.8 gives about 0.808.
    EXPECT_NEAR (static_cast<double> (slot["scale"]), 0.8 / 0.99, 1.0e-4);
}

TEST_F (IrState, EmbeddedCopyRestoresTheIrWithoutItsFile)
{
    const auto file = writeClick ("gone.wav", 44100.0, 1);
    load (0, file);
    juce::ValueTree saved ("Params");
    library.writeState (saved);
    const auto text = saved.toXmlString();
    // With the file gone, the embedded copy is the one source of audio left for the restored
    // library.
    ASSERT_TRUE (file.deleteFile());

    Requests otherRequests;
    IrHandoff a, b;
    IrLibrary restored (a, b, otherRequests.provider());
    restored.readState (juce::ValueTree::fromXml (text));
    EXPECT_TRUE (restored.hasUserIr (0));
    EXPECT_FALSE (restored.isUserMissing (0));
    EXPECT_EQ (restored.userName (0), "gone");
    // Each slot contributes its name, a bar, one digit for "has an IR", one for "is missing" and a
    // semicolon. An empty slot therefore reads "|00;".
    EXPECT_EQ (restored.extrasFingerprint(), "gone|10;|00;");

    restored.setSampleRate (48000.0);
    ASSERT_TRUE (restored.waitUntilIdle());
    EXPECT_EQ (restored.display (0)->status, IrDisplay::userFile);
    EXPECT_EQ (restored.display (0)->sourceSampleRate, 44100.0);
    EXPECT_EQ (restored.display (0)->numChannels, 1);

    // Saving again keeps the embedded copy as it was read.
    juce::ValueTree resaved ("Params");
    restored.writeState (resaved);
    // Comparing the text itself shows that repeated saves do not alter the embedded audio.
    EXPECT_EQ (resaved.getChild (0).getChild (0)["data"].toString(),
               saved.getChild (0).getChild (0)["data"].toString());
}

TEST_F (IrState, SlotTooLargeToEmbedTravelsAsAPresetResource)
{
    // Ten seconds of stereo noise at 192 kHz do not compress below 8 MiB.
    ir::Xorshift64Star rng (9);
    const auto file = temp.file ("huge.wav");
    // 1,920,000 frames of two channels at 24 bits are about 11 MiB, and noise leaves the encoder
    // little to remove.
    ASSERT_TRUE (writeWav (file, 192000.0, 2, 1920000,
                           [&] (int, int) { return static_cast<float> (0.9 * (2.0 * rng.next() - 1.0)); }));
    load (1, file);

    juce::ValueTree state ("Params");
    library.writeState (state);
    const auto slot = state.getChild (0).getChild (0);
    // The slot is still saved without its audio, so a state read back later depends on the file at
    // its path.
    EXPECT_FALSE (slot.hasProperty ("data"));
    for (const char* property : { "index", "name", "path", "rate", "scale" })
        EXPECT_TRUE (slot.hasProperty (property)) << property;

    const auto extras = library.captureExtras();
    EXPECT_TRUE (extras.hasType ("Extras"));
    const auto captured = extras.getChildWithName ("UserIRs").getChild (0);
    // The id is "ir." plus the slot number. Slot 0 is empty and writes no child, so slot 1 comes
    // first in the section.
    EXPECT_EQ (captured["tlResourceId"].toString(), "ir.1");
    EXPECT_EQ (captured["tlResourcePath"].toString(), file.getFullPathName());
}

TEST_F (IrState, EmbeddedSlotsNeedNoResource)
{
    // Uses the same high rate as the huge file, which shows that size, not rate, decides whether a
    // slot is embedded.
    load (0, writeClick ("small.wav", 192000.0));
    const auto captured = library.captureExtras().getChildWithName ("UserIRs").getChild (0);
    EXPECT_TRUE (captured.hasProperty ("data"));
    EXPECT_FALSE (captured.hasProperty ("tlResourceId"));
    EXPECT_FALSE (captured.hasProperty ("tlResourcePath"));
}

TEST_F (IrState, UnknownIndicesAndAbsentSectionsEmptyTheSlots)
{
    load (0, writeClick ("a.wav"));
    load (1, writeClick ("b.wav"));

    juce::ValueTree withData ("Params");
    library.writeState (withData);
    auto moved = withData.getChild (0).getChild (0).createCopy();
    // The slot carries audio that decodes, so it is the index 2 alone that keeps it from being
    // restored.
    moved.setProperty ("index", 2, nullptr);

    library.readState (stateWith ({ moved }));
    EXPECT_FALSE (library.hasUserIr (0));
    EXPECT_FALSE (library.hasUserIr (1));
    EXPECT_EQ (library.extrasFingerprint(), "|00;|00;");

    load (0, writeClick ("c.wav"));
    // A state with no section means that the slots were empty, so what was loaded before must not
    // linger.
    library.readState (juce::ValueTree ("Params"));
    EXPECT_EQ (library.extrasFingerprint(), "|00;|00;");
}

TEST_F (IrState, MissingFileIsReportedAndStillNamed)
{
    // The slot has a path but no data, and no such file was ever written, so neither source can
    // supply audio.
    library.readState (throughXml (stateWith ({ slotChild (0, "Room", temp.file ("Room.wav").getFullPathName()) })));
    EXPECT_TRUE (library.isUserMissing (0));
    EXPECT_FALSE (library.hasUserIr (0));
    EXPECT_FALSE (library.isUserMissing (1));
    EXPECT_EQ (library.extrasFingerprint(), "Room|01;|00;");

    const juce::StringArray expected{ "IR A \"Room\" is missing: that slot passes the signal through unconvolved "
                                      "until the file is loaded again." };
    EXPECT_EQ (library.loadNotes(), expected);
    // With a factory entry selected the missing file affects nothing audible, so the note
    // disappears. Going back to 18 makes it relevant again for the display check below.
    requests.index[0] = 3;
    EXPECT_TRUE (library.loadNotes().isEmpty());
    requests.index[0] = 18;

    library.setSampleRate (48000.0);
    ASSERT_TRUE (library.waitUntilIdle());
    const auto d = library.display (0);
    EXPECT_EQ (d->status, IrDisplay::missing);
    EXPECT_EQ (d->message, "File not found: load it again to relink");
    EXPECT_EQ (d->name, "Room");

    // The next save still names the file.
    juce::ValueTree resaved ("Params");
    // Keeping the entry matters: if a missing slot were dropped on save, the reference to its file
    // would be lost for good.
    library.writeState (resaved);
    EXPECT_EQ (resaved.getChild (0).getChild (0)["name"].toString(), "Room");

    // Loading a file relinks the slot.
    load (0, writeClick ("Room.wav"));
    EXPECT_FALSE (library.isUserMissing (0));
    EXPECT_TRUE (library.loadNotes().isEmpty());
}

TEST_F (IrState, DamagedDataFallsBackToTheFile)
{
    const auto file = writeClick ("fallback.wav");
    for (const char* data : { "-1.AAAA", "99999999.AAAA", "garbage", "5.AAAAAAAA" })
    {
        // The data is present but does not decode, so the path decides, and the slot counts as
        // loaded rather than missing.
        library.readState (stateWith ({ slotChild (1, "fallback", file.getFullPathName(), data) }));
        EXPECT_TRUE (library.hasUserIr (1)) << data;
        EXPECT_FALSE (library.isUserMissing (1)) << data;

        // Now the path is empty as well. The audio from the read just above must be discarded too,
        // or the slot would still claim to have an IR.
        library.readState (stateWith ({ slotChild (1, "fallback", {}, data) }));
        EXPECT_FALSE (library.hasUserIr (1)) << data;
        EXPECT_TRUE (library.isUserMissing (1)) << data;
    }
}

TEST (IrExtras, ValidationNamesTheDamagedSection)
{
    struct Case
    {
        const char* name;
        juce::ValueTree extras;
        bool valid;
    };
    juce::ValueTree withoutIndex ("Slot");
    withoutIndex.setProperty ("name", "x", nullptr);
    // A preset without the section is valid, since user files are optional. One bad child condemns
    // the whole section, unlike readState(), which simply ignores a slot with an unknown index.
    const Case cases[] = {
        { "no section", juce::ValueTree ("Extras"), true },
        { "both slots", stateWith ({ slotChild (0, "a", "/a.wav"), slotChild (1, "b", "/b.wav") }), true },
        { "slot 2", stateWith ({ slotChild (0, "a", "/a.wav"), slotChild (2, "b", "/b.wav") }), false },
        { "foreign child", stateWith ({ juce::ValueTree ("Bogus") }), false },
        { "no index", stateWith ({ withoutIndex }), false },
    };
    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_EQ (IrLibrary::validateExtras (c.extras, error), c.valid) << c.name;
        EXPECT_EQ (error, c.valid ? "" : "The preset's user-IR section is damaged.") << c.name;
    }
}

TEST_F (IrState, ApplyingExtrasUsesUnpackedResourcesAndUpdatesTheState)
{
    const auto unpacked = writeClick ("unpacked.wav");
    // The stored path does not exist here, so a successful load can only come from the unpacked
    // resource.
    auto slot = slotChild (0, "orig", "/somewhere/else/orig.wav");
    slot.setProperty ("tlResourceId", "ir.0", nullptr);
    slot.setProperty ("tlResourcePath", unpacked.getFullPathName(), nullptr);
    juce::ValueTree extras ("Extras"), section ("UserIRs");
    // The slot remains the same node inside the extras, so the check on it further down would
    // reveal a change made by applyExtras().
    section.appendChild (slot, nullptr);
    extras.appendChild (section, nullptr);

    juce::ValueTree stateTree ("Params");
    library.applyExtras (extras, stateTree);
    EXPECT_TRUE (library.hasUserIr (0));
    EXPECT_EQ (library.userName (0), "orig");
    const auto written = stateTree.getChildWithName ("UserIRs").getChild (0);
    // The path now names the unpacked file and the resource property is gone, so the state can be
    // saved and read again without the preset.
    EXPECT_EQ (written["path"].toString(), unpacked.getFullPathName());
    EXPECT_FALSE (written.hasProperty ("tlResourcePath"));
    EXPECT_EQ (slot["path"].toString(), "/somewhere/else/orig.wav"); // the preset's own tree is untouched

    // Extras without a section empty both slots.
    library.applyExtras (juce::ValueTree ("Extras"), stateTree);
    EXPECT_FALSE (library.hasUserIr (0));
    // The section itself remains in the state but has no children, which shows that the earlier
    // entry was replaced and not merely left behind.
    EXPECT_EQ (stateTree.getChildWithName ("UserIRs").getNumChildren(), 0);
}
} // namespace
