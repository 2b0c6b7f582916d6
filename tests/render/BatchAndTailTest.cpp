/*
 * Tests the cindral-render command line from end to end: each test builds arguments, runs them,
 * and looks at the exit code, the messages and the files left behind. The first two tests measure
 * how --tail lengthens the output and how that is reported. The Batch fixture adds four readable
 * inputs and a broken one, and its tests compare --out-dir runs with single renders, check the
 * report for each file, and go through command lines that must be refused.
 */
#include "RenderTestSupport.h"

#include "tools/render/CommandLine.h"
#include "tools/render/ProcessorSetup.h"
#include "tools/render/Render.h"

namespace
{
using namespace cindral::render;
using rendertest::RenderFixture;

juce::String path (const juce::File& f) { return f.getFullPathName(); }

// Compares bytes, which is stricter than ==: 0.0 and -0.0 count as different. Rate and shape are
// checked first because memcmp reads as many samples from b as a holds.
bool sameSamples (const rendertest::AudioFile& a, const rendertest::AudioFile& b)
{
    if (a.sampleRate != b.sampleRate || a.samples.getNumChannels() != b.samples.getNumChannels() ||
        a.samples.getNumSamples() != b.samples.getNumSamples())
        return false;
    for (int c = 0; c < a.samples.getNumChannels(); ++c)
        if (std::memcmp (a.samples.getReadPointer (c), b.samples.getReadPointer (c),
                         sizeof (float) * size_t (a.samples.getNumSamples())) != 0)
            return false;
    return true;
}

// Energy of the output after the input's end.
double tailEnergy (const rendertest::AudioFile& f, int inputLength)
{
    // A sum of squares over all channels, not an average, so it grows with the length of the tail;
    // it is 0 if the file ends with the input. For scale, 72000 samples at 0.001 come to 0.072.
    double energy = 0.0;
    for (int c = 0; c < f.samples.getNumChannels(); ++c)
        for (int i = inputLength; i < f.samples.getNumSamples(); ++i)
            energy += double (f.samples.getSample (c, i)) * double (f.samples.getSample (c, i));
    return energy;
}

// The output grows by the tail, the tail rings (a preset with a long space), and
// auto takes the processor's own tail length, capped at ten seconds.
TEST_F (RenderFixture, TailRendersPastTheEndOfTheInput)
{
    constexpr double rate = 48000.0;
    constexpr int length = 24000;
    ASSERT_TRUE (rendertest::writeWav (file ("in.wav"), rendertest::testSignal (1, length, rate), rate));
    const juce::String preset = "Lunar Cathedral";

    // This processor renders nothing. It gets the same preset and rate as the command line will
    // use, so that its own tail length can predict the result of "auto".
    cindral::CindralProcessor processor;
    juce::StringArray notes;
    juce::String error;
    ASSERT_TRUE (loadPresetNamed (processor, preset, notes, error)) << error;
    processor.prepareToPlay (rate, 512);
    const double processorTail = processor.getTailLengthSeconds();
    ASSERT_GT (processorTail, 1.0) << "the preset must have a long space to ring out";

    // Lengths are in samples: 1.5 s at 48000 Hz adds 72000 to the 24000 of the input. A null tail
    // leaves the option out, which must give the same length as a tail of 0. For "auto" the
    // seconds are capped first and then rounded up to a whole sample.
    const struct
    {
        const char* tail;
        int expectedLength;
    } cases[] = {
        { nullptr, length },
        { "0", length },
        { "1.5", length + 72000 },
        { "auto", length + int (std::ceil (std::min (processorTail, maximumAutomaticTailSeconds) * rate)) },
    };
    for (const auto& c : cases)
    {
        juce::StringArray arguments{ path (file ("in.wav")), path (file ("out.wav")), "--preset", preset, "-q" };
        if (c.tail != nullptr)
            arguments.addArray ({ "--tail", c.tail });
        const auto outcome = rendertest::run (arguments);
        ASSERT_EQ (outcome.code, exitSuccess) << outcome.err;

        rendertest::AudioFile out;
        ASSERT_TRUE (rendertest::readAudioFile (file ("out.wav"), out));
        EXPECT_EQ (out.samples.getNumSamples(), c.expectedLength) << (c.tail != nullptr ? c.tail : "no tail");
        // Only cases with a tail set are longer than the input, so c.tail is not null in the
        // message below.
        if (c.expectedLength > length)
        {
            EXPECT_GT (tailEnergy (out, length), 1.0e-3) << c.tail << ": the space rings on after the input";
        }
    }
}

// A tail on the built-in phrase, and its report.
TEST_F (RenderFixture, TailWorksWithTheDemoAndIsReported)
{
    const auto outcome = rendertest::run ({ "--demo", path (file ("demo.wav")), "--tail", "0.5" });
    ASSERT_EQ (outcome.code, exitSuccess) << outcome.err;
    rendertest::AudioFile out;
    ASSERT_TRUE (rendertest::readAudioFile (file ("demo.wav"), out));
    // The built-in phrase lasts 7 s, so with the tail 7.5 s * 48000 = 360000 samples are expected.
    EXPECT_EQ (out.samples.getNumSamples(), int ((7.0 + 0.5) * 48000));

    ASSERT_TRUE (rendertest::writeWav (file ("in.wav"), rendertest::testSignal (2, 48000, 48000.0), 48000.0));
    const auto rendered = rendertest::run ({ path (file ("in.wav")), path (file ("o.wav")), "--tail", "2" });
    ASSERT_EQ (rendered.code, exitSuccess) << rendered.err;
    // The reported length includes the tail: 1 s of input and 2 s of tail make 3.00 s.
    EXPECT_NE (rendered.out.find ("(3.00 s with a 2.00 s tail, stereo"), std::string::npos) << rendered.out;
}

class Batch : public RenderFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first, as the files below are placed in its folder.
        RenderFixture::SetUp();
        ASSERT_TRUE (file ("out").createDirectory());
        // Different rates and channel counts, so a worker has to prepare again between files.
        ASSERT_TRUE (rendertest::writeWav (file ("a.wav"), rendertest::testSignal (2, 30000, 48000.0), 48000.0));
        ASSERT_TRUE (rendertest::writeWav (file ("b.wav"), rendertest::testSignal (1, 20000, 44100.0), 44100.0));
        ASSERT_TRUE (rendertest::writeWav (file ("c.wav"), rendertest::testSignal (2, 25000, 48000.0), 48000.0));
        ASSERT_TRUE (rendertest::writeWav (file ("d.wav"), rendertest::testSignal (1, 15000, 48000.0), 48000.0));
        // Has the right extension but no audio in it, so it fails when it is read and not by its
        // name.
        ASSERT_TRUE (file ("bad.wav").replaceWithText ("not audio at all"));
    }

    // Gives full paths in the order of the names. The files need not exist.
    juce::StringArray inputs (std::initializer_list<const char*> names) const
    {
        juce::StringArray list;
        for (const auto* name : names)
            list.add (path (file (name)));
        return list;
    }
};

