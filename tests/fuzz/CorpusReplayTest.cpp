#include "fuzz/FuzzEntries.h"

#include "core/CindralProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const juce::File corpusRoot = juce::File (CINDRAL_SOURCE_DIR).getChildFile ("tests/fuzz/corpus");

juce::MemoryBlock corpusInput (const juce::String& target, const juce::String& name)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (corpusRoot.getChildFile (target).getChildFile (name).loadFileAsData (bytes)) << target << "/" << name;
    return bytes;
}

cindral::fuzz::Outcome run (const juce::String& target, const juce::MemoryBlock& bytes)
{
    const auto entry = cindral::fuzz::entryNamed (target);
    return entry (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
}

// The entries' shared processor goes before the test main shuts JUCE down.
struct SharedProcessorCleanup : ::testing::Environment
{
    void TearDown() override { cindral::fuzz::finishProcess(); }
};
const auto* const cleanup = ::testing::AddGlobalTestEnvironment (new SharedProcessorCleanup);

class FuzzCorpus : public ::testing::Test
{
protected:
    void SetUp() override { cindral::fuzz::prepareProcess(); }
};

// Every seed and every input a fuzzer once broke the product with, through the fuzzers' own entries.
TEST_F (FuzzCorpus, EveryInputRunsCleanly)
{
    std::size_t count = 0;
    const auto* entries = cindral::fuzz::allEntries (count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto folder = corpusRoot.getChildFile (entries[i].name);
        const auto files = folder.findChildFiles (juce::File::findFiles, false);
        EXPECT_FALSE (files.isEmpty()) << "no corpus in " << folder.getFullPathName();
        for (const auto& file : files)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            const auto outcome = entries[i].entry (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
            EXPECT_TRUE (outcome.problem.isEmpty())
                << entries[i].name << "/" << file.getFileName() << ": " << outcome.problem;
        }
    }
}

// Inputs known to break the framework's own parsers get the product's refusal, not a crash.
TEST_F (FuzzCorpus, KnownBadInputsAreRefusedWithTheirMessages)
{
    struct Case
    {
        const char* target;
        const char* file;
        const char* result;
    };
    const Case cases[] = {
        { "preset", "regress-doctype.tlpreset",
          "The file is damaged or not a preset (document type declarations are not supported)." },
        { "preset", "regress-entity.tlpreset",
          "The file is damaged or not a preset (document type declarations are not supported)." },
        { "preset", "regress-deep-nesting.tlpreset",
          "The file is damaged or not a preset (the elements are nested too deeply)." },
        { "preset", "regress-nan-value.tlpreset", "Parameter 'drive' has an invalid value." },
        // Found by the fuzzers: the framework's parser never returned from the first two, overflowed
        // the stack on the third and read past the end of its buffer on the fourth; the preset of the
        // fifth read, but the copy the writer saved of it did not.
        { "preset", "found-instruction-then-text.tlpreset",
          "The file is damaged or not a preset (XML or text declaration not at start of entity on line 38)." },
        { "extract_resources", "found-instruction-then-text.xml", "not XML" },
        { "preset", "found-instruction-after-broken-attribute.tlpreset",
          "The file is damaged or not a preset (not well-formed (invalid token) on line 24)." },
        { "extract_resources", "found-instruction-in-broken-tag.xml", "not XML" },
        { "preset", "found-nested-elements.tlpreset",
          "The file is damaged or not a preset (not well-formed (invalid token) on line 12)." },
        { "preset", "found-nested-elements-deep.tlpreset",
          "The file is damaged or not a preset (not well-formed (invalid token) on line 12)." },
        { "extract_resources", "found-read-past-end.xml", "not XML" },
        { "preset", "found-saved-copy-unreadable.tlpreset",
          "The file is damaged or not a preset (XML declaration not well-formed on line 1)." },
        { "preset", "regress-base64-negative.tlpreset", "loaded" },
        { "preset", "regress-base64-huge.tlpreset", "loaded" },
        // A header that claims a billion frames loads the 32 the file holds.
        { "ir_wav", "regress-billion-samples.wav", "loaded" },
        { "ir_wav", "regress-5000-channels.wav", "The file could not be read" },
        { "ir_wav", "regress-rate-0.wav", "Not a supported audio file (use WAV, AIFF or FLAC)" },
        { "ir_aiff", "regress-billion-samples.aiff", "loaded" },
        { "ir_aiff", "regress-5000-channels.aiff", "The file could not be read" },
        { "ir_aiff", "regress-rate-0.aiff", "Not a supported audio file (use WAV, AIFF or FLAC)" },
        // Found by the fuzzers: frames of 0 bytes made the framework's AIFF reader divide by zero.
        { "ir_aiff", "found-zero-byte-frames.aiff", "Not a supported audio file (use WAV, AIFF or FLAC)" },
        { "ir_wav", "found-extensible-12550-channels.wav", "Not a supported audio file (use WAV, AIFF or FLAC)" },
        // Found by the fuzzers: a "bext" chunk claiming 4 GiB made the framework's WAV reader ask for
        // 4 GiB before anything was checked. The file has no audio data.
        { "ir_wav", "found-bext-chunk-claims-4-gib.wav", "Not a supported audio file (use WAV, AIFF or FLAC)" },
        { "embedded_ir", "regress-base64-negative.txt", "refused" },
        { "embedded_ir", "regress-base64-huge.txt", "refused" },
        // Found by the fuzzers: 248 bytes whose header claims seconds of audio, which the framework's FLAC
        // reader spent a second producing under the sanitizers (15 s on a loaded machine) before refusing it.
        { "embedded_ir", "found-slow-flac-stream.txt", "refused" },
        { "extract_resources", "regress-base64-negative.xml", "0 written" },
        { "extract_resources", "regress-base64-huge.xml", "0 written" },
        { "extract_resources", "seed-same-name-different-bytes.xml", "2 written" },
        { "extract_resources", "seed-parent-folders.xml", "2 written" },
        { "extract_resources", "seed-hidden.xml", "2 written" },
    };
    for (const auto& c : cases)
    {
        const auto outcome = run (c.target, corpusInput (c.target, c.file));
        EXPECT_EQ (outcome.result, c.result) << c.target << "/" << c.file;
        EXPECT_TRUE (outcome.problem.isEmpty()) << outcome.problem;
    }
}

class StateRegressions : public FuzzCorpus
{
protected:
    float plain (const char* id)
    {
        auto* parameter = processor.parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    void setPlain (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void load (const char* file)
    {
        const auto bytes = corpusInput ("state", file);
        processor.setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));
    }

    cindral::CindralProcessor processor;
};

TEST_F (StateRegressions, NonFiniteValuesKeepTheParameterDefault)
{
    for (const auto* id : { "drive", "inGain", "output", "texture" })
        setPlain (id, 1.0f);
    load ("regress-nan-inf.bin");

    EXPECT_FLOAT_EQ (plain ("drive"), 35.0f);
    EXPECT_FLOAT_EQ (plain ("inGain"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("output"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("texture"), 30.0f);
    EXPECT_FLOAT_EQ (plain ("ampGain"), 77.0f); // the rest of the state was applied
}

// Found by the fuzzers: the framework took "drive" from <PARAARAM id="drive" value="nan"/>.
TEST_F (StateRegressions, OnlyParamChildrenSetParameters)
{
    setPlain ("drive", 61.0f);
    load ("found-param-by-other-element.bin");

    EXPECT_FLOAT_EQ (plain ("drive"), 35.0f); // no "PARAM" child for it: the default
    EXPECT_FLOAT_EQ (plain ("driveMix"), 100.0f);
    EXPECT_FLOAT_EQ (plain ("inGain"), 0.0f); // "inf"
    EXPECT_FLOAT_EQ (plain ("eqMidGain"), 0.0f);
    for (const auto* parameter : processor.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << parameter->getName (64);
}

TEST_F (StateRegressions, RefusedChunksLeaveTheRunningStateAlone)
{
    for (const auto* file : { "regress-doctype.bin", "regress-deep-nesting.bin", "regress-length-beyond-data.bin" })
    {
        setPlain ("drive", 61.0f);
        load (file);
        EXPECT_FLOAT_EQ (plain ("drive"), 61.0f) << file;
    }
}

TEST_F (StateRegressions, DamagedEmbeddedSizesLeaveTheSlotEmpty)
{
    for (const auto* file : { "regress-base64-negative.bin", "regress-base64-huge.bin" })
    {
        load (file);
        EXPECT_FALSE (processor.getLibrary().hasUserIr (0)) << file;
        EXPECT_FALSE (processor.getLibrary().hasUserIr (1)) << file;
    }
}
} // namespace
