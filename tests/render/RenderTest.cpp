/*
 * Checks the sound a render produces against what the same processor gives when it is driven by
 * hand. The parameterised test calls renderThroughProcessor() on buffers in memory and compares
 * the result with processByHand() bit for bit. The other tests take the whole way through the
 * command line and real files, with bypass on, with too many channels and with mono input. Where
 * signals are compared, no tolerance is given, so both sides must see the same setup and the same
 * samples.
 */
#include "RenderTestSupport.h"

#include "tools/render/Render.h"

namespace
{
using cindral::CindralProcessor;
using namespace cindral::render;
using rendertest::RenderFixture;

// What a host does by hand: the input followed by `latency` samples of
// silence, in blocks through a fresh processor, the first `latency` output
// samples dropped.
juce::AudioBuffer<float> processByHand (const juce::AudioBuffer<float>& input, double rate, int blockSize, int& latency)
{
    CindralProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input.getNumChannels() == 1 ? juce::AudioChannelSet::mono()
                                                       : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.setBusesLayout (layout));
    // The layout and the offline mode have to be settled before prepareToPlay(), where a processor
    // sets itself up for them. The latency is read after it, as it may depend on the rate.
    processor.setNonRealtime (true);
    processor.prepareToPlay (rate, blockSize);
    latency = processor.getLatencySamples();

    const int total = input.getNumSamples() + latency;
    // The output runs late by the latency, so without the extra zeros the end of the input would
    // still be inside the processor when the loop stops. With mono input the second channel keeps
    // the zeros from clear().
    juce::AudioBuffer<float> padded (2, total);
    padded.clear();
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        padded.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());

    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += blockSize)
    {
        // The last block may be shorter than the size given to prepareToPlay(), which is an upper
        // limit.
        const int n = std::min (blockSize, total - start);
        juce::AudioBuffer<float> block (2, n);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, padded, ch, start, n);
        processor.processBlock (block, midi);
        // The output replaces the input just used, so padded turns into the result from the front
        // while the part still to be read stays as it was.
        for (int ch = 0; ch < 2; ++ch)
            padded.copyFrom (ch, start, block, ch, 0, n);
    }

    // Output sample `latency` answers input sample 0: with a latency of 100, outputs 100 to 30100
    // would belong to an input of 30001 samples.
    juce::AudioBuffer<float> aligned (2, input.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        aligned.copyFrom (ch, 0, padded, ch, latency, input.getNumSamples());
    return aligned;
}

// Counts the samples that are not exactly equal, so 0 means a perfect match. Both buffers need two
// channels, and b must be at least as long as a, whose length bounds the loop. A NaN counts as
// different even from another NaN.
int differingSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    int differing = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            differing += a.getSample (ch, i) != b.getSample (ch, i) ? 1 : 0;
    return differing;
}

// One setup to render. The channel count is that of the input; the output is stereo in each case.
struct Case
{
    int channels;
    double rate;
    int blockSize;
    int numSamples;
};

// GoogleTest finds this function through the namespace of Case, so the two must stay together. It
// makes reports show the setup in words instead of raw bytes.
void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.channels << " ch, " << c.rate << " Hz, blocks of " << c.blockSize << ", " << c.numSamples << " samples";
}

class RenderMatchesHandProcessing : public RenderFixture, public ::testing::WithParamInterface<Case>
{
};

TEST_P (RenderMatchesHandProcessing, BitIdenticalAndAligned)
{
    const auto c = GetParam();
    const auto input = rendertest::testSignal (c.channels, c.numSamples, c.rate);

    int latency = 0;
    const auto expected = processByHand (input, c.rate, c.blockSize, latency);
    ASSERT_GT (latency, 0) << "a processor without latency would not test the compensation";

    // A second, fresh processor, so nothing left over from the run by hand can influence the
    // render.
    CindralProcessor processor;
    BufferSource source (input, c.rate);
    BufferSink sink (2);
    RenderResult result;
    juce::String error;
    double lastProgress = 0.0;
    // The callback keeps only the latest progress value, which must end at exactly 1.0.
    ASSERT_TRUE (renderThroughProcessor (
        processor, source, c.blockSize, sink, [&] (double done) { lastProgress = done; }, result, error))
        << error;

    EXPECT_EQ (result.latencySamples, latency);
    // The padding for the latency must not reach the sink: as many samples come out as went in.
    EXPECT_EQ (result.samplesWritten, c.numSamples);
    EXPECT_DOUBLE_EQ (lastProgress, 1.0);
    ASSERT_EQ (sink.samples().getNumSamples(), c.numSamples);
    EXPECT_EQ (differingSamples (sink.samples(), expected), 0);
    // Two silent results would match as well, so there must be real signal.
    EXPECT_GT (sink.samples().getMagnitude (0, 0, c.numSamples), 0.01f);
}

