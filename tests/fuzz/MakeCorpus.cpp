// Writes the seed corpus of every fuzz entry with the product's own writers, plus the hand-made inputs
// known to break the framework's parsers when they are not guarded.
//
//     cindral_fuzz_corpus <corpus folder>
//
// The files are kept in the repository; run this again only when a writer's output changes.

#include "fuzz/FuzzEntries.h"

#include "core/CindralProcessor.h"
#include "ir/EmbeddedIr.h"
#include "presets/PresetFile.h"
#include "presets/PresetManager.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
using cindral::CindralProcessor;

// A write that fails does not stop the run. It raises `failed`, the remaining files are still
// attempted, and main turns the flag into exit code 1.
class CorpusWriter
{
public:
    explicit CorpusWriter (juce::File rootFolder)
        : root (std::move (rootFolder))
    {
    }

    // `target` is the corpus folder name of an entry, so it has to match a name that entryNamed
    // knows. The folder is created on demand and an existing file of that name is replaced.
    void write (const juce::String& target, const juce::String& name, const void* data, size_t size)
    {
        const auto file = root.getChildFile (target).getChildFile (name);
        file.getParentDirectory().createDirectory();
        if (!file.replaceWithData (data, size))
            failed = true;
        // Counts attempts, so a file that could not be written is included in the total main
        // prints.
        ++written;
    }

    void write (const juce::String& target, const juce::String& name, const juce::MemoryBlock& bytes)
    {
        write (target, name, bytes.getData(), bytes.getSize());
    }

    // Stores the text as bare UTF-8, with no byte order mark and no closing zero, since
    // getNumBytesAsUTF8 leaves the terminator out.
    void write (const juce::String& target, const juce::String& name, const juce::String& text)
    {
        write (target, name, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    const juce::File root;
    int written = 0;
    // Also raised by the seed builders when a source file or IR cannot be read. Nothing lowers it
    // again.
    bool failed = false;
};

// A decaying two-tone click: short, non-silent, different in each channel.
juce::AudioBuffer<float> response (int channels, int samples)
{
    // Channel 0 follows cos(0.3 i) and channel 1 cos(0.6 i), both starting at 0.8. The envelope
    // loses 7 % per sample, so by sample 10 it is down to about 0.39.
    juce::AudioBuffer<float> audio (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            audio.setSample (ch, i,
                             0.8f * std::pow (0.93f, static_cast<float> (i)) *
                                 std::cos (0.3f * static_cast<float> ((ch + 1) * i)));
    return audio;
}

// Encodes response() in memory with the given JUCE format. If the format offers no writer for this
// rate, channel count and bit depth, the block comes back empty.
juce::MemoryBlock audioFile (juce::AudioFormat& format, double rate, int channels, int samples, int bits)
{
    juce::MemoryBlock bytes;
    {
        // The writer owns the stream and completes the file when it is destroyed, so it has to go
        // out of scope before `bytes` is returned.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
            new juce::MemoryOutputStream (bytes, false), rate, static_cast<unsigned int> (channels), bits, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (response (channels, samples), 0, samples);
    }
    return bytes;
}

// The binary wrapper around any text, so that texts the framework's writer would never produce can be
// handed to the state reader.
juce::MemoryBlock chunkFromText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    // Layout: a four-byte marker, a four-byte little-endian text length, the text, then a zero
    // byte. The text "abc" gives 4 + 4 + 3 + 1 = 12 bytes. The first eight bytes are the header
    // that the truncated seed counts on.
    out.writeInt (0x21324356);
    // The length covers the text alone, not the zero byte after it.
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Unwraps the processor's own chunk back into XML. The single-line format puts one space between
// the declaration and the root element, and the DOCTYPE seed searches for exactly that spacing.
juce::String stateText (CindralProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()))
        ->toString (juce::XmlElement::TextFormat().singleLine());
}

// Repeats the opening tag without ever closing it, so the result is deliberately not well-formed.
juce::String nested (const juce::String& opening, const juce::String& inner, int depth)
{
    juce::String text;
    // Reserves the whole text up front: 100000 times "<a>" is 300000 characters, plus a little
    // room for `inner`.
    text.preallocateBytes (static_cast<size_t> (depth) * static_cast<size_t> (opening.length()) + 64);
    for (int i = 0; i < depth; ++i)
        text << opening;
    return text + inner;
}

// The text with the value of the element naming `id` replaced.
juce::String withParameterValue (juce::String text, const juce::String& id, const juce::String& value)
{
    // The closing quote after the id keeps "drive" from matching "driveMix". The id must occur in
    // the text with its value attribute directly behind it, one space apart.
    const auto element = "id=\"" + id + "\" value=\"";
    const int start = text.indexOf (element);
    const int valueStart = start + element.length();
    const int valueEnd = text.indexOfChar (valueStart, '"');
    return text.replaceSection (valueStart, valueEnd - valueStart, value);
}

// Must run before writePresetCorpus on the same processor, because it saves the "Fuzz Seed" preset
// which that function reads back. The steps build on each other: each seed captures the processor
// as the previous steps left it.
void writeStateCorpus (CorpusWriter& corpus, CindralProcessor& processor, const juce::File& irFile)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    corpus.write ("state", "seed-fresh.bin", chunk);
    // Taken before any parameter moves. The damaged variants further down are all edits of this
    // text, so they differ from a default state only in the part they break.
    const auto fresh = stateText (processor);

