/*
 * Feeds whole blocks of audio through an Engine and checks timing, switching, muting and levels at
 * its output. Tests build engines with preparedEngine; those that need the cabinet hand over two
 * impulse responses and prepare again before the first block. Audio then runs through record,
 * which keeps input and output end to end, or through direct calls to process, which works in
 * place. Several tests run two engines side by side on the same signal and compare them sample by
 * sample. Signals depend on the absolute sample position, so block counters carry on across a
 * parameter change to avoid a jump.
 */
#include "dsp/Engine.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace cindral;
using namespace cindral::enginetest;

// At this rate the times in the tests become whole sample counts: 15 ms is 720 samples, 20 ms is
// 960 and 30 ms is 1440.
constexpr double rate = 48000.0;

// The parameters go in before prepare, so the engine already has the test's starting values when
// it prepares. Any later setParameters call is then a change made while running.
std::unique_ptr<Engine> preparedEngine (const EngineParams& params, int maxBlock = 512, double sampleRate = rate)
{
    auto engine = std::make_unique<Engine>();
    engine->setParameters (params);
    engine->prepare (sampleRate, maxBlock);
    return engine;
}

// Slot 0 gets a two-channel response and slot 1 a one-channel one. The arguments are fixed, so two
// engines loaded here get the same responses, which the sample-exact comparisons depend on.
// Callers prepare the engine again afterwards.
void loadResponses (Engine& engine, double sampleRate = rate)
{
    handOver (engine.irHandoff (0), decayingNoise (2, 3000, sampleRate, 0.01, 11), sampleRate);
    handOver (engine.irHandoff (1), decayingNoise (1, 1500, sampleRate, 0.005, 12), sampleRate);
}

// Runs the engine over `blocks` blocks of the test signal, returning both output channels end to end.
struct Recording
{
    // The three grow in step, so an index means the same moment in each. An output sample at i
    // belongs to the input at i minus the engine's latency.
    std::vector<float> input, left, right;
};

// Appends to the recording, so repeated calls continue one unbroken signal even when parameters
// change between them. Both channels get the same input, and it is stored before process
// overwrites the buffer.
void record (Engine& engine, Recording& rec, int blockSize, int blocks, bool mono = false)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        // The input recorded so far serves as the clock: after four blocks of 480 the next block
        // starts at sample 1920.
        const auto first = static_cast<int64_t> (rec.input.size());
        for (int i = 0; i < blockSize; ++i)
        {
            const float x = testSignal (rate, first + i);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
            rec.input.push_back (x);
        }
        engine.process (buffer, mono);
        for (int i = 0; i < blockSize; ++i)
        {
            rec.left.push_back (buffer.getSample (0, i));
            rec.right.push_back (buffer.getSample (1, i));
        }
    }
}

TEST (EngineFrame, LatencyIsTheSameForEveryOversamplingAndEverySectionLinesUp)
{
    std::vector<int> latencies;
    for (int factor : { 0, 1, 2 })
    {
        auto params = transparentParams();
        params.oversampling = factor;
        auto engine = preparedEngine (params);
        const int latency = engine->latencySamples();
        latencies.push_back (latency);
        // The engine has to report the slowest section's latency whichever section is running;
        // otherwise a change of oversampling would shift the output in time.
        EXPECT_EQ (latency,
                   std::max ({ engine->sectionLatency (0), engine->sectionLatency (1), engine->sectionLatency (2) }));
        // Section 0 adds no delay of its own, so an impulse that still arrives at 100 + latency
        // shows that the shorter sections are padded to match the longest.
        EXPECT_EQ (engine->sectionLatency (0), 0);
        EXPECT_GT (engine->sectionLatency (2), engine->sectionLatency (1));

        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        // A single impulse at sample 100 marks the time. Its delayed copy must still fall inside
        // this one block of 512, because nothing after it is searched.
        buffer.setSample (0, 100, 1.0f);
        buffer.setSample (1, 100, 1.0f);
        engine->process (buffer, false);
        for (int c = 0; c < 2; ++c)
        {
            const float* data = buffer.getReadPointer (c);
            // The comparison is by magnitude, so a larger negative swing would be found as the
            // peak and then fail the check that the value is above 0.5.
            const auto peak =
                std::max_element (data, data + 512, [] (float a, float b) { return std::abs (a) < std::abs (b); });
            EXPECT_EQ (peak - data, 100 + latency) << "factor " << factor;
            EXPECT_GT (*peak, 0.5f) << "factor " << factor;
        }
    }
    EXPECT_EQ (latencies[0], latencies[1]);
    EXPECT_EQ (latencies[1], latencies[2]);
    EXPECT_GT (latencies[0], 0);
}