// Every file of a batch comes out as a render of its own would, whichever
// worker and whatever came before it on that worker; a bad file is named and
// the rest go on; nothing temporary stays behind.
TEST_F (Batch, RendersEachFileAsASingleRenderWouldAndReportsTheBadOne)
{
    const juce::StringArray settings{ "--preset", "Midnight Drive", "--tail", "0.2", "-q" };
    for (const char* name : { "a", "b", "c", "d" })
    {
        // The name passed here only makes a list with one entry, which the next line replaces with
        // the current file.
        auto arguments = inputs ({ "a.wav" });
        arguments.set (0, path (file (juce::String (name) + ".wav")));
        // The single renders lie beside the inputs, not in "out", so emptying that folder between
        // rounds leaves them in place.
        arguments.add (path (file (juce::String ("single-") + name + ".wav")));
        arguments.addArray (settings);
        ASSERT_EQ (rendertest::run (arguments).code, exitSuccess);
    }

    // Covers one worker for all five files, two workers sharing them, and as many workers as
    // files.
    for (const char* jobs : { "1", "2", "5" })
    {
        // Emptied before each round, so that the files found afterwards were written by this
        // round.
        for (const auto& entry : rendertest::entriesIn (file ("out")))
            file ("out").getChildFile (entry).deleteFile();
        auto arguments = inputs ({ "a.wav", "b.wav", "bad.wav", "c.wav", "d.wav" });
        arguments.addArray ({ "--out-dir", path (file ("out")), "--jobs", jobs });
        arguments.addArray (settings);
        const auto outcome = rendertest::run (arguments);

        // One bad input makes the whole run end with exitFailure, although the other four files
        // are written.
        EXPECT_EQ (outcome.code, exitFailure) << jobs << " jobs";
        EXPECT_NE (outcome.err.find ("cindral-render: bad.wav: Cannot read " + path (file ("bad.wav")).toStdString()),
                   std::string::npos)
            << outcome.err;
        EXPECT_NE (outcome.err.find ("1 of 5 files failed"), std::string::npos) << outcome.err;
        // An exact list: a partly written bad.wav or a leftover temporary file would fail it.
        EXPECT_EQ (rendertest::entriesIn (file ("out")), juce::StringArray ({ "a.wav", "b.wav", "c.wav", "d.wav" }))
            << jobs << " jobs";
        for (const char* name : { "a", "b", "c", "d" })
        {
            rendertest::AudioFile single, batched;
            ASSERT_TRUE (rendertest::readAudioFile (file (juce::String ("single-") + name + ".wav"), single));
            ASSERT_TRUE (rendertest::readAudioFile (file ("out").getChildFile (juce::String (name) + ".wav"), batched));
            EXPECT_TRUE (sameSamples (single, batched)) << name << " with " << jobs << " jobs";
        }
    }
}