    auto& parameters = processor.parameters;
    for (const auto& [id, value] : { std::pair{ "drive", 73.5f }, { "ampModel", 3.0f }, { "eqMidGain", -4.25f } })
    {
        auto* parameter = parameters.getParameter (id);
        // The table holds values in the parameter's own units, while the host call expects 0 to 1,
        // hence the conversion.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    juce::String error;
    // Slot 0 now holds a user IR, which the next state chunk and the preset saved below both
    // carry.
    if (!processor.loadUserIr (0, irFile, error))
        corpus.failed = true;
    processor.getStateInformation (chunk);
    corpus.write ("state", "seed-user-ir.bin", chunk);

    auto* presets = processor.presetManager();
    // Saved while drive is at 73.5. Moving drive to 12 afterwards makes the live state differ from
    // the preset it names.
    presets->saveAs ({ "Fuzz Seed", "Lead", "A seed", "Tests", "Corpus" }, true);
    auto* drive = parameters.getParameter ("drive");
    drive->setValueNotifyingHost (drive->convertTo0to1 (12.0f));
    processor.getStateInformation (chunk);
    corpus.write ("state", "seed-user-preset-modified.bin", chunk);

    // Non-finite values keep the parameter default; "ampGain" shows the rest of the state applied.
    auto nonFinite = withParameterValue (fresh, "drive", "nan");
    nonFinite = withParameterValue (nonFinite, "inGain", "inf");
    nonFinite = withParameterValue (nonFinite, "output", "-inf");
    // Reaches infinity by another route than the word "inf": it is an ordinary decimal number too
    // large for a double, whose limit is about 1.8e308.
    nonFinite = withParameterValue (nonFinite, "texture", "1e999");
    nonFinite = withParameterValue (nonFinite, "ampGain", "77.0");
    corpus.write ("state", "regress-nan-inf.bin", chunkFromText (nonFinite));

    const auto closing = juce::String ("</QRLState>");
    // The text up to the root's closing tag, so that extra elements can be added as its last
    // children and the document still closes properly.
    const auto body = fresh.upToLastOccurrenceOf (closing, false, false);
    // In JUCE's base64 text the number before the dot is the decoded byte count. Here it is
    // negative, once in a slot's plain `data` attribute and once under the "base64:" prefix, which
    // JUCE itself decodes when it turns XML into a ValueTree.
    corpus.write ("state", "regress-base64-negative.bin",
                  chunkFromText (body +
                                 "<UserIRs><Slot index=\"0\" name=\"x\" scale=\"1\" data=\"-1.AAAA\"/></UserIRs>"
                                 "<Blob base64:data=\"-1.AAAA\"/>" +
                                 closing));
    // The same two places, now announcing 999999999 bytes with only four characters of data behind
    // them.
    corpus.write ("state", "regress-base64-huge.bin",
                  chunkFromText (body +
                                 "<UserIRs><Slot index=\"1\" name=\"x\" scale=\"1\" data=\"999999999.AAAA\"/></UserIRs>"
                                 "<Blob base64:data=\"999999999.AAAA\"/>" +
                                 closing));
    corpus.write ("state", "regress-doctype.bin",
                  chunkFromText (fresh.replace ("?> <QRLState", "?> <!DOCTYPE x SYSTEM \"/etc/passwd\"> <QRLState")));
    // Neither the root nor the 100000 elements inside it are closed, so a parser that recurses per
    // element goes more than 100000 levels deep before it meets the end of the text.
    corpus.write ("state", "regress-deep-nesting.bin",
                  chunkFromText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><QRLState>" + nested ("<a>", "", 100000)));

    // A length field beyond the data, the text ending inside a multi-byte character.
    const auto euro = juce::String::fromUTF8 ("\xe2\x82\xac");
    const auto withEuro = fresh.replace ("presetName=\"", "presetName=\"" + euro);
    auto cut = chunkFromText (withEuro);
    // indexOf counts characters but the chunk is cut in bytes, so the part before the euro sign is
    // measured as UTF-8.
    const auto bytesBeforeEuro = withEuro.substring (0, withEuro.indexOf (euro)).getNumBytesAsUTF8();
    // Keeps the 8-byte header, the text before the euro sign and the first of its three bytes.
    // With 100 bytes before it the chunk ends after 109, while the length field still states the
    // full text.
    cut.setSize (8 + bytesBeforeEuro + 1);
    corpus.write ("state", "regress-length-beyond-data.bin", cut);
}

// Builds a preset whose two IR slots point at the given files, then has the product embed them.
// Callers go on to edit the first two children of `resources`.
qrl::presets::PresetData presetWithResources (const juce::File& first, const juce::File& second)
{
    qrl::presets::PresetData data;
    data.name = "Import Seed";
    data.category = "Lead";
    data.values = { { "drive", 40.0f } };
    data.extras.appendChild (juce::ValueTree ("UserIRs"), nullptr);
    // A ValueTree is a handle to a shared node, so slots appended through `irs` land in
    // `data.extras`.
    auto irs = data.extras.getChildWithName ("UserIRs");
    for (const auto& [index, file] : { std::pair{ 0, first }, { 1, second } })
    {
        juce::ValueTree slot ("Slot");
        slot.setProperty ("index", index, nullptr);
        slot.setProperty ("name", file.getFileNameWithoutExtension(), nullptr);
        slot.setProperty ("path", file.getFullPathName(), nullptr);
        slot.setProperty ("tlResourceId", "ir." + juce::String (index), nullptr);
        slot.setProperty ("tlResourcePath", file.getFullPathName(), nullptr);
        irs.appendChild (slot, nullptr);
    }
    // Comes last because the slots with their resource ids and paths must already be in the tree.
    qrl::presets::embedResources (data);
    return data;
}

// Relies on writeStateCorpus having saved "Fuzz Seed" through this processor. Some seeds are edits
// of that saved text, others come from a preset assembled here with two embedded files.
void writePresetCorpus (CorpusWriter& corpus, CindralProcessor& processor, const juce::File& scratch)
{
    const auto saved = processor.presetManager()->userFolder().getChildFile ("Fuzz Seed.tlpreset");
    juce::MemoryBlock bytes;
    if (!saved.loadFileAsData (bytes))
        corpus.failed = true;
    corpus.write ("preset", "seed-saved-with-user-ir.tlpreset", bytes);
    const auto savedText = saved.loadFileAsString();

    juce::WavAudioFormat wav;
    const auto cabinet = scratch.getChildFile ("Cabinet.wav");
    // Same file name in another folder, and different audio below: 48 mono frames at 48 kHz
    // against 40 stereo frames at 44.1 kHz. Extracting both resources therefore meets a name clash
    // that is not a duplicate.
    const auto room = scratch.getChildFile ("sub").getChildFile ("Cabinet.wav");
    room.getParentDirectory().createDirectory();
    cabinet.replaceWithData (audioFile (wav, 48000.0, 1, 48, 16).getData(),
                             audioFile (wav, 48000.0, 1, 48, 16).getSize());
    room.replaceWithData (audioFile (wav, 44100.0, 2, 40, 24).getData(), audioFile (wav, 44100.0, 2, 40, 24).getSize());

    auto exported = presetWithResources (cabinet, room);
    exported.product = processor.presetManager()->productInfo().id;
    exported.productName = processor.presetManager()->productInfo().displayName;
    exported.pluginVersion = processor.presetManager()->productInfo().version;
    const auto exportedText = qrl::presets::presetToText (exported);
    // One text feeds two entries: reading a preset, and unpacking its resources.
    corpus.write ("preset", "seed-exported-resources.tlpreset", exportedText);
    corpus.write ("extract_resources", "seed-same-name-different-bytes.xml", exportedText);

    // Names that try to leave the resource folder or hide in it.
    for (const auto& [name, fileName] : { std::pair{ "seed-parent-folders.xml", "..\\..\\..\\escape.wav" },
                                          { "seed-unix-path.xml", "../../escape.wav" },
                                          { "seed-absolute.xml", "/tmp/escape.wav" },
                                          { "seed-hidden.xml", ".hidden" },
                                          { "seed-dots.xml", ".." },
                                          { "seed-reserved-characters.xml", "a:b*c?d|e<f>g\"h.wav" } })
    {
        auto renamed = exported;
        renamed.resources.getChild (0).setProperty ("fileName", fileName, nullptr);
        corpus.write ("extract_resources", name, qrl::presets::presetToText (renamed));
    }

    for (const auto& [name, data] :
         { std::pair{ "regress-base64-negative.xml", "-1.AAAA" }, { "regress-base64-huge.xml", "999999999.AAAA" } })
    {
        auto damaged = exported;
        // Both resources carry the broken text, so neither gives the extractor usable data.
        damaged.resources.getChild (0).setProperty ("data", data, nullptr);
        damaged.resources.getChild (1).setProperty ("data", data, nullptr);
        corpus.write ("extract_resources", name, qrl::presets::presetToText (damaged));
    }

    // Has to equal the start of the saved file character for character, line break included. The
    // replacements below leave the text unchanged when it does not match.
    const auto header = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    corpus.write ("preset", "regress-doctype.tlpreset",
                  savedText.replace (header, header + "<!DOCTYPE x SYSTEM \"/etc/passwd\">\n"));
    // Declares an external entity and then uses it as the preset's name, so a parser that expands
    // entities would have to read the named file.
    corpus.write ("preset", "regress-entity.tlpreset",
                  savedText.replace (header, header + "<!DOCTYPE x [<!ENTITY e SYSTEM \"/etc/passwd\">]>\n")
                      .replace ("name=\"Fuzz Seed\"", "name=\"&e;\""));
    corpus.write ("preset", "regress-deep-nesting.tlpreset",
                  header + "<TarnlightPreset format=\"1\">" + nested ("<a>", "", 100000));
    // The added attribute sits on the Extras element and uses the prefix JUCE decodes as binary
    // data.
    corpus.write ("preset", "regress-base64-negative.tlpreset",
                  savedText.replace ("<Extras>", "<Extras base64:blob=\"-1.AAAA\">"));
    corpus.write ("preset", "regress-base64-huge.tlpreset",
                  savedText.replace ("<Extras>", "<Extras base64:blob=\"999999999.AAAA\">"));
    corpus.write ("preset", "regress-nan-value.tlpreset", withParameterValue (savedText, "drive", "nan"));
}

// A canonical 44-byte header: "fmt " with PCM, then "data" with the given byte count.
juce::MemoryBlock wavHeader (int channels, int rate, int bits, juce::uint32 dataBytes)
{
    // `dataBytes` is only what the header claims. The real samples are appended by withSamples and
    // may be far fewer.
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the "fmt " chunk and 8 for
    // the "data" header make 36.
    out.writeInt (static_cast<int> (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (static_cast<short> (channels));
    out.writeInt (rate);
    // Multiplied in 64 bits because 48000 * 5000 * 16 is 3.84 billion, beyond a 32-bit int. Only
    // after the division by 8 does it fit again, as 480000000.
    out.writeInt (static_cast<int> (static_cast<juce::int64> (rate) * channels * bits / 8));
    out.writeShort (static_cast<short> (channels * bits / 8));
    out.writeShort (static_cast<short> (bits));
    out.write ("data", 4);
    out.writeInt (static_cast<int> (dataBytes));
    return out.getMemoryBlock();
}

// "FORM"/"AIFF" with a "COMM" chunk (rate as an 80-bit extended number) and an "SSND" chunk header.
juce::MemoryBlock aiffHeader (int channels, juce::uint32 frames, int bits, int rate, juce::uint32 dataBytes)
{
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    // 4 bytes for "AIFF", 26 for the COMM chunk with its header, and 16 for the SSND header with
    // its two extra fields.
    out.writeIntBigEndian (static_cast<int> (4 + 26 + 16 + dataBytes));
    out.write ("AIFFCOMM", 8);
    out.writeIntBigEndian (18);
    out.writeShortBigEndian (static_cast<short> (channels));
    out.writeIntBigEndian (static_cast<int> (frames));
    out.writeShortBigEndian (static_cast<short> (bits));
    int exponent = 0;
    auto mantissa = static_cast<juce::uint64> (rate);
    // A rate of 0 keeps exponent and mantissa at zero. The loop could not end for it, since
    // shifting zero never sets the top bit.
    if (rate > 0)
    {
        // Starts as if the top mantissa bit stood for 2^63 and drops by one per shift. 48000 needs
        // 48 shifts, which gives exponent 16446 - 48 = 16398 and a mantissa beginning with the
        // bytes BB 80.
        exponent = 16383 + 63;
        while ((mantissa & (1ull << 63)) == 0)
        {
            mantissa <<= 1;
            --exponent;
        }
    }
    out.writeShortBigEndian (static_cast<short> (exponent));
    out.writeInt64BigEndian (static_cast<juce::int64> (mantissa));
    out.write ("SSND", 4);
    // The chunk size includes the offset and block size fields, both written as zero below.
    out.writeIntBigEndian (static_cast<int> (8 + dataBytes));
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    return out.getMemoryBlock();
}

// Appends a fixed pattern (0, 37, 74, 111, 20, ...) so that every run writes identical files. The
// header's own size fields are left as they are.
juce::MemoryBlock withSamples (juce::MemoryBlock header, size_t sampleBytes)
{
    juce::MemoryBlock samples (sampleBytes, true);
    for (size_t i = 0; i < sampleBytes; ++i)
        samples[i] = static_cast<char> ((i * 37) & 0x7f);
    header.append (samples.getData(), samples.getSize());
    return header;
}

void writeAudioCorpus (CorpusWriter& corpus)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;

    corpus.write ("ir_wav", "seed-mono-24bit.wav", audioFile (wav, 48000.0, 1, 64, 24));
    corpus.write ("ir_wav", "seed-stereo-16bit.wav", audioFile (wav, 44100.0, 2, 48, 16));
    // JUCE's WAV writer stores 32-bit samples as floating point, which takes a different read path
    // from the integer seeds.
    corpus.write ("ir_wav", "seed-float.wav", audioFile (wav, 96000.0, 1, 32, 32));
    corpus.write ("ir_wav", "seed-six-channels.wav", audioFile (wav, 48000.0, 6, 16, 16));
    corpus.write ("ir_aiff", "seed-mono-24bit.aiff", audioFile (aiff, 48000.0, 1, 64, 24));
    corpus.write ("ir_aiff", "seed-stereo-16bit.aiff", audioFile (aiff, 44100.0, 2, 48, 16));
    corpus.write ("ir_flac", "seed-mono-24bit.flac", audioFile (flac, 48000.0, 1, 64, 24));
    corpus.write ("ir_flac", "seed-stereo-16bit.flac", audioFile (flac, 44100.0, 2, 48, 16));

    // The header promises 2000000000 bytes, or a billion 16-bit mono samples, while 64 bytes
    // follow.
    corpus.write ("ir_wav", "regress-billion-samples.wav", withSamples (wavHeader (1, 48000, 16, 2000000000u), 64));
    // One frame of 5000 16-bit channels is 10000 bytes, so the claimed 20000 bytes are two frames.
    corpus.write ("ir_wav", "regress-5000-channels.wav", withSamples (wavHeader (5000, 48000, 16, 20000u), 64));
    corpus.write ("ir_wav", "regress-rate-0.wav", withSamples (wavHeader (1, 0, 16, 64u), 64));
    corpus.write ("ir_aiff", "regress-billion-samples.aiff",
                  withSamples (aiffHeader (1, 1000000000u, 16, 48000, 2000000000u), 64));
    corpus.write ("ir_aiff", "regress-5000-channels.aiff", withSamples (aiffHeader (5000, 2u, 16, 48000, 20000u), 64));
    corpus.write ("ir_aiff", "regress-rate-0.aiff", withSamples (aiffHeader (1, 32u, 16, 0, 64u), 64));

    for (const auto& [name, channels] : { std::pair{ "seed-mono.txt", 1 }, { "seed-stereo.txt", 2 } })
        corpus.write ("embedded_ir", name,
                      cindral::ir::encodeEmbeddedIr (response (channels, 40), 48000.0).encodedData);
    corpus.write ("embedded_ir", "regress-base64-negative.txt", juce::String ("-1.AAAA"));
    corpus.write ("embedded_ir", "regress-base64-huge.txt", juce::String ("999999999.AAAA"));
}
} // namespace

// Returns 2 for wrong usage, 1 if any step failed and 0 otherwise.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: cindral_fuzz_corpus <corpus folder>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // Has to come before the processor is built, so that its preset manager works in the scratch
    // folder.
    cindral::fuzz::prepareProcess();
    CorpusWriter corpus (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto scratch = cindral::fuzz::scratchFolder().getChildFile ("corpus");
    scratch.createDirectory();

    juce::WavAudioFormat wav;
    const auto irFile = scratch.getChildFile ("Seed Cab.wav");
    irFile.replaceWithData (audioFile (wav, 48000.0, 2, 96, 24).getData(),
                            audioFile (wav, 48000.0, 2, 96, 24).getSize());

    {
        // The processor lives only in this block and is gone before JUCE shuts down. The state
        // corpus goes first because it saves the preset that the preset corpus reads.
        CindralProcessor processor;
        writeStateCorpus (corpus, processor, irFile);
        writePresetCorpus (corpus, processor, scratch);
    }
    writeAudioCorpus (corpus);

    std::cout << corpus.written << " files written into " << corpus.root.getFullPathName() << "\n";
    return corpus.failed ? 1 : 0;
}