// With every stage off the sections are nearly pure delays, so an output that
// tracks a reference running at the old factor shows that the switch was
// covered by the crossfade (the new section starts from silence).
TEST (EngineFrame, OversamplingSwitchCrossfadesOverThirtyMillisecondsAndKeepsTheLatency)
{
    auto params = transparentParams();
    params.oversampling = 0;
    auto switching = preparedEngine (params);
    // The reference stays at factor 0 throughout and gets the same blocks, so index i means the
    // same moment in both recordings.
    auto reference = preparedEngine (params);
    const int latency = switching->latencySamples();

    Recording a, b;
    record (*switching, a, 480, 4);
    record (*reference, b, 480, 4);

    params.oversampling = 2;
    switching->setParameters (params);
    record (*switching, a, 480, 1);
    record (*reference, b, 480, 1);
    // The current section is already the new one while the fade runs, and the crossfade value
    // counts down from 1. One block of 480 out of 1440 samples leaves two thirds; the second block
    // below leaves one third.
    EXPECT_EQ (switching->currentSection(), 2);
    EXPECT_NEAR (switching->sectionCrossfade(), 1.0f - 480.0f / 1440.0f, 1.0e-4f);

    // A further request while the fade runs waits for it to finish.
    params.oversampling = 1;
    switching->setParameters (params);
    record (*switching, a, 480, 1);
    record (*reference, b, 480, 1);
    EXPECT_EQ (switching->currentSection(), 2);
    EXPECT_NEAR (switching->sectionCrossfade(), 1.0f - 960.0f / 1440.0f, 1.0e-4f);

    // The first pass uses up the last 480 samples of the running fade. The waiting request may be
    // taken up in that block or the next, hence at most two passes. The cap of four ends the loop
    // if the switch never comes.
    int blocks = 0;
    while (switching->currentSection() != 1 && blocks < 4)
    {
        record (*switching, a, 480, 1);
        record (*reference, b, 480, 1);
        ++blocks;
    }
    EXPECT_EQ (switching->currentSection(), 1);
    EXPECT_LE (blocks, 2);
    EXPECT_EQ (switching->latencySamples(), latency);

    // The largest difference is taken over the whole recording, so it covers the steady part
    // before the switch as well as the fades.
    double worst = 0.0;
    for (size_t i = 0; i < a.left.size(); ++i)
        worst = std::max (worst, static_cast<double> (std::abs (a.left[i] - b.left[i])));
    EXPECT_LT (worst, 0.03);
}

// A block of 1000 on an engine prepared for 512 must give exactly what separate calls with 512 and
// 488 samples give. Three rounds let filter and cabinet state carry over from one long block to
// the next.
TEST (EngineFrame, LongBlocksAreSplitIntoPreparedBlocks)
{
    auto params = fullChainParams();
    auto whole = preparedEngine (params, 512);
    auto split = preparedEngine (params, 512);
    loadResponses (*whole);
    loadResponses (*split);
    whole->prepare (rate, 512);
    split->prepare (rate, 512);

    juce::AudioBuffer<float> big (2, 1000), first (2, 512), second (2, 488);
    for (int round = 0; round < 3; ++round)
    {
        fillTestSignal (big, rate, round * 1000);
        // The pieces are copied out first, because processing the long block replaces its input.
        first.copyFrom (0, 0, big, 0, 0, 512);
        first.copyFrom (1, 0, big, 1, 0, 512);
        second.copyFrom (0, 0, big, 0, 512, 488);
        second.copyFrom (1, 0, big, 1, 512, 488);

        whole->process (big, false);
        split->process (first, false);
        split->process (second, false);
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (big.getSample (c, i), first.getSample (c, i)) << round << " " << c << " " << i;
            for (int i = 0; i < 488; ++i)
                ASSERT_EQ (big.getSample (c, 512 + i), second.getSample (c, i)) << round << " " << c << " " << i;
        }
    }
}

// The parameter is the oversampling setting.
class BypassTest : public ::testing::TestWithParam<int>
{
};

