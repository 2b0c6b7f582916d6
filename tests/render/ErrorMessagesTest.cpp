/*
 * Pins down what the renderer says and returns when a command line, input file, preset, impulse
 * response or capture is unusable. The fixture first fills a folder with one good input and
 * several faulty files; a table of argument lists then runs against them, and each failing row
 * must give its exact message, its exit code and no new file. The remaining tests cover faults
 * inside preset files, the help text and an option that is noted but not applied. Messages are
 * compared in full, so a change of wording in the renderer has to be repeated here.
 */
#include "RenderTestSupport.h"

#include "tools/render/CommandLine.h"

namespace
{
using namespace cindral::render;
using rendertest::RenderFixture;

// Supplies the files that the argument lists refer to. Names such as missing.wav, gone and nothing
// are deliberately not created, because their absence is the fault under test.
class ErrorMessages : public RenderFixture
{
protected:
    void SetUp() override
    {
        // Runs before the first use of file(). The ASSERTs that follow are fatal, and GoogleTest
        // skips the test body after a fatal failure in SetUp, so no test runs on half a set of
        // files.
        RenderFixture::SetUp();
        ASSERT_TRUE (rendertest::writeWav (input(), rendertest::testSignal (2, 4000, 48000.0), 48000.0));
        // The output folder must exist, since a missing one is a fault of its own (the
        // gone/result.wav row).
        ASSERT_TRUE (file ("out").createDirectory());
        // The name ends in .wav but the content is text, so the refusal has to come from reading
        // the file. It serves both as an input and as an impulse response.
        ASSERT_TRUE (file ("not-audio.wav").replaceWithText ("these are words, not samples"));
        // One small file with three uses: a parent that is not a folder (a-file/result.wav), a
        // state that is not one, and a capture whose parse error quotes this 'x'.
        ASSERT_TRUE (file ("a-file").replaceWithText ("x"));
        // A readable WAV whose only fault is its rate of 4000 Hz.
        ASSERT_TRUE (rendertest::writeWav (file ("slow.wav"), rendertest::testSignal (1, 400, 4000.0), 4000.0));
        // A valid header with two channels and no frames, which must be told apart from an
        // unreadable file.
        ASSERT_TRUE (rendertest::writeWav (file ("empty.wav"), juce::AudioBuffer<float> (2, 0), 48000.0));
    }

