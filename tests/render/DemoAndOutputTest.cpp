/*
 * Checks the renderer's built-in demo phrase and the way output files come into being. Some tests
 * pass an argument list to rendertest::run, then judge the exit code, the text on the two streams
 * and the samples read back from disk. The sink tests drive AudioFileSink directly: create opens a
 * temporary file in the target's folder, write fills it, and commit puts it in the target's place.
 * A sink destroyed without a commit has to take its temporary file with it and leave the target as
 * it was.
 */
#include "RenderTestSupport.h"

#include "tools/render/AudioSink.h"
#include "tools/render/DemoPhrase.h"

namespace
{
using namespace cindral::render;
using rendertest::RenderFixture;

TEST_F (RenderFixture, DemoWritesAFiniteAudibleStereoFileAndSaysWhere)
{
    const auto out = file ("demo.wav");
    const auto outcome = rendertest::run ({ "--demo", out.getFullPathName() });
    ASSERT_EQ (outcome.code, exitSuccess) << outcome.err;
    // The whole stream is compared, so it may hold this one line and nothing else; progress
    // belongs on the error stream.
    EXPECT_EQ (outcome.out,
               ("Demo phrase rendered through the default preset: " + out.getFullPathName() + "\n").toStdString());
    EXPECT_NE (outcome.err.find ("100 %"), std::string::npos) << "a seven-second render shows its progress";

    rendertest::AudioFile demo;
    ASSERT_TRUE (rendertest::readAudioFile (out, demo));
    EXPECT_EQ (demo.sampleRate, demoSampleRate);
    EXPECT_EQ (demo.bitsPerSample, 24u);
    // Fatal, because the loop below reads channels 0 and 1.
    ASSERT_EQ (demo.samples.getNumChannels(), 2);
    EXPECT_EQ (demo.samples.getNumSamples(), static_cast<int> (demoSeconds * demoSampleRate));

    const int n = demo.samples.getNumSamples();
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* data = demo.samples.getReadPointer (ch);
        EXPECT_TRUE (std::all_of (data, data + n, [] (float x) { return std::isfinite (x); }));
        // -40 dB is an RMS of 0.01 over the whole file. The floor for single seconds is lower,
        // 0.001 or -60 dB, and its windows cover frames 0 to 287999.
        EXPECT_GT (juce::Decibels::gainToDecibels (demo.samples.getRMSLevel (ch, 0, n)), -40.0f);
        // Every second of the phrase has something playing.
        for (int second = 0; second < 6; ++second)
            EXPECT_GT (demo.samples.getRMSLevel (ch, second * 48000, 48000), 0.001f) << "second " << second;
    }
}

TEST (DemoPhrase, IsMonoDeterministicAndPeaksAtMinusSixDecibels)
{
    const auto a = synthesiseDemoPhrase();
    const auto b = synthesiseDemoPhrase();
    ASSERT_EQ (a.getNumChannels(), 1);
    ASSERT_EQ (a.getNumSamples(), 336000);
    // A byte comparison, so a difference in the last bit of one sample fails too.
    EXPECT_EQ (std::memcmp (a.getReadPointer (0), b.getReadPointer (0), sizeof (float) * 336000), 0);
    // 20 * log10 (0.5) is about -6.02 dB, the peak in the test's name.
    EXPECT_FLOAT_EQ (a.getMagnitude (0, 0, a.getNumSamples()), 0.5f);

    // The phrase lasts seven seconds at either rate: 7 * 48000 = 336000 frames above, 7 * 44100 =
    // 308700 here.
    const auto slower = synthesiseDemoPhrase (44100.0);
    EXPECT_EQ (slower.getNumSamples(), 308700);
}

TEST_F (RenderFixture, FlacAndWavRendersOfTheDemoHoldTheSameSamples)
{
    const auto wav = file ("demo.wav");
    // The upper-case ending shows that the format follows the file name without regard to case.
    const auto flac = file ("demo.FLAC");
    ASSERT_EQ (rendertest::run ({ "--demo", wav.getFullPathName(), "--rate", "44100", "-q" }).code, exitSuccess);
    ASSERT_EQ (rendertest::run ({ "--demo", flac.getFullPathName(), "--rate", "44100", "-q" }).code, exitSuccess);

    rendertest::AudioFile a, b;
    ASSERT_TRUE (rendertest::readAudioFile (wav, a));
    ASSERT_TRUE (rendertest::readAudioFile (flac, b));
    EXPECT_EQ (b.formatName, "FLAC file");
    EXPECT_EQ (a.sampleRate, 44100.0);
    EXPECT_EQ (b.sampleRate, 44100.0);
    // Fatal, because memcmp below reads a's frame count from both buffers. FLAC is lossless, so
    // equal input at equal depth has to decode to equal bits.
    ASSERT_EQ (a.samples.getNumSamples(), b.samples.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (a.samples.getReadPointer (ch), b.samples.getReadPointer (ch),
                                sizeof (float) * static_cast<size_t> (a.samples.getNumSamples())),
                   0);
}

// A stereo block of n frames with every sample at 0.25. That power of two fits 24-bit PCM exactly,
// so a value read back can be compared without a tolerance.
juce::AudioBuffer<float> ones (int n)
{
    juce::AudioBuffer<float> block (2, n);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (block.getWritePointer (ch), 0.25f, n);
    return block;
}

