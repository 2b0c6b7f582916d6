#include "dsp/PartitionedConvolver.h"
#include "dsp/SimdDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using cindral::dsp::ConvolutionKernel;
using cindral::dsp::ConvolutionVoice;
using cindral::dsp::PartitionedConvolver;

using Signal = std::vector<float>;

Signal noise (int length, unsigned seed, double decaySamples)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    Signal s (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
        s[static_cast<size_t> (i)] = static_cast<float> (uniform (generator) * std::exp (-i / decaySamples));
    return s;
}

juce::AudioBuffer<float> responseOf (const std::vector<Signal>& channels)
{
    juce::AudioBuffer<float> buffer (static_cast<int> (channels.size()), static_cast<int> (channels[0].size()));
    for (size_t c = 0; c < channels.size(); ++c)
        std::copy (channels[c].begin(), channels[c].end(), buffer.getWritePointer (static_cast<int> (c)));
    return buffer;
}

// The independent truth: the convolution sum at one output position, in double precision.
double directAt (const Signal& h, const Signal& x, size_t t)
{
    double sum = 0.0;
    const size_t taps = std::min (h.size(), t + 1);
    for (size_t i = 0; i < taps; ++i)
        sum += double (h[i]) * double (x[t - i]);
    return sum;
}

// Runs inputs through one voice in calls of `block` samples; returns its output channels.
std::vector<Signal> convolve (const ConvolutionKernel& kernel, const std::vector<Signal>& inputs, int block)
{
    PartitionedConvolver convolver;
    convolver.prepare (kernel.length());
    ConvolutionVoice voice;
    voice.prepare (block);
    voice.start (&kernel);
    ConvolutionVoice* voices[] = { &voice };

    const auto length = static_cast<int> (inputs[0].size());
    std::vector<Signal> out (2, Signal (static_cast<size_t> (length)));
    int outputs = 1;
    for (int start = 0; start < length; start += block)
    {
        const int n = std::min (block, length - start);
        const float* in[] = { inputs[0].data() + start, inputs.back().data() + start };
        convolver.process (in, static_cast<int> (inputs.size()), n, voices, 1);
        outputs = voice.numOutputs();
        for (int c = 0; c < outputs; ++c)
            std::copy_n (voice.output (c), n, out[static_cast<size_t> (c)].begin() + start);
    }
    out.resize (static_cast<size_t> (outputs));
    return out;
}

// Output positions checked against the direct sum: all of them for short
// cases, else the start, every partition boundary region, the end of the
// response and a random spread (the long direct sums cost N per position).
std::vector<size_t> positionsToCheck (size_t length, size_t taps)
{
    std::vector<size_t> positions;
    if (length * std::min (length, taps) <= 20'000'000)
    {
        for (size_t t = 0; t < length; ++t)
            positions.push_back (t);
        return positions;
    }
    for (size_t t = 0; t < 300; ++t)
        positions.push_back (t);
    for (size_t edge = 256; edge < length; edge *= 2)
        for (size_t d = 0; d < 3; ++d)
            positions.insert (positions.end(), { edge - 1 - d, edge + d });
    for (size_t t = taps > 2 ? taps - 2 : 0; t < std::min (length, taps + 2); ++t)
        positions.push_back (t);
    std::mt19937 generator (7);
    const size_t budget = 60'000'000 / taps;
    for (size_t i = 0; i < budget; ++i)
        positions.push_back (generator() % length);
    return positions;
}

struct Case
{
    int taps;
    int responseChannels;
    int inputChannels;
};

class ConvolverMatchesDirectSum : public testing::TestWithParam<Case>
{
};

// Every host block size gives the same samples; they match the direct sum
// within 1e-5 of the output's peak, from the very first sample.
TEST_P (ConvolverMatchesDirectSum, ForEveryBlockSize)
{
    const auto [taps, responseChannels, inputChannels] = GetParam();
    std::vector<Signal> h;
    for (int c = 0; c < responseChannels; ++c)
        h.push_back (noise (taps, 11u + static_cast<unsigned> (c), taps / 3.0 + 1.0));
    const auto kernel = ConvolutionKernel::build (responseOf (h), 48000.0);

    const int length = taps + 40000;
    std::vector<Signal> x;
    for (int c = 0; c < inputChannels; ++c)
        x.push_back (noise (length, 101u + static_cast<unsigned> (c), 1.0e12));

    const auto reference = convolve (*kernel, x, 128);
    ASSERT_EQ (reference.size(), responseChannels == 1 && inputChannels == 1 ? 1u : 2u);
    for (const int block : { 1, 7, 256, 1000, 4096 })
    {
        const auto out = convolve (*kernel, x, block);
        ASSERT_EQ (out, reference) << "block " << block;
    }

    const auto positions = positionsToCheck (static_cast<size_t> (length), static_cast<size_t> (taps));
    for (size_t c = 0; c < reference.size(); ++c)
    {
        const auto& hc = h[std::min (c, h.size() - 1)];
        const auto& xc = x[std::min (c, x.size() - 1)];
        float peak = 0.0f;
        for (float v : reference[c])
            peak = std::max (peak, std::abs (v));
        ASSERT_GT (peak, 0.0f);
        double worst = 0.0;
        size_t worstAt = 0;
        for (const size_t t : positions)
        {
            const double error = std::abs (double (reference[c][t]) - directAt (hc, xc, t));
            if (error > worst)
                worst = error, worstAt = t;
        }
        EXPECT_LE (worst, 1.0e-5 * double (peak)) << "channel " << c << " at " << worstAt;
        // Zero latency: the first input sample reaches the first output sample.
        EXPECT_NEAR (reference[c][0], double (hc[0]) * double (xc[0]), 1.0e-7);
    }
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const int taps : { 1, 64, 1023, 1024, 1025, 4096, 48000, 432000 })
    {
        all.push_back ({ taps, 1, 1 });
        all.push_back ({ taps, 2, 2 });
    }
    all.push_back ({ 48000, 2, 1 }); // one input spectrum feeds both channels
    all.push_back ({ 4096, 1, 2 });  // a mono response filters each input channel
    return all;
}