    juce::File input() const { return file ("in.wav"); }
    juce::String path (const char* name) const { return file (name).getFullPathName(); }
    juce::String in() const { return input().getFullPathName(); }
    // Lies in a folder that starts empty, so a listing of that folder reveals anything a failed
    // run leaves, temporary files included.
    juce::String out() const { return path ("out/result.wav"); }
};

TEST_F (ErrorMessages, EachFaultHasItsMessageAnExitCodeAndLeavesNoOutput)
{
    // Shared by most rows, which works because no failing row may create it. The control row
    // writes out.wav beside the folder instead, so it does not disturb the listing.
    const auto outFile = out();
    // Faults in the command line itself give exitUsage, and faults met in files or in named
    // presets and responses give exitFailure. The same rate message shows both: slow.wav ends in
    // exitFailure, --demo with --rate 4000 in exitUsage. Where two faults meet, the row fixes
    // which one wins: missing.wav with drive=500 reports the parameter, so values are checked
    // before the input is opened.
    const struct
    {
        juce::StringArray arguments;
        int code;
        // Held without the program's prefix and the line end, which the loop adds. Empty for the
        // control row, where it is not compared.
        juce::String message;
    } cases[] = {
        { { path ("missing.wav"), outFile }, exitFailure, "Input file not found: " + path ("missing.wav") },
        { { path ("not-audio.wav"), outFile },
          exitFailure,
          "Cannot read " + path ("not-audio.wav") + ": not a supported audio file (use WAV, AIFF or FLAC)" },
        { { path ("slow.wav"), outFile }, exitFailure, "Unsupported sample rate (4000 Hz)" },
        { { path ("empty.wav"), outFile }, exitFailure, "The input file contains no audio: " + path ("empty.wav") },
        { { in(), outFile, "--preset", "No Such Preset" },
          exitFailure,
          "Unknown preset: No Such Preset (see --list-presets)" },
        { { in(), outFile, "--set", "loudness=3" }, exitUsage, "Unknown parameter: loudness" },
        { { in(), outFile, "--set", "drive=500" },
          exitUsage,
          "Parameter 'drive' is out of range (500); drive: 0 to 100 %" },
        { { in(), outFile, "--set", "gateThresh=-10" },
          exitUsage,
          "Parameter 'gateThresh' is out of range (-10); gateThresh: -90 to -20 dB" },
        { { in(), outFile, "--set", "irHighCut=25000" },
          exitUsage,
          "Parameter 'irHighCut' is out of range (25000); irHighCut: 1000 to 20000 Hz" },
        { { in(), outFile, "--set", "eqMidQ=0.1" },
          exitUsage,
          "Parameter 'eqMidQ' is out of range (0.1); eqMidQ: 0.3 to 6" },
        { { in(), outFile, "--set", "ampModel=7" },
          exitUsage,
          "Parameter 'ampModel' is out of range (7); ampModel: 0 to 4" },
        { { path ("missing.wav"), outFile, "--set", "drive=500" },
          exitUsage,
          "Parameter 'drive' is out of range (500); drive: 0 to 100 %" },
        { { in(), outFile, "--set", "drive=loud" }, exitUsage, "Parameter 'drive' has an invalid value." },
        { { in(), outFile, "--set", "ampModel=Banjo" }, exitUsage, "Parameter 'ampModel' has an invalid value." },
        { { in(), path ("a-file/result.wav") }, exitFailure, "Cannot write " + path ("a-file/result.wav") },
        { { in(), path ("gone/result.wav") }, exitFailure, "Cannot write " + path ("gone/result.wav") },
        { { in(), path ("out") + ".wav", "--quiet" }, exitSuccess, {} }, // control: a plain file name works
        { { in(), path ("out/result.mp3") },
          exitUsage,
          "Output files must end in .wav or .flac: " + path ("out/result.mp3") },
        { { in(), outFile, "--preset-file", path ("missing.tlpreset") },
          exitFailure,
          "File not found: " + path ("missing.tlpreset") },
        { { in(), outFile, "--state", path ("a-file") }, exitFailure, "Not a plug-in state: " + path ("a-file") },
        { { in(), outFile, "--state", path ("nothing") }, exitFailure, "State file not found: " + path ("nothing") },
        { { in(), outFile, "--ir-a", path ("missing-ir.wav") },
          exitFailure,
          "Cannot load IR A from " + path ("missing-ir.wav") + ": File not found" },
        { { in(), outFile, "--ir-b", path ("not-audio.wav") },
          exitFailure,
          "Cannot load IR B from " + path ("not-audio.wav") + ": Not a supported audio file (use WAV, AIFF or FLAC)" },
        { { in(), outFile, "--capture", path ("missing.nam") },
          exitFailure,
          "Cannot load the capture " + path ("missing.nam") + ": File not found" },
        { { in(), outFile, "--capture", path ("a-file") },
          exitFailure,
          "Cannot load the capture " + path ("a-file") +
              ": The capture file could not be read (parse error at line 1, column 1: syntax "
              "error while parsing value - invalid literal; last read: 'x')" },
        { { "--export-ir", "Tin Can", outFile }, exitFailure, "Unknown impulse response: Tin Can (see --list-irs)" },
        { { "--export-ir", "User File", outFile }, exitFailure, "\"User File\" is not a factory impulse response" },
        { { "--info", path ("missing.tlpreset") }, exitFailure, "File not found: " + path ("missing.tlpreset") },
        { { in(), outFile, "--fast" }, exitUsage, "Unknown option: --fast (see --help)" },
        { { in(), outFile, "--preset" }, exitUsage, "Missing value after --preset" },
        { { in(), outFile, "--set", "drive" }, exitUsage, "Expected id=value after --set: drive" },
        { { in(), outFile, "--preset", "Default", "--state", path ("a-file") },
          exitUsage,
          "Use only one of --preset, --preset-file and --state" },
        { { in(), outFile, "--block", "0" }, exitUsage, "The block size must be a whole number from 1 to 65536: 0" },
        { { "--demo", outFile, "--rate", "4000" }, exitUsage, "Unsupported sample rate (4000 Hz)" },
        { { "--demo", outFile, "--rate", "fast" }, exitUsage, "The rate must be a number of Hz: fast" },
        { { in() }, exitUsage, "Expected an input and an output file (see --help)" },
        { { "--demo" }, exitUsage, "Expected an output file after --demo" },
        { { "--demo", outFile, "--list-irs" },
          exitUsage,
          "Use only one of --demo, --list-presets, --list-irs, --export-ir and --info" },
    };

    for (const auto& c : cases)
    {
        // Adds the row's arguments to a failure message, since all rows share the same checks.
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        // Taken anew for each row, so a file left behind is blamed on the row that left it and not
        // on those after it.
        const auto before = rendertest::entriesIn (file ("out"));
        const auto outcome = rendertest::run (c.arguments);
        EXPECT_EQ (outcome.code, c.code) << outcome.err;
        // The control row has no message and does write a file, so the checks below do not apply
        // to it.
        if (c.code == exitSuccess)
            continue;

        // Equality rather than a search: the message must be the only text, with no progress or
        // second error around it.
        EXPECT_EQ (outcome.err, ("cindral-render: " + c.message + "\n").toStdString());
        EXPECT_TRUE (outcome.out.empty());
        EXPECT_EQ (rendertest::entriesIn (file ("out")), before) << "nothing may be left in the output folder";
        EXPECT_FALSE (file ("a-file/result.wav").exists());
        // The renderer must report a missing output folder, not create it.
        EXPECT_FALSE (file ("gone").exists());
    }
}

TEST_F (ErrorMessages, OutOfRangeValuesInAPresetFileUseTheSameSentence)
{
    const auto preset = file ("loud.tlpreset");
    // 350 lies outside drive's range of 0 to 100, but the file itself is well formed.
    rendertest::writePresetFile (preset, "Loud", { { "drive", 350.0f } });
    const auto outcome = rendertest::run ({ in(), out(), "--preset-file", preset.getFullPathName() });
    // The bad value comes from a file, so this is exitFailure; the same fault in --set is
    // exitUsage.
    EXPECT_EQ (outcome.code, exitFailure);
    // Opens like the --set message, but the value is printed as 350.0 and no range follows it.
    EXPECT_EQ (outcome.err, "cindral-render: Parameter 'drive' is out of range (350.0).\n");
    EXPECT_FALSE (juce::File (out()).exists());
}

TEST_F (ErrorMessages, APresetOfAnotherProductIsRefused)
{
    const auto preset = file ("other.tlpreset");
    // drive is within its range here, so only the differing product identifier can cause the
    // refusal.
    rendertest::writePresetFile (preset, "Other", { { "drive", 50.0f } }, "com.tarnlight.other");
    const auto outcome = rendertest::run ({ in(), out(), "--preset-file", preset.getFullPathName() });
    EXPECT_EQ (outcome.code, exitFailure);
    EXPECT_EQ (outcome.err, "cindral-render: This preset belongs to Another Product, not this plugin.\n");
}

TEST_F (ErrorMessages, NoArgumentsPrintsTheHelpAsAUsageError)
{
    // An empty command line sends the help to the error stream with exitUsage, while --help sends
    // the same text to the output stream with exitSuccess.
    const auto outcome = rendertest::run ({});
    EXPECT_EQ (outcome.code, exitUsage);
    EXPECT_EQ (outcome.err, helpText().toStdString());

    const auto help = rendertest::run ({ "--help" });
    EXPECT_EQ (help.code, exitSuccess);
    EXPECT_EQ (help.out, helpText().toStdString());
}

TEST_F (ErrorMessages, RateWithAFileInputIsNotedAndTheFileRateUsed)
{
    // A file input keeps its own rate, so --rate earns a note on the error stream and the run
    // still succeeds. The fixture's input is at 48000 Hz, and the result must be too, not at
    // 96000.
    const auto outcome = rendertest::run ({ in(), out(), "--rate", "96000" });
    ASSERT_EQ (outcome.code, exitSuccess) << outcome.err;
    EXPECT_NE (outcome.err.find ("the input is processed at its own rate (48000 Hz)"), std::string::npos);
    rendertest::AudioFile rendered;
    ASSERT_TRUE (rendertest::readAudioFile (juce::File (out()), rendered));
    EXPECT_EQ (rendered.sampleRate, 48000.0);
}
} // namespace