TEST_F (RenderFixture, AnAbandonedOutputLeavesNothingBehind)
{
    const auto target = file ("out/take.wav");
    // A folder of its own lets the test count entries; it has to exist before the sink is created.
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    {
        // The scope ends the sink's life without a commit, which is how a render is abandoned.
        juce::String error;
        auto sink = AudioFileSink::create (target, 48000.0, 2, OutputEncoding::wav24, error);
        ASSERT_NE (sink, nullptr) << error;
        ASSERT_TRUE (sink->write (ones (1000), 0, 1000));
        EXPECT_EQ (rendertest::entriesIn (target.getParentDirectory()).size(), 1) << "the hidden temporary file";
        EXPECT_FALSE (target.exists());
    }
    EXPECT_TRUE (rendertest::entriesIn (target.getParentDirectory()).isEmpty());
}

TEST_F (RenderFixture, AnExistingOutputIsReplacedOnlyByACompleteFile)
{
    const auto target = file ("take.wav");
    ASSERT_TRUE (target.replaceWithText ("the previous take"));

    {
        juce::String error;
        auto sink = AudioFileSink::create (target, 48000.0, 2, OutputEncoding::wav24, error);
        ASSERT_NE (sink, nullptr);
        ASSERT_TRUE (sink->write (ones (10), 0, 10));
    }
    // The first sink wrote ten frames but never committed, so the old text must survive byte for
    // byte.
    EXPECT_EQ (target.loadFileAsString(), "the previous take");

    juce::String error;
    auto sink = AudioFileSink::create (target, 48000.0, 2, OutputEncoding::wav24, error);
    ASSERT_NE (sink, nullptr);
    ASSERT_TRUE (sink->write (ones (10), 0, 10));
    // Only commit touches the target; until then the new samples live in the temporary file.
    ASSERT_TRUE (sink->commit (error)) << error;
    rendertest::AudioFile written;
    ASSERT_TRUE (rendertest::readAudioFile (target, written));
    EXPECT_EQ (written.samples.getNumSamples(), 10);
    EXPECT_EQ (written.samples.getSample (1, 9), 0.25f);
    // The sink still exists here, so the temporary file must be gone through commit itself, not
    // through the destructor.
    EXPECT_EQ (rendertest::entriesIn (folder), juce::StringArray ("take.wav"));
}

TEST_F (RenderFixture, AFailedReplaceReportsAndRemovesTheTemporaryFile)
{
    const auto target = file ("take.wav");
    juce::String error;
    auto sink = AudioFileSink::create (target, 48000.0, 2, OutputEncoding::wav24, error);
    ASSERT_NE (sink, nullptr);
    ASSERT_TRUE (sink->write (ones (10), 0, 10));

    // Something else takes the name as a folder (with content) while the render runs.
    ASSERT_TRUE (target.getChildFile ("keep").create());
    // A folder with content cannot be replaced by a file, so the final step fails although every
    // write succeeded.
    EXPECT_FALSE (sink->commit (error));
    EXPECT_EQ (error, "Cannot replace " + target.getFullPathName());
    // The listing is checked after the sink is destroyed, when no temporary file may remain
    // whichever step removed it.
    sink.reset();
    EXPECT_EQ (rendertest::entriesIn (folder), juce::StringArray ("take.wav"));
    EXPECT_TRUE (target.isDirectory());
}

TEST_F (RenderFixture, LoudRendersWarnAboutClipping)
{
    const auto out = file ("loud.wav");
    // These gains drive the output over full scale. Clipping is a warning on the error stream, so
    // the exit code stays exitSuccess.
    const auto outcome = rendertest::run (
        { "--demo", out.getFullPathName(), "--set", "output=12", "--set", "ampGain=100", "--set", "master=100" });
    ASSERT_EQ (outcome.code, exitSuccess) << outcome.err;
    EXPECT_NE (outcome.err.find ("past full scale"), std::string::npos) << outcome.err;
}
} // namespace

// An identity capture in place of the amp model renders what the chain does with the amp off.
TEST_F (RenderFixture, ACaptureReplacesTheAmpModel)
{
    // Built from the source directory given at compile time, so the test does not depend on the
    // working directory.
    const auto capture = juce::File (CINDRAL_SOURCE_DIR)
                             .getChildFile ("tests/capture/fixtures/identity_linear_10.nam")
                             .getFullPathName();
    const auto captured = file ("captured.wav");
    const auto ampOff = file ("amp-off.wav");
    ASSERT_EQ (rendertest::run ({ "--demo", captured.getFullPathName(), "--capture", capture, "-q" }).code,
               exitSuccess);
    ASSERT_EQ (rendertest::run ({ "--demo", ampOff.getFullPathName(), "--set", "ampOn=off", "-q" }).code, exitSuccess);

    rendertest::AudioFile a, b;
    ASSERT_TRUE (rendertest::readAudioFile (captured, a));
    ASSERT_TRUE (rendertest::readAudioFile (ampOff, b));
    ASSERT_EQ (a.samples.getNumSamples(), b.samples.getNumSamples());
    // The tolerance of 1e-5 is about -100 dB, or some 84 steps of 24-bit audio. ASSERT stops at
    // the first mismatch instead of reporting one failure for each sample.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.samples.getNumSamples(); ++i)
            ASSERT_NEAR (a.samples.getSample (ch, i), b.samples.getSample (ch, i), 1e-5f) << ch << ", " << i;
}