TEST_P (BypassTest, AfterTwentyMillisecondsTheOutputIsTheInputDelayedByTheLatency)
{
    auto params = fullChainParams();
    params.oversampling = GetParam();
    auto engine = preparedEngine (params, 256);
    loadResponses (*engine);
    engine->prepare (rate, 256);
    const int latency = engine->latencySamples();

    Recording rec;
    record (*engine, rec, 256, 4);
    const auto switchedAt = static_cast<int> (rec.input.size());
    params.bypass = true;
    engine->setParameters (params);
    record (*engine, rec, 256, 8);

    // The switch comes at sample 1024, and the 20 ms are 960 samples. The comparison starts just
    // after them and runs to the end of the eight bypassed blocks. Equality is exact, so by then
    // nothing of the processed signal may be mixed in.
    for (int i = switchedAt + 961; i < static_cast<int> (rec.input.size()); ++i)
    {
        const float expected = rec.input[static_cast<size_t> (i - latency)];
        ASSERT_EQ (rec.left[static_cast<size_t> (i)], expected) << i;
        ASSERT_EQ (rec.right[static_cast<size_t> (i)], expected) << i;
    }
    // The processed signal was still there just before the switch.
    EXPECT_NE (rec.left[static_cast<size_t> (switchedAt - 1)],
               rec.input[static_cast<size_t> (switchedAt - 1 - latency)]);
}

INSTANTIATE_TEST_SUITE_P (EveryFactor, BypassTest, ::testing::Values (0, 1, 2));

TEST (EngineFrame, NonFiniteBlockIsMutedCountedAndTheNextBlockStartsClean)
{
    const auto params = fullChainParams();
    auto engine = preparedEngine (params);
    loadResponses (*engine);
    engine->prepare (rate, 512);
    // The counter is compared with this starting value rather than with zero.
    const int before = engine->invalidBlockCount();

    juce::AudioBuffer<float> buffer (2, 512);
    for (int b = 0; b < 3; ++b)
    {
        fillTestSignal (buffer, rate, b * 512);
        engine->process (buffer, false);
    }
    // Shows that the engine was giving finite, audible output, so the silence checked below can
    // only come from the mute.
    ASSERT_TRUE (allFinite (buffer));
    ASSERT_FALSE (allZero (buffer));

    fillTestSignal (buffer, rate, 3 * 512);
    // One bad sample in one channel is enough to silence the whole block in both.
    buffer.setSample (0, 5, std::numeric_limits<float>::quiet_NaN());
    engine->process (buffer, false);
    EXPECT_TRUE (allZero (buffer));
    EXPECT_EQ (engine->invalidBlockCount(), before + 1);

    // After the mute the engine is in the state of a freshly prepared one.
    auto fresh = preparedEngine (params);
    loadResponses (*fresh);
    fresh->prepare (rate, 512);
    juce::AudioBuffer<float> freshBuffer (2, 512);
    // Both engines continue at block 4, the one after the muted block. Any filter, delay or
    // cabinet state left from blocks 0 to 3 would make the first engine differ from the fresh one.
    for (int b = 4; b < 7; ++b)
    {
        fillTestSignal (buffer, rate, b * 512);
        freshBuffer.makeCopyOf (buffer);
        engine->process (buffer, false);
        fresh->process (freshBuffer, false);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (c, i), freshBuffer.getSample (c, i)) << b << " " << c << " " << i;
    }
    EXPECT_EQ (engine->invalidBlockCount(), before + 1);

    // The count has to outlive both prepare and reset.
    engine->prepare (rate, 512);
    engine->reset();
    EXPECT_EQ (engine->invalidBlockCount(), before + 1);
}

TEST (EngineFrame, MonoInputRunsChannelZeroOnlyUpToTheCabinet)
{
    auto params = fullChainParams();
    auto mono = preparedEngine (params);
    auto stereo = preparedEngine (params);
    for (auto* engine : { mono.get(), stereo.get() })
    {
        // The channel counts are the reverse of those in loadResponses: the one-channel response
        // is in slot 0 and the two-channel one in slot 1, which is where the two outputs start to
        // differ.
        handOver (engine->irHandoff (0), decayingNoise (1, 2000, rate, 0.01, 21), rate);
        handOver (engine->irHandoff (1), decayingNoise (2, 2000, rate, 0.01, 22), rate);
        engine->prepare (rate, 512);
    }

    juce::AudioBuffer<float> a (2, 512), b (2, 512);
    bool channelsDiffer = false;
    for (int block = 0; block < 6; ++block)
    {
        fillTestSignal (a, rate, block * 512);
        // The stereo engine gets the same signal in both channels, which makes it the reference
        // for a mono input. The copy into b has to come before the second channel of a is filled
        // with NaN.
        a.copyFrom (1, 0, a, 0, 0, 512);
        b.makeCopyOf (a);
        // Whatever the second channel holds, a mono engine must not read it.
        for (int i = 0; i < 512; ++i)
            a.setSample (1, i, std::numeric_limits<float>::quiet_NaN());

        mono->process (a, true);
        stereo->process (b, false);
        // The cabinet transforms a stereo input's channels together and a
        // mono input alone, which rounds differently (about 1e-7 of the
        // peak); the float filters after it carry such differences on at
        // up to a few 1e-4 of the peak.
        const float tolerance = 1.0e-3f * b.getMagnitude (0, 512);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_NEAR (a.getSample (c, i), b.getSample (c, i), tolerance) << block << " " << c << " " << i;
        for (int i = 0; i < 512; ++i)
            channelsDiffer = channelsDiffer || a.getSample (0, i) != a.getSample (1, i);
    }
    // Had the NaN channel been read, a block would have been muted and counted.
    EXPECT_EQ (mono->invalidBlockCount(), 0);
    EXPECT_TRUE (channelsDiffer) << "the stereo response in slot B should widen the mono input";
}

