/*
 * Gives the render tests a home folder of their own, a way to run the command line inside the test
 * process, and helpers that write and read audio and preset files. A test typically prepares its
 * input with writeWav() or writePresetFile(), calls run(), and then looks at the result with
 * readAudioFile(). Tests that set up a processor directly read it with realValue(). HOME belongs
 * to the whole process, so tests with this fixture must not run side by side in threads.
 */
#pragma once

#include "support/TempFolder.h"
#include "tools/render/Commands.h"

#include "core/CindralProcessor.h"
#include "presets/PresetManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace rendertest
{
// A fresh folder for each test. It is also the home folder while the test runs,
// so every processor a test creates sees an empty user preset folder of its own.
class RenderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = cindraltest::makeTempFolder ("cindral-render-test");
        ASSERT_TRUE (folder.createDirectory());
        // Copied into a string at once, because setenv() may invalidate the pointer that getenv()
        // returned.
        if (const char* home = std::getenv ("HOME"))
            previousHome = home;
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        ::setenv ("HOME", previousHome.c_str(), 1);
        // Deleted only after HOME points elsewhere again.
        folder.deleteRecursively();
    }

    // Only builds the path and creates nothing. Names may contain folders, as in
    // "elsewhere/Edge.tlpreset".
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // Written out by hand, so it has to change together with the place where the preset manager
    // looks below the home folder. SetUp() does not create it.
    juce::File userPresetFolder() const { return folder.getChildFile (".config/Tarnlight/Presets/Cindral"); }

    juce::File folder;
    std::string previousHome;
};

// The two streams are kept apart, so a test can demand silence on one and text on the other.
struct Outcome
{
    int code = -1;
    std::string out;
    std::string err;
};

// Takes the arguments without a program name. As no new process starts, the run sees the HOME set
// by the fixture.
inline Outcome run (const juce::StringArray& arguments)
{
    std::ostringstream out, err;
    Outcome outcome;
    outcome.code = cindral::render::runCommandLine (arguments, out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

// The samples are floats whatever the file holds, so the bit depth and format name are kept to
// check how it was stored.
struct AudioFile
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
    bool floatingPoint = false;
    juce::String formatName;
};

// Returns false and leaves the result untouched if no registered format can open the file.
inline bool readAudioFile (const juce::File& source, AudioFile& result)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));
    if (reader == nullptr)
        return false;
    result.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    result.sampleRate = reader->sampleRate;
    result.bitsPerSample = reader->bitsPerSample;
    result.floatingPoint = reader->usesFloatingPointData;
    result.formatName = reader->getFormatName();
    return reader->read (&result.samples, 0, result.samples.getNumSamples(), 0, true, true);
}

// Writes samples with the framework's own WAV writer.
inline bool writeWav (const juce::File& target, const juce::AudioBuffer<float>& samples, double rate, int bits = 24)
{
    // JUCE's file output stream appends to an existing file, so an old one has to go first.
    target.deleteFile();
    auto stream = target.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, static_cast<unsigned int> (samples.getNumChannels()), bits, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer now owns the stream. Releasing it only after the check lets the unique_ptr clean
    // up when no writer was made. The writer completes the file when it is destroyed on return.
    stream.release();
    return writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

// A guitar-like test signal: two detuned partials, a seeded noise burst and a
// decay, different on each channel.
inline juce::AudioBuffer<float> testSignal (int channels, int numSamples, double rate)
{
    juce::AudioBuffer<float> signal (channels, numSamples);
    // One generator runs on through the channels: the first takes 2000 numbers for its burst, the
    // second the next 2000. The bursts therefore differ, further channels leave earlier ones
    // unchanged, and the fixed seed makes each call repeat.
    juce::Random random (1234);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / rate;
            const double partials = std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + 3.0 * ch) * t) +
                                    0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 331.0 * t);
            const double burst = i < 2000 ? 0.5 * (random.nextDouble() * 2.0 - 1.0) : 0.0;
            // The sum stays within 0.3 * (1.0 + 0.4 + 0.5) = 0.57, so writing it to a WAV file
            // clips nothing.
            signal.setSample (ch, i, static_cast<float> (0.3 * (partials + burst) * std::exp (-1.5 * t)));
        }
    return signal;
}

// Converts the stored 0 to 1 value into the parameter's own units, so a choice reads as its index.
// An unknown ID marks the test as failed but lets it go on with 0.
inline float realValue (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return ranged->convertFrom0to1 (ranged->getValue());
    ADD_FAILURE() << "no parameter " << id;
    return 0.0f;
}

// A ".tlpreset" for this product, written with the preset engine's own writer.
inline void writePresetFile (const juce::File& target, const juce::String& name,
                             const std::map<juce::String, float>& values, const juce::String& product = {})
{
    cindral::CindralProcessor processor;
    qrl::presets::PresetData data;
    data.name = name;
    data.category = "Tests";
    data.author = "Render Test";
    data.description = "Written by the renderer tests";
    data.values = values;
    // The processor above is needed only for this ID. Passing a product makes the file look like
    // another product's preset.
    data.product = product.isNotEmpty() ? product : processor.presetManager()->productInfo().id;
    data.productName = product.isNotEmpty() ? juce::String ("Another Product") : juce::String ("Tarnlight Cindral");
    data.pluginVersion = "1.0.0";
    target.getParentDirectory().createDirectory();
    // ASSERT_TRUE works only in a function returning void, and on failure it leaves this helper,
    // not the calling test.
    ASSERT_TRUE (target.replaceWithText (qrl::presets::presetToText (data)));
}

// Everything directly inside a folder, hidden files included.
inline juce::StringArray entriesIn (const juce::File& where)
{
    juce::StringArray names;
    for (const auto& entry : where.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (entry.getFileName());
    // The search promises no order, so the names are sorted, with case taken into account, to make
    // lists comparable.
    names.sort (false);
    return names;
}
} // namespace rendertest