INSTANTIATE_TEST_SUITE_P (Layouts, RenderMatchesHandProcessing,
                          ::testing::Values (Case{ 2, 44100.0, 512, 30001 }, // last block partial
                                             Case{ 1, 48000.0, 100, 12345 }, // mono in, blocks below the latency
                                             Case{ 2, 96000.0, 4096, 5000 }  // one block longer than the input
                                             ));

// Bypass passes the latency-aligned dry signal, so a bypassed render of a
// 24-bit file must give back the file's own samples in both channels.
TEST_F (RenderFixture, BypassedRenderReturnsTheInputSampleForSample)
{
    const double rate = 44100.0;
    const auto input = rendertest::testSignal (2, 20000, rate);
    const auto in = file ("in.wav");
    const auto out = file ("out.wav");
    ASSERT_TRUE (rendertest::writeWav (in, input, rate));

    // 333 is not a power of two, so block edges fall at uncommon positions. With --quiet, a
    // successful run must print nothing on either stream.
    const auto outcome = rendertest::run (
        { in.getFullPathName(), out.getFullPathName(), "--set", "bypass=on", "--block", "333", "--quiet" });
    ASSERT_EQ (outcome.code, exitSuccess) << outcome.err;
    EXPECT_TRUE (outcome.out.empty());
    EXPECT_TRUE (outcome.err.empty());

    rendertest::AudioFile original, rendered;
    // The reference is the input file read back and not the buffer in memory, since writing 24
    // bits has already rounded the samples.
    ASSERT_TRUE (rendertest::readAudioFile (in, original));
    ASSERT_TRUE (rendertest::readAudioFile (out, rendered));
    EXPECT_EQ (rendered.sampleRate, rate);
    EXPECT_EQ (rendered.bitsPerSample, 24u);
    ASSERT_EQ (rendered.samples.getNumChannels(), 2);
    ASSERT_EQ (rendered.samples.getNumSamples(), original.samples.getNumSamples());
    EXPECT_EQ (differingSamples (rendered.samples, original.samples), 0);
}

TEST_F (RenderFixture, FilesWithMoreChannelsRenderTheirFirstTwo)
{
    const double rate = 48000.0;
    const auto wide = rendertest::testSignal (3, 6000, rate);
    juce::AudioBuffer<float> firstTwo (2, 6000);
    for (int ch = 0; ch < 2; ++ch)
        firstTwo.copyFrom (ch, 0, wide, ch, 0, 6000);
    ASSERT_TRUE (rendertest::writeWav (file ("wide.wav"), wide, rate));
    // Holds the same samples as the first two channels of the wide file, so equal results show
    // that the third channel has no influence.
    ASSERT_TRUE (rendertest::writeWav (file ("two.wav"), firstTwo, rate));

    const auto outcome =
        rendertest::run ({ file ("wide.wav").getFullPathName(), file ("wide-out.wav").getFullPathName() });
    ASSERT_EQ (outcome.code, exitSuccess) << outcome.err;
    // Dropping a channel is reported on the error stream, yet the run still counts as a success.
    EXPECT_NE (outcome.err.find ("the input has 3 channels; the first two are rendered"), std::string::npos);
    ASSERT_EQ (
        rendertest::run ({ file ("two.wav").getFullPathName(), file ("two-out.wav").getFullPathName(), "-q" }).code,
        exitSuccess);

    rendertest::AudioFile a, b;
    ASSERT_TRUE (rendertest::readAudioFile (file ("wide-out.wav"), a));
    ASSERT_TRUE (rendertest::readAudioFile (file ("two-out.wav"), b));
    ASSERT_EQ (a.samples.getNumChannels(), 2);
    EXPECT_EQ (differingSamples (a.samples, b.samples), 0);
}

TEST_F (RenderFixture, MonoFileRendersToStereoAndReportsTheLatency)
{
    const auto in = file ("mono.wav");
    const auto out = file ("out.flac");
    ASSERT_TRUE (rendertest::writeWav (in, rendertest::testSignal (1, 9000, 48000.0), 48000.0));

    const auto outcome = rendertest::run ({ in.getFullPathName(), out.getFullPathName() });
    ASSERT_EQ (outcome.code, exitSuccess) << outcome.err;
    EXPECT_NE (outcome.out.find ("samples compensated"), std::string::npos);
    EXPECT_EQ (outcome.err.find ("Rendering"), std::string::npos) << "no progress bar under a second";

    rendertest::AudioFile rendered;
    ASSERT_TRUE (rendertest::readAudioFile (out, rendered));
    // Nothing but the extension of the output name asked for FLAC.
    EXPECT_EQ (rendered.formatName, "FLAC file");
    EXPECT_EQ (rendered.bitsPerSample, 24u);
    EXPECT_EQ (rendered.samples.getNumChannels(), 2);
    EXPECT_EQ (rendered.samples.getNumSamples(), 9000);
    // The input has no second channel, so sound here shows that the render fills both sides.
    EXPECT_GT (rendered.samples.getRMSLevel (1, 0, 9000), 0.001f);
}
} // namespace