INSTANTIATE_TEST_SUITE_P (Lengths, ConvolverMatchesDirectSum, testing::ValuesIn (cases()),
                          [] (const testing::TestParamInfo<Case>& param)
                          {
                              return std::to_string (param.param.taps) + "taps_" +
                                     std::to_string (param.param.responseChannels) + "ch_" +
                                     std::to_string (param.param.inputChannels) + "in";
                          });

// The baseline and the AVX2 inner loops each match the direct sum; forcing
// each one is how the fallback is tested on a machine that has AVX2. The long
// responses reach the radix-2 passes of the large classes, the mono one the
// packing of a single channel into a complex transform and back.
TEST (PartitionedConvolver, EveryInstructionSetMatchesTheDirectSum)
{
    using cindral::dsp::simd::Level;
    const Level before = cindral::dsp::simd::active();
    std::vector<std::vector<Signal>> outputs;
    for (const auto& [taps, channels] : { std::pair{ 6000, 2 }, { 48000, 2 }, { 48000, 1 } })
    {
        std::vector<Signal> h, x;
        for (int c = 0; c < channels; ++c)
        {
            h.push_back (noise (taps, 5u + static_cast<unsigned> (c), 2000.0));
            x.push_back (noise (20000, 7u + static_cast<unsigned> (c), 1.0e12));
        }
        const auto kernel = ConvolutionKernel::build (responseOf (h), 48000.0);
        for (const Level level : { Level::baseline, Level::avx2 })
        {
            if (cindral::dsp::simd::force (level) != level)
                continue;
            outputs.push_back (convolve (*kernel, x, 100));
            ASSERT_EQ (outputs.back().size(), h.size());
            for (size_t c = 0; c < h.size(); ++c)
            {
                const auto& y = outputs.back()[c];
                double peak = 0.0;
                for (float v : y)
                    peak = std::max (peak, double (std::abs (v)));
                for (size_t t = 0; t < y.size(); t += 7)
                    ASSERT_NEAR (y[t], directAt (h[c], x[c], t), 1.0e-5 * peak)
                        << cindral::dsp::simd::name (level) << " " << taps << " taps, " << t;
            }
        }
    }
    cindral::dsp::simd::force (before);
    EXPECT_FALSE (outputs.empty());
}

// Layouts cover every tap exactly once, whatever the length, and the input
// spectra a convolver keeps are enough for every shorter response.
TEST (PartitionLayout, CoversEveryLengthWithClassesThatMeet)
{
    using namespace cindral::dsp::partitions;
    const auto capacity = capacityFor (480001);
    for (const int length : { 1, 64, 65, 128, 129, 1024, 1025, 2047, 4096, 12000, 48000, 144000, 432000, 480001 })
    {
        const auto layout = layoutFor (length);
        int covered = std::min (length, headTaps);
        for (int c = 0; c < numClasses; ++c)
        {
            const int count = layout.counts[static_cast<size_t> (c)];
            if (count == 0)
                continue;
            EXPECT_EQ (start (c), covered) << length << " class " << c;
            EXPECT_LT (start (c) + (count - 1) * size (c), length) << length << " class " << c;
            EXPECT_LE (count, capacity[static_cast<size_t> (c)]) << length << " class " << c;
            covered = start (c) + count * size (c);
        }
        EXPECT_GE (covered, length);
        EXPECT_LT (covered - length, largest) << length;
    }
}
} // namespace

namespace
{
// A response longer than the convolver was prepared for (the host lowered the
// rate while a long one played, until its rebuild arrives) loses only its
// tail: the impulse response that plays is a prefix of the kernel's (its
// head at least), with no stretch missing in the middle.
TEST (PartitionedConvolver, AResponseLongerThanPreparedLosesOnlyItsTail)
{
    for (const int prepared : { 100, 1000, 5000 })
        for (const int taps : { 12000, 48000 })
        {
            const Signal h = noise (taps, 11u, 1.0e12);
            const auto kernel = ConvolutionKernel::build (responseOf ({ h }), 48000.0);
            PartitionedConvolver convolver;
            convolver.prepare (prepared);
            ConvolutionVoice voice;
            voice.prepare (128);
            voice.start (kernel.get());
            ConvolutionVoice* voices[] = { &voice };

            Signal played;
            Signal block (128, 0.0f);
            for (int start = 0; start < taps + 512; start += 128)
            {
                block[0] = start == 0 ? 1.0f : 0.0f;
                const float* in[] = { block.data() };
                convolver.process (in, 1, 128, voices, 1);
                played.insert (played.end(), voice.output (0), voice.output (0) + 128);
            }
            size_t cut = 0;
            while (cut < h.size() && std::abs (played[cut] - h[cut]) < 1.0e-5f)
                ++cut;
            EXPECT_GE (cut, static_cast<size_t> (cindral::dsp::partitions::headTaps)) << prepared << " " << taps;
            for (size_t t = cut; t < played.size(); ++t)
                ASSERT_LT (std::abs (played[t]), 1.0e-5f)
                    << prepared << " " << taps << " at " << t << ", cut at " << cut;
        }
}
} // namespace