// Without --quiet: one line per written file, loudness on it when asked, and
// one progress bar for the whole batch; a FLAC input gives a FLAC output.
TEST_F (Batch, ReportsEachFileAndNamesFlacOutputsFlac)
{
    // Makes the FLAC input for the batch by rendering a.wav to a .flac name.
    ASSERT_TRUE (rendertest::run ({ path (file ("a.wav")), path (file ("e.flac")), "-q" }).code == exitSuccess);
    auto arguments = inputs ({ "a.wav", "e.flac", "d.wav" });
    arguments.addArray ({ "--out-dir", path (file ("out")), "--loudness" });
    std::ostringstream out, err;
    const int code = runCommandLine (arguments, out, err, true);
    ASSERT_EQ (code, exitSuccess) << err.str();

    // The expected list is in name order, although e.flac was given before d.wav.
    EXPECT_EQ (rendertest::entriesIn (file ("out")), juce::StringArray ({ "a.wav", "d.wav", "e.flac" }));
    const auto text = out.str();
    for (const char* name : { "a.wav", "e.flac", "d.wav" })
    {
        const auto line = "Wrote " + path (file ("out").getChildFile (name)).toStdString() + " (";
        const auto at = text.find (line);
        ASSERT_NE (at, std::string::npos) << text;
        // Cuts the text from this entry to the end of its line, so the loudness has to stand on
        // the file's own line and not on another's.
        EXPECT_NE (text.substr (at, text.find ('\n', at) - at).find ("LUFS integrated"), std::string::npos);
    }
    EXPECT_NE (text.find ("Rendered 3 files into " + path (file ("out")).toStdString()), std::string::npos);
    const auto bar = err.str();
    // "100 %" has 5 characters, so this holds only if the first line break in the text comes
    // directly after it: the bar stays on one line until it is complete. The next check allows the
    // figure to appear just once.
    EXPECT_EQ (bar.find ("100 %\n"), bar.find ('\n') - 5) << "one bar, ended once: " << bar;
    EXPECT_EQ (bar.find ("100 %"), bar.rfind ("100 %")) << bar;
}