// The three cases are an output gain of 0, a loud input at gain 1 (10 limited to 4) and a gain
// that pushes the signal over the limit (4 x 5 = 20, limited to 4). The peak includes the first
// block, so the gain of 0 must apply from the first sample on.
TEST (EngineFrame, OutputGainAndSafetyClamp)
{
    struct Case
    {
        float output;
        float amplitude;
        float expectedPeak;
    };
    for (const auto& c : { Case{ 0.0f, 0.5f, 0.0f }, Case{ 1.0f, 10.0f, 4.0f }, Case{ 4.0f, 5.0f, 4.0f } })
    {
        auto params = transparentParams();
        params.oversampling = 0;
        params.output = c.output;
        auto engine = preparedEngine (params);
        juce::AudioBuffer<float> buffer (2, 512);
        float peak = 0.0f;
        for (int b = 0; b < 4; ++b)
        {
            fillSine (buffer, 300.0, c.amplitude, rate, b * 512);
            engine->process (buffer, false);
            peak = std::max (peak, buffer.getMagnitude (0, 512));
        }
        EXPECT_EQ (peak, c.expectedPeak) << c.output << " " << c.amplitude;
        // A signal that is merely too loud is limited, not treated as an invalid block.
        EXPECT_EQ (engine->invalidBlockCount(), 0);
        // The engine's own peak covers all four blocks since it was last read, and is measured
        // after the limit.
        EXPECT_FLOAT_EQ (engine->takeOutputPeak (0), peak);
        EXPECT_EQ (engine->takeOutputPeak (0), 0.0f) << "reading resets the peak";
    }
}

TEST (EngineFrame, PickDynamicsFollowsTheLevelAndLetsGoCompletely)
{
    // For example, amplitude 0.01 is -40 dB, so amount 1 gives (-40 + 12) / 2 = -14 dB and amount
    // 0.5 gives -7 dB. Amplitude 0.0001 is -80 dB, which would give -34 dB and is held at -30.
    struct Case
    {
        double amplitude;
        float amount;
        double expectedDb;
    };
    // gain dB = (level dB + 12) x amount / 2, limited to -30..+6.
    for (const auto& c : { Case{ 0.01, 1.0f, -14.0 }, Case{ 0.01, 0.5f, -7.0 }, Case{ 0.5, 1.0f, 2.98 },
                           Case{ 0.001, 1.0f, -24.0 }, Case{ 0.0001, 1.0f, -30.0 } })
    {
        auto params = transparentParams();
        params.oversampling = 0;
        auto plain = preparedEngine (params);
        params.pickDynamics = c.amount;
        auto picked = preparedEngine (params);

        juce::AudioBuffer<float> a (2, 480), b (2, 480);
        double sumA = 0.0, sumB = 0.0;
        for (int block = 0; block < 40; ++block)
        {
            fillSine (a, 1000.0, c.amplitude, rate, block * 480);
            b.makeCopyOf (a);
            plain->process (a, false);
            picked->process (b, false);
            // The first 20 blocks, 200 ms, give the level follower time to settle. Each later
            // block holds ten whole cycles of the tone, so its level does not depend on where in
            // the cycle it starts.
            if (block >= 20)
            {
                sumA += std::pow (rms (a.getReadPointer (0), 0, 480), 2.0);
                sumB += std::pow (rms (b.getReadPointer (0), 0, 480), 2.0);
            }
        }
        EXPECT_NEAR (10.0 * std::log10 (sumB / sumA), c.expectedDb, 0.3) << c.amplitude << " " << c.amount;

        // Switched off, the gain returns to 1 and the output to that of an engine that never used it (up to
        // the DC blocker, which saw the scaled signal).
        params.pickDynamics = 0.0f;
        picked->setParameters (params);
        for (int block = 40; block < 80; ++block)
        {
            fillSine (a, 1000.0, c.amplitude, rate, block * 480);
            b.makeCopyOf (a);
            plain->process (a, false);
            picked->process (b, false);
        }
        // Only the last block is compared, after 400 ms with the amount at 0.
        for (int i = 0; i < 480; ++i)
            ASSERT_NEAR (a.getSample (0, i), b.getSample (0, i), 1.0e-6f) << i;
    }
}

