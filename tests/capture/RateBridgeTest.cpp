/*
 * Checks the bridge that lets a network run at its capture's sample rate inside a host at another
 * rate. A one-tap network with weight 1 sits in the middle, so any difference between input and
 * output comes from the bridge. The tests prepare a bridge, push tones through it in blocks, and
 * compare the output with the delayed input or with the same run at other block sizes.
 */
#include "dsp/capture/RateBridge.h"
#include "dsp/DspMath.h"
#include "dsp/capture/CaptureNetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace cindral::dsp::capture;

std::vector<float> tone (double frequency, double rate, int frames)
{
    std::vector<float> x (static_cast<size_t> (frames));
    for (int i = 0; i < frames; ++i)
        x[static_cast<size_t> (i)] = static_cast<float> (0.5 * std::sin (cindral::dsp::twoPi * frequency * i / rate));
    return x;
}

std::unique_ptr<CaptureNetwork> passThrough()
{
    CaptureSpec spec;
    spec.architecture = Architecture::linear;
    spec.linearTaps = 1;
    spec.weights = { 1.0f };
    return buildNetwork (spec);
}

struct RateCase
{
    // Both in Hz; the host rate is the one that input and output run at.
    double host, capture;
};

class RateBridges : public ::testing::TestWithParam<RateCase>
{
};

// Through a pass-through network the bridge gives the input back, delayed by exactly its
// stated latency, for tones well inside both Nyquist limits.
TEST_P (RateBridges, GiveTheInputBackAfterTheirLatency)
{
    const auto [host, capture] = GetParam();
    RateBridge bridge;
    bridge.prepare (host, capture, 256);
    // latencyFor() must give the same figure without a prepared bridge.
    EXPECT_EQ (bridge.latency(), RateBridge::latencyFor (host, capture));
    auto network = passThrough();
    for (const double frequency : { 100.0, 1000.0, 7000.0 })
    {
        // Clears the last tone's tail. The network needs no reset, as one tap keeps no past.
        bridge.reset();
        const auto in = tone (frequency, host, 8192);
        std::vector<float> out (in.size());
        // 8192 is 32 * 256, so each call is full and none exceeds the 256 frames given to
        // prepare().
        for (size_t done = 0; done < in.size(); done += 256)
            bridge.process (*network, in.data() + done, out.data() + done, 256);
        const auto delay = static_cast<size_t> (bridge.latency());
        double worst = 0.0;
        // Skips the start-up, and keeps `i - delay` from going below zero for latencies up to 1024
        // frames. The delay counts host frames, since both signals are at the host rate.
        for (size_t i = 1024; i < in.size(); ++i)
            worst = std::max (worst, std::abs (static_cast<double> (out[i]) - static_cast<double> (in[i - delay])));
        // For a tone of amplitude 0.5 this allows an error of 0.4 percent, about -48 dB.
        EXPECT_LT (worst, 2e-3) << host << " -> " << capture << " Hz at " << frequency << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P (Capture, RateBridges,
                          ::testing::Values (RateCase{ 44100.0, 48000.0 }, RateCase{ 96000.0, 48000.0 },
                                             RateCase{ 48000.0, 44100.0 }, RateCase{ 192000.0, 48000.0 }));

TEST (RateBridge, OutputDoesNotDependOnTheBlockSize)
{
    const auto in = tone (440.0, 44100.0, 6000);
    std::vector<std::vector<float>> outs;
    // At these rates 147 host frames span 160 capture frames, so a block of 1 or 37 does not map
    // to a whole number of capture frames and the bridge must carry the remainder between calls.
    // 6000 frames in blocks of 37 end with a call of 6.
    for (const int block : { 1, 37, 256 })
    {
        RateBridge bridge;
        bridge.prepare (44100.0, 48000.0, 256);
        auto network = passThrough();
        std::vector<float> out (in.size());
        for (size_t done = 0; done < in.size(); done += static_cast<size_t> (block))
        {
            const auto n = std::min (static_cast<size_t> (block), in.size() - done);
            bridge.process (*network, in.data() + done, out.data() + done, static_cast<int> (n));
        }
        outs.push_back (out);
    }
    // Exact equality: how calls are split may not alter even the rounding.
    EXPECT_EQ (outs[0], outs[1]);
    EXPECT_EQ (outs[0], outs[2]);
}

TEST (RateBridge, EqualRatesNeedNoBridge)
{
    EXPECT_FALSE (RateBridge::needed (48000.0, 48000.0));
    EXPECT_EQ (RateBridge::latencyFor (48000.0, 48000.0), 0);
    EXPECT_TRUE (RateBridge::needed (44100.0, 48000.0));
}
} // namespace