TEST_F (Batch, CommandLineFaultsHaveTheirMessages)
{
    const auto out = path (file ("out"));
    // Each row holds the arguments, the exit code and the message without its program prefix.
    // Numbers are tried just outside their range, such as 0 jobs where 1 is the least and a tail
    // of 601 where 600 is the most. Batch does not create sub/a.wav, yet the clash of output names
    // is what gets reported for it.
    const struct
    {
        juce::StringArray arguments;
        int code;
        juce::String message;
    } cases[] = {
        { { path (file ("a.wav")), path (file ("b.wav")), path (file ("c.wav")) },
          exitUsage,
          "Several inputs need --out-dir DIR (unexpected argument: " + path (file ("c.wav")) + ")" },
        { { path (file ("a.wav")), "--out-dir", path (file ("missing")) },
          exitFailure,
          "The output folder does not exist: " + path (file ("missing")) },
        { { "--out-dir", out }, exitUsage, "Expected input files before --out-dir" },
        { { path (file ("a.wav")), "--out-dir" }, exitUsage, "Missing value after --out-dir" },
        { { "--demo", "--out-dir", out },
          exitUsage,
          "--out-dir goes with input files: cindral-render IN... --out-dir DIR" },
        { { path (file ("a.wav")), path (file ("x.wav")), "--jobs", "2" }, exitUsage, "--jobs goes with --out-dir" },
        { { path (file ("a.wav")), "--out-dir", out, "--jobs", "0" },
          exitUsage,
          "The number of jobs must be a whole number from 1 to 256: 0" },
        { { path (file ("a.wav")), "--out-dir", out, "--jobs", "many" },
          exitUsage,
          "The number of jobs must be a whole number from 1 to 256: many" },
        { { path (file ("a.wav")), path (file ("sub/a.wav")), "--out-dir", out },
          exitUsage,
          "Two inputs would write " + path (file ("out/a.wav")) + ": " + path (file ("a.wav")) + " and " +
              path (file ("sub/a.wav")) },
        { { path (file ("a.wav")), "--out-dir", path (folder) },
          exitUsage,
          "The output would replace its input: " + path (file ("a.wav")) },
        { { path (file ("a.wav")), path (file ("x.wav")), "--tail", "forever" },
          exitUsage,
          "The tail must be a number of seconds from 0 to 600, or auto: forever" },
        { { path (file ("a.wav")), path (file ("x.wav")), "--tail", "-1" },
          exitUsage,
          "The tail must be a number of seconds from 0 to 600, or auto: -1" },
        { { path (file ("a.wav")), path (file ("x.wav")), "--tail", "601" },
          exitUsage,
          "The tail must be a number of seconds from 0 to 600, or auto: 601" },
        { { path (file ("a.wav")), path (file ("x.wav")), "--tail", "1.2.3" },
          exitUsage,
          "The tail must be a number of seconds from 0 to 600, or auto: 1.2.3" },
        { { path (file ("a.wav")), path (file ("x.wav")), "--tail" }, exitUsage, "Missing value after --tail" },
    };
    for (const auto& c : cases)
    {
        const auto outcome = rendertest::run (c.arguments);
        EXPECT_EQ (outcome.code, c.code) << c.arguments.joinIntoString (" ");
        // Compares all of the error output, so a second message or a line of progress would fail
        // too.
        EXPECT_EQ (outcome.err, ("cindral-render: " + c.message + "\n").toStdString());
        // A refused command line must leave nothing behind. The folder is not emptied between
        // rows, so a file written by one row would fail the later ones as well.
        EXPECT_EQ (rendertest::entriesIn (file ("out")), juce::StringArray()) << c.arguments.joinIntoString (" ");
        EXPECT_FALSE (file ("x.wav").exists());
    }
}
} // namespace