// A stage that was faded out keeps its last state while it is skipped; fading
// it in again must not replay that state. After a long silence everything else
// has flushed to zero, so any output at all comes from stale stage state.
class StageRestartTest : public ::testing::TestWithParam<int>
{
};

TEST_P (StageRestartTest, StageSwitchedOnAfterBeingOffStartsFromClearedState)
{
    auto params = transparentParams();
    params.oversampling = 0;
    params.inHpf = 40.0f;
    bool* const stage[] = { &params.driveOn, &params.boostOn, &params.tightOn, &params.ampOn };
    // A reference into params itself, so writing to it changes what the next setParameters call
    // passes on.
    bool& on = *stage[GetParam()];
    on = true;
    auto engine = preparedEngine (params);

    juce::AudioBuffer<float> buffer (2, 512);
    for (int b = 0; b < 20; ++b)
    {
        fillTestSignal (buffer, rate, b * 512);
        engine->process (buffer, false);
    }
    on = false;
    engine->setParameters (params);
    // About 4.3 seconds of silence, long enough for the fade-out to end and for the filters still
    // running to decay to exact zeros.
    for (int b = 0; b < 400; ++b)
    {
        buffer.clear();
        engine->process (buffer, false);
    }
    // This has to hold before the stage comes back; otherwise a tail from elsewhere would be
    // mistaken for stale stage state.
    ASSERT_TRUE (allZero (buffer));

    on = true;
    engine->setParameters (params);
    for (int b = 0; b < 4; ++b)
    {
        buffer.clear();
        engine->process (buffer, false);
        EXPECT_TRUE (allZero (buffer)) << "block " << b;
    }
}

// The values index the stage array in the test, so the two must be kept in step.
INSTANTIATE_TEST_SUITE_P (DriveBoostTightAmp, StageRestartTest, ::testing::Values (0, 1, 2, 3));

// The tight filter at 250 Hz takes a 50 Hz tone down by about 28 dB once it is
// fully in; halfway through its 15 ms fade about half of the tone remains.
TEST (EngineFrame, StageFadesInOverFifteenMilliseconds)
{
    auto params = transparentParams();
    params.oversampling = 0;
    params.tightFreq = 250.0f;
    auto engine = preparedEngine (params);

    std::vector<float> out;
    // Blocks of 96 samples are 2 ms long, and the tone's phase carries on from block to block.
    juce::AudioBuffer<float> buffer (2, 96);
    constexpr double amplitude = 0.5;
    for (int b = 0; b < 80; ++b)
    {
        if (b == 40)
        {
            params.tightOn = true;
            engine->setParameters (params);
        }
        fillSine (buffer, 50.0, amplitude, rate, b * 96);
        engine->process (buffer, false);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 96);
    }
    const int latency = engine->latencySamples();
    // Windows are given in input time and shifted by the latency, so they cover the output that
    // belongs to those input samples.
    const auto levelAround = [&] (int from, int to) { return rms (out.data(), from + latency, to + latency); };
    const double full = amplitude / std::sqrt (2.0);
    const int on = 40 * 96;
    // The 960 samples before the switch are exactly one cycle of 50 Hz, so their level can be
    // compared with amplitude / sqrt 2.
    EXPECT_NEAR (levelAround (on - 960, on) / full, 1.0, 0.02);
    // This window starts 30 ms after the switch, twice the fade time. A drop of 28 dB leaves about
    // 0.04 of the level, just under the limit.
    EXPECT_LT (levelAround (on + 1440, on + 2400) / full, 0.06);
    // Samples 240 to 480 are 5 to 10 ms into the fade, centred on its midpoint at 360. An abrupt
    // switch would fall below the lower bound, and a fade that had hardly begun would exceed the
    // upper one.
    const double halfway = levelAround (on + 240, on + 480) / full;
    EXPECT_GT (halfway, 0.3);
    EXPECT_LT (halfway, 0.8);
}
} // namespace
