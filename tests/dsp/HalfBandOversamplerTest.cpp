/*
 * Checks an oversampler against the JUCE one by feeding both the same random chunks and comparing
 * raw bits after upsampling and again after downsampling. The core helper runs one stage count and
 * channel count. A wrapper repeats it on the available instruction sets and then puts back the
 * level that was active. Both objects carry filter state from chunk to chunk, so they must see
 * identical calls in identical order, resets included. A separate test checks only that the
 * reported latency is positive and whole.
 */
#include "dsp/HalfBandOversampler.h"
#include "dsp/SimdDispatch.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using cindral::dsp::HalfBandOversampler;

// The library's own FIR oversampler at maximum quality with integer latency.
juce::dsp::Oversampling<float> makeReference (int stages)
{
    return juce::dsp::Oversampling<float> (2, static_cast<size_t> (stages),
                                           juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
}

// Stricter than ==, which would let +0.0 pass for -0.0 and would reject two NaNs with identical
// bits.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

// Chunks of varying length, a processing step between up and down that
// differs per channel, and a reset halfway: every output sample, on the
// oversampled side and after downsampling, must carry the same bits.
void expectSameAsLibrary (int stages, int channels)
{
    constexpr int maxChunk = 32;
    auto reference = makeReference (stages);
    reference.initProcessing (maxChunk);
    HalfBandOversampler oversampler;
    oversampler.prepare (stages, maxChunk);

    ASSERT_EQ (oversampler.factor(), 1 << stages);
    EXPECT_EQ (oversampler.latencyInSamples(), reference.getLatencyInSamples());

    // The seed depends only on the stage count, so each instruction set is tested with the same
    // samples.
    juce::Random random (7 + stages);
    const int lengths[] = { 32, 1, 17, 32, 8, 31, 32, 2, 32, 32, 9, 32 };
    int checked = 0;
    for (int round = 0; round < 40; ++round)
    {
        if (round == 20)
        {
            // Both sides must clear their filter history at the same round, or the old tail would
            // show up in one output and not in the other.
            reference.reset();
            oversampler.reset();
        }
        const int n = lengths[round % 12];
        std::vector<float> input[2];
        for (auto& channel : input)
        {
            channel.resize (static_cast<size_t> (n));
            for (auto& x : channel)
                x = random.nextFloat() * 2.0f - 1.0f;
        }
        const float* in[2] = { input[0].data(), input[1].data() };

        // With channels at 1 the block exposes only in[0], although the reference was built for
        // two channels.
        const juce::dsp::AudioBlock<const float> block (in, static_cast<size_t> (channels), static_cast<size_t> (n));
        auto referenceUp = reference.processSamplesUp (block);
        float* const* up = oversampler.processUp (in, channels, n);
        const int upLength = n * oversampler.factor();
        ASSERT_EQ (static_cast<int> (referenceUp.getNumSamples()), upLength);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < upLength; ++i)
            {
                ASSERT_TRUE (sameBits (referenceUp.getSample (c, i), up[c][i]))
                    << "up, channel " << c << " sample " << i << " round " << round;
                // The drive is 2 for channel 0 and 3 for channel 1, so swapped channels would not
                // go unnoticed. The value is computed once and stored on both sides, which gives
                // both downsamplers the same input.
                const float shaped = std::tanh (up[c][i] * (2.0f + static_cast<float> (c)));
                referenceUp.setSample (c, i, shaped);
                // Written in place, because processDown takes no oversampled input and reads what
                // was left in the buffers that processUp returned.
                up[c][i] = shaped;
            }

        std::vector<float> expected[2], actual[2];
        float* expectedPointers[2];
        float* actualPointers[2];
        for (int c = 0; c < 2; ++c)
        {
            expected[c].assign (static_cast<size_t> (n), 0.0f);
            actual[c].assign (static_cast<size_t> (n), 0.0f);
            expectedPointers[c] = expected[c].data();
            actualPointers[c] = actual[c].data();
        }
        juce::dsp::AudioBlock<float> out (expectedPointers, static_cast<size_t> (channels), static_cast<size_t> (n));
        reference.processSamplesDown (out);
        oversampler.processDown (actualPointers, channels, n);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE (sameBits (expected[c][static_cast<size_t> (i)], actual[c][static_cast<size_t> (i)]))
                    << "down, channel " << c << " sample " << i << " round " << round;
                ++checked;
            }
    }
    // Guards against loops that compare nothing. The twelve lengths add up to 260, so 40 rounds
    // give 3 x 260 + 82 = 862 samples per channel.
    EXPECT_GT (checked, 500 * channels);
}

// On each instruction set the dispatcher can choose, forced in turn.
void expectSameAsLibraryOnEachLevel (int stages, int channels)
{
    namespace simd = cindral::dsp::simd;
    const auto before = simd::active();
    for (auto level : { simd::Level::baseline, simd::Level::avx2 })
        if (simd::available (level))
        {
            SCOPED_TRACE (simd::name (level));
            simd::force (level);
            expectSameAsLibrary (stages, channels);
        }
    // Reached even when a comparison fails, since a fatal assertion returns only from the helper
    // it is in. Without it, later tests would run on the forced level.
    simd::force (before);
}

TEST (HalfBandOversampler, TwoTimesMatchesTheLibraryBitForBit) { expectSameAsLibraryOnEachLevel (1, 2); }
TEST (HalfBandOversampler, FourTimesMatchesTheLibraryBitForBit) { expectSameAsLibraryOnEachLevel (2, 2); }
TEST (HalfBandOversampler, MonoRunsChannelZeroOnlyAndStillMatches) { expectSameAsLibraryOnEachLevel (2, 1); }

TEST (HalfBandOversampler, LatencyIsWholeSamples)
{
    for (int stages = 1; stages <= 2; ++stages)
    {
        HalfBandOversampler oversampler;
        oversampler.prepare (stages, 32);
        const float latency = oversampler.latencyInSamples();
        EXPECT_GT (latency, 0.0f);
        EXPECT_EQ (latency, std::floor (latency)) << stages << " stages";
    }
}
} // namespace
