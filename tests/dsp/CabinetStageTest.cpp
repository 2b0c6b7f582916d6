/*
 * Runs the cabinet stage block by block and checks how its two response slots are mixed, switched,
 * replaced and bypassed. A response enters through a slot's handoff record, and the stage picks it
 * up in prepare or at a later block. Most tests run several stages on the same generated signal
 * and compare their outputs, so little depends on stored reference data. Processing happens in
 * place, so a block must be refilled before each run. Gains, cut frequencies and responses glide
 * over many blocks, which is why tests let some pass before they measure.
 */
#include "dsp/CabinetStage.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using namespace cindral;
using namespace cindral::enginetest;
using cindral::dsp::CabinetStage;

constexpr double rate = 48000.0;

// Switches the cabinet and both slots on and leaves the rest at its defaults, which include the 60
// Hz and 16 kHz cuts that the tests below rely on.
EngineParams cabinetParams()
{
    EngineParams p;
    p.cabOn = p.irAOn = p.irBOn = true;
    return p;
}

juce::AudioBuffer<float> impulse (float gain, int delay = 0)
{
    // Just long enough to hold the one non-zero tap at its end. With no delay the response is a
    // single sample and acts as a plain gain.
    juce::AudioBuffer<float> ir (1, delay + 1);
    ir.clear();
    ir.setSample (0, delay, gain);
    return ir;
}

// Builds a stage with the given responses installed (an empty buffer leaves the slot without one).
std::unique_ptr<CabinetStage> stageWith (juce::AudioBuffer<float> a, juce::AudioBuffer<float> b, int maxBlock = 512)
{
    auto stage = std::make_unique<CabinetStage>();
    // An empty buffer is skipped instead of being handed over, since handing one over is itself a
    // request to remove a slot's response.
    if (a.getNumSamples() > 0)
        handOver (stage->handoff (0), std::move (a), rate);
    if (b.getNumSamples() > 0)
        handOver (stage->handoff (1), std::move (b), rate);
    // Comes after the hand-overs, so that the waiting responses are taken up here and the slots
    // already hold them before the first block.
    stage->prepare (rate, maxBlock);
    return stage;
}

// A stereo block with its own storage, processed in place: after run the input is gone and the
// output stands in its place.
struct Block
{
    explicit Block (int n)
        : left (static_cast<size_t> (n))
        , right (static_cast<size_t> (n))
    {
    }

    // The signal depends on the absolute position, so blocks filled at consecutive positions join
    // without a jump and two blocks filled at the same one are identical. The right channel runs
    // 333 samples ahead, which makes the channels differ.
    void fill (int64_t first, bool sameOnBoth = false)
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = testSignal (rate, first + static_cast<int64_t> (i));
            right[i] = sameOnBoth ? left[i] : testSignal (rate, first + static_cast<int64_t> (i) + 333);
        }
    }

    void silence()
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
    }

    void run (CabinetStage& stage, const EngineParams& p, bool mono = false)
    {
        stage.process (left.data(), right.data(), static_cast<int> (left.size()), mono, p);
    }

    bool silent() const
    {
        // Compares with exact zero, not a threshold, so that even a tiny filter tail counts as
        // sound.
        return std::all_of (left.begin(), left.end(), [] (float v) { return v == 0.0f; }) &&
               std::all_of (right.begin(), right.end(), [] (float v) { return v == 0.0f; });
    }

    std::vector<float> left, right;
};

TEST (CabinetStage, MorphHalfwayWeightsEachSlotByCosineOfAQuarterPi)
{
    auto p = cabinetParams();
    p.morph = 0.5f;

    // Equal responses add in phase, giving 2 x 0.7071 = 1.414 times one slot alone. Opposite ones
    // cancel, which works only if both slots have the same weight and the same delay.
    auto same = stageWith (impulse (1.0f), impulse (1.0f));
    auto opposite = stageWith (impulse (1.0f), impulse (-1.0f));
    p.morph = 0.0f;
    auto onlyA = stageWith (impulse (1.0f), impulse (1.0f));

    Block a (480), b (480), c (480);
    double levelSame = 0.0, levelOnlyA = 0.0, levelOpposite = 0.0;
    for (int block = 0; block < 10; ++block)
    {
        a.fill (block * 480);
        b.fill (block * 480);
        c.fill (block * 480);
        p.morph = 0.5f;
        a.run (*same, p);
        b.run (*opposite, p);
        p.morph = 0.0f;
        c.run (*onlyA, p);
        // The first five blocks, 50 ms, are left out so that gliding gains do not enter the sums.
        if (block >= 5)
        {
            levelSame += rms (a.left.data(), 0, 480);
            levelOpposite += rms (b.left.data(), 0, 480);
            levelOnlyA += rms (c.left.data(), 0, 480);
        }
    }
    EXPECT_NEAR (same->publishedSlotGain (0), 0.70710678f, 1.0e-6f);
    EXPECT_NEAR (same->publishedSlotGain (1), 0.70710678f, 1.0e-6f);
    EXPECT_EQ (onlyA->publishedSlotGain (1), 0.0f);
    EXPECT_NEAR (levelSame / levelOnlyA, std::sqrt (2.0), 1.0e-4);
    EXPECT_LT (levelOpposite / levelOnlyA, 1.0e-4);
}

TEST (CabinetStage, SlotSwitchedOffRampsDownStopsAndRestartsFromClearedState)
{
    auto p = cabinetParams();
    p.morph = 0.5f;
    auto stage = stageWith (decayingNoise (1, 2000, rate, 0.01, 1), decayingNoise (1, 2000, rate, 0.01, 2));

    Block block (480);
    for (int b = 0; b < 10; ++b)
    {
        block.fill (b * 480);
        block.run (*stage, p);
    }
    ASSERT_TRUE (stage->isSlotActive (1));

    p.irBOn = false;
    // 20 ms are 960 samples, so a block covers half a time constant and moves the gain 39 percent
    // of the way to its target.
    const float amount = 1.0f - std::exp (-0.5f); // 480 samples against 20 ms
    float expected = stage->slotGain (1);
    int blocks = 0;
    // The block limit keeps a slot that does not stop from hanging the test; the upper bound
    // checked below would then fail.
    while (stage->isSlotActive (1) && blocks < 100)
    {
        block.fill ((10 + blocks) * 480);
        block.run (*stage, p);
        expected += (0.0f - expected) * amount;
        if (blocks < 5)
        {
            EXPECT_NEAR (stage->slotGain (1), expected, 1.0e-6f) << blocks;
        }
        ++blocks;
    }
    EXPECT_FALSE (stage->isSlotActive (1));
    // A glide of this kind only approaches zero, so the gain has to be set to exactly zero when
    // the slot stops.
    EXPECT_EQ (stage->slotGain (1), 0.0f);
    // From 0.7071 the gain falls by a factor exp(-0.5) per block. It is about 4e-4 after 15 blocks
    // and below 1e-6 well before 30, so the stop must lie in between.
    EXPECT_GT (blocks, 15) << "the gain should glide, not drop";
    EXPECT_LT (blocks, 30);

    // Stop slot A as well, let the cut filters flush, then bring slot B back on silence:
    // a convolver that kept its old input history would ring out here.
    p.irAOn = false;
    for (int b = 0; b < 200; ++b)
    {
        block.silence();
        block.run (*stage, p);
    }
    ASSERT_FALSE (stage->isSlotActive (0));
    ASSERT_TRUE (block.silent());
    p.irBOn = true;
    // Six blocks are 2880 samples, longer than the 2000-tap response, so anything left in an old
    // history would have come out by the end.
    for (int b = 0; b < 6; ++b)
    {
        block.silence();
        block.run (*stage, p);
        EXPECT_TRUE (block.silent()) << b;
    }
    // Makes sure the silence above came from a running slot and not from one that stayed off.
    EXPECT_TRUE (stage->isSlotActive (1));
}

TEST (CabinetStage, WidthZeroMakesTheChannelsIdenticalAndTwoDoublesTheSide)
{
    auto stereoIr = decayingNoise (2, 1500, rate, 0.005, 3);
    auto p = cabinetParams();
    p.irBOn = false;

    // Width has to work on the dry path too, when no response is loaded.
    for (bool withResponse : { true, false })
    {
        auto narrow = stageWith (withResponse ? stereoIr : juce::AudioBuffer<float>(), {});
        auto normal = stageWith (withResponse ? stereoIr : juce::AudioBuffer<float>(), {});
        auto wide = stageWith (withResponse ? stereoIr : juce::AudioBuffer<float>(), {});
        Block a (512), b (512), c (512);
        for (int block = 0; block < 4; ++block)
        {
            a.fill (block * 512);
            b.fill (block * 512);
            c.fill (block * 512);
            p.irWidth = 0.0f;
            a.run (*narrow, p);
            p.irWidth = 1.0f;
            b.run (*normal, p);
            p.irWidth = 2.0f;
            c.run (*wide, p);
            // Width scales the difference of the channels and leaves their sum alone. With left
            // 0.6 and right 0.2 at width 1, width 2 gives 0.8 and 0.0: the difference doubles from
            // 0.4 to 0.8 and the sum stays 0.8.
            for (size_t i = 0; i < 512; ++i)
            {
                ASSERT_EQ (a.left[i], a.right[i]) << i;
                ASSERT_NEAR (c.left[i] - c.right[i], 2.0f * (b.left[i] - b.right[i]), 1.0e-5f) << i;
                ASSERT_NEAR (c.left[i] + c.right[i], b.left[i] + b.right[i], 1.0e-5f) << i;
            }
        }
        // All the comparisons above would also hold for silence, so this checks that there was a
        // signal.
        EXPECT_GT (rms (b.left.data(), 0, 512), 0.05) << withResponse;
    }
}

TEST (CabinetStage, MonoInputWithAMonoResponseIsConvolvedOnceAndSharedByBothChannels)
{
    auto p = cabinetParams();
    p.irBOn = false;
    auto monoResponse = stageWith (decayingNoise (1, 1500, rate, 0.005, 4), {});
    auto stereoResponse = stageWith (decayingNoise (2, 1500, rate, 0.005, 5), {});
    ASSERT_FALSE (monoResponse->isSlotStereo (0));
    ASSERT_TRUE (stereoResponse->isSlotStereo (0));

    Block a (512), b (512);
    bool stereoDiffers = false;
    for (int block = 0; block < 4; ++block)
    {
        // The second channel of a mono input is never read for a mono response, so it can hold anything.
        a.fill (block * 512);
        // Zeros make a mistake visible: a stage that convolved this channel as well would give
        // silence on the right, not a copy of the left.
        std::fill (a.right.begin(), a.right.end(), 0.0f);
        a.run (*monoResponse, p, true);
        for (size_t i = 0; i < 512; ++i)
            ASSERT_EQ (a.left[i], a.right[i]) << i;

        // A stereo response has different taps for each channel, so even identical inputs must
        // come out different.
        b.fill (block * 512, true);
        b.run (*stereoResponse, p, true);
        for (size_t i = 0; i < 512; ++i)
            stereoDiffers = stereoDiffers || b.left[i] != b.right[i];
    }
    EXPECT_GT (rms (a.left.data(), 0, 512), 1.0e-3);
    EXPECT_TRUE (stereoDiffers);
}

TEST (CabinetStage, AnEmptyResponsePassesTheDrySignalThroughTheCutsNotSilence)
{
    auto p = cabinetParams();
    p.irBOn = false;
    auto emptied = stageWith (decayingNoise (1, 1500, rate, 0.005, 6), {});
    auto neverLoaded = stageWith ({}, {});
    ASSERT_TRUE (emptied->slotHasIr (0));

    Block a (480), b (480);
    a.fill (0);
    a.run (*emptied, p);
    // Handed over after a block has played, so that the slot loses a response it was really using.
    // The other stage has never had one, and both must end up on the same dry path.
    handOver (emptied->handoff (0), juce::AudioBuffer<float>(), rate);

    // Reference: the two cut filters on their own, run in double precision.
    struct Section
    {
        cindral::dsp::BiquadCoefficients c;
        double s1 = 0.0, s2 = 0.0;
        float process (float in)
        {
            // Transposed direct form II with the leading denominator coefficient taken as 1. The
            // update of s1 below reads the old s2, so it must come before s2 is overwritten.
            const double x = in, y = double (c.b0) * x + s1;
            s1 = double (c.b1) * x - double (c.a1) * y + s2;
            s2 = double (c.b2) * x - double (c.a2) * y;
            return static_cast<float> (y);
        }
    };
    // One section per channel, because each carries the memory of its own signal.
    std::array<Section, 2> lowCut, highCut;
    lowCut[0].c = lowCut[1].c = cindral::dsp::design::highPass (rate, 60.0, 0.7071);
    highCut[0].c = highCut[1].c = cindral::dsp::design::lowPass (rate, 16000.0, 0.7071);

    for (int block = 0; block < 60; ++block)
    {
        a.fill ((block + 1) * 480);
        b.fill ((block + 1) * 480);
        std::vector<float> expectedLeft (480), expectedRight (480);
        for (size_t i = 0; i < 480; ++i)
        {
            // Computed before b is run, since the run overwrites the input. The low cut comes
            // first and feeds the high cut.
            expectedLeft[i] = highCut[0].process (lowCut[0].process (b.left[i]));
            expectedRight[i] = highCut[1].process (lowCut[1].process (b.right[i]));
        }
        a.run (*emptied, p);
        b.run (*neverLoaded, p);
        for (size_t i = 0; i < 480; ++i)
        {
            ASSERT_NEAR (b.left[i], expectedLeft[i], 1.0e-6f) << block << " " << i;
            ASSERT_NEAR (b.right[i], expectedRight[i], 1.0e-6f) << block << " " << i;
            if (block >= 50)
            {
                // By now the filters have forgotten that their histories differed.
                ASSERT_NEAR (a.left[i], b.left[i], 1.0e-4f) << block << " " << i;
            }
        }
    }
    // The empty buffer was taken up as a removal: the slot no longer reports a response and has
    // stopped.
    EXPECT_FALSE (emptied->slotHasIr (0));
    EXPECT_FALSE (emptied->isSlotActive (0));
    EXPECT_GT (rms (a.left.data(), 0, 480), 0.1);
}

TEST (CabinetStage, PickUpNeverWaitsForTheBuilder)
{
    auto stage = stageWith ({}, {});
    auto p = cabinetParams();
    Block block (256);
    {
        // The record is in the writing state while this object lives and becomes ready when it
        // goes out of scope. The inner braces set that moment.
        IrHandoff::ScopedWrite writing (stage->handoff (0));
        writing.kernel() = dsp::ConvolutionKernel::build (decayingNoise (2, 800, rate, 0.005, 7), rate);

        // The builder holds the record: the block goes ahead without the new response.
        block.fill (0);
        block.run (*stage, p);
        // The stage must leave the record alone here. An audio thread that waited for the builder
        // would block on this line's process call without end, as both run on one thread in this
        // test.
        EXPECT_EQ (stage->handoff (0).state(), IrHandoff::writing);
        EXPECT_FALSE (stage->slotHasIr (0));
    }
    EXPECT_EQ (stage->handoff (0).state(), IrHandoff::ready);
    block.fill (256);
    block.run (*stage, p);
    // Taking the response returns the record to empty, so that it can be written again.
    EXPECT_EQ (stage->handoff (0).state(), IrHandoff::empty);
    EXPECT_TRUE (stage->slotHasIr (0));
    EXPECT_TRUE (stage->isSlotStereo (0));
}

TEST (CabinetStage, SwitchedOffTheWetAmountFadesAndThenTheStageIsSkipped)
{
    auto p = cabinetParams();
    auto stage = stageWith (decayingNoise (1, 1500, rate, 0.005, 8), {});
    Block block (480);
    block.fill (0);
    block.run (*stage, p);

    p.cabOn = false;
    int blocks = 0;
    // Ends when the wet amount reaches exactly zero; the block limit stops the test from hanging
    // if it does not.
    while (stage->wetAmount() > 0.0f && blocks < 100)
    {
        block.fill ((blocks + 1) * 480);
        block.run (*stage, p);
        ++blocks;
    }
    EXPECT_GT (blocks, 15);
    Block untouched (480);
    untouched.fill (1000 * 480);
    block.fill (1000 * 480);
    block.run (*stage, p);
    // Exact equality shows that the samples were not touched at all. Even the cut filters alone
    // would have changed them.
    EXPECT_EQ (block.left, untouched.left);
    EXPECT_EQ (block.right, untouched.right);
    EXPECT_FALSE (stage->isSlotActive (0));
}

TEST (CabinetStage, CutFrequenciesGlideGeometrically)
{
    auto p = cabinetParams();
    auto stage = stageWith ({}, {});
    Block block (32);
    // The first block has run at the defaults, so the glide starts at 60 Hz and 16 kHz. The
    // distances are logarithms of frequency ratios, and the high one is negative because that cut
    // moves down.
    block.fill (0);
    block.run (*stage, p);
    ASSERT_EQ (stage->lowCutFrequency(), 60.0f);

    p.irLowCut = 500.0f;
    p.irHighCut = 4000.0f;
    double lowDistance = std::log (500.0 / 60.0), highDistance = std::log (4000.0 / 16000.0);
    for (int k = 0; k < 6; ++k)
    {
        block.fill ((k + 1) * 32);
        block.run (*stage, p);
        // Each 32-sample block leaves 85 percent of the remaining distance. For the low cut 2.120
        // becomes 1.802 after one block, which is about 82.5 Hz, where a linear glide would
        // already be at 126 Hz.
        lowDistance *= 0.85;
        highDistance *= 0.85;
        EXPECT_NEAR (std::log (500.0 / double (stage->lowCutFrequency())), lowDistance, 1.0e-5) << k;
        EXPECT_NEAR (std::log (4000.0 / double (stage->highCutFrequency())), highDistance, 1.0e-5) << k;
    }
}
// A builder thread keeps handing new responses to both slots while blocks are
// processed; every one is taken and the output stays finite (run under the
// thread sanitizer as well).
TEST (CabinetStage, ResponsesArrivingDuringProcessingAreAllTaken)
{
    auto stage = stageWith ({}, {});
    auto p = cabinetParams();
    p.morph = 0.5f;
    std::atomic<bool> done{ false };

    std::thread builder (
        [&]
        {
            // Alternates between the slots, with mono responses for the first and stereo ones for
            // the second, and a new length each time, so that a slot's buffers keep changing size.
            for (int i = 0; i < 40; ++i)
                handOver (stage->handoff (i % 2), decayingNoise (1 + i % 2, 500 + 37 * i, rate, 0.005, i), rate);
            // Set after the last hand-over, so that once the loop below sees it no further
            // response can arrive.
            done = true;
        });

    Block block (256);
    int64_t position = 0;
    bool finite = true;
    // Processing is what empties the records, so the loop continues until the builder is done and
    // neither record still holds a response.
    while (!done || stage->handoff (0).state() != IrHandoff::empty || stage->handoff (1).state() != IrHandoff::empty)
    {
        block.fill (position);
        position += 256;
        block.run (*stage, p);
        // Collected in a flag instead of asserted here: a fatal assertion would return while the
        // builder is still joinable, and destroying such a thread ends the program.
        for (size_t i = 0; i < 256; ++i)
            finite = finite && std::isfinite (block.left[i]) && std::isfinite (block.right[i]);
        std::this_thread::yield();
    }
    builder.join();
    EXPECT_TRUE (finite);
    EXPECT_TRUE (stage->slotHasIr (0));
    EXPECT_TRUE (stage->slotHasIr (1));
}
} // namespace

namespace
{
// A response replaced while the slot plays: the output never steps further than
// the smoothstep blend of the old and the new response's outputs would, and once
// the crossfade time is over it is the new one's alone.
// A hard switch from a response to its negative would step by twice the signal.
TEST (CabinetStage, AResponseReplacedWhilePlayingIsCrossfadedThenPlaysAlone)
{
    const int fade = static_cast<int> (std::lround (CabinetStage::crossfadeSeconds * rate));
    // 40 ms, or 1920 samples, for the cut filters to forget the blend.
    const int settle = static_cast<int> (0.04 * rate);
    // Covers a short response and one much longer than the 256-sample block.
    for (const int taps : { 200, 3000 })
    {
        auto p = cabinetParams();
        p.irBOn = false;
        auto oldResponse = decayingNoise (1, taps, rate, 0.004, 8);
        auto newResponse = oldResponse;
        // Inverted and a little quieter, so that old and new outputs have opposite signs and an
        // abrupt change would be large.
        newResponse.applyGain (-0.8f);

        // All three get the same input. The two that keep one response supply the outputs from
        // which the ideal blend is computed.
        auto switched = stageWith (oldResponse, {});
        auto onlyOld = stageWith (oldResponse, {});
        auto onlyNew = stageWith (newResponse, {});

        constexpr int block = 256;
        const int switchBlock = 20, blocks = 56;
        const int switchAt = switchBlock * block;
        std::vector<float> out, oldOut, newOut;
        for (int b = 0; b < blocks; ++b)
        {
            // Handed over before the block is run, so that the fade starts with the block's first
            // sample, at 20 x 256 = 5120.
            if (b == switchBlock)
                handOver (switched->handoff (0), newResponse, rate);
            for (auto [stage, into] :
                 { std::pair{ switched.get(), &out }, { onlyOld.get(), &oldOut }, { onlyNew.get(), &newOut } })
            {
                // Each stage needs a freshly filled block, because the one before has overwritten
                // its input.
                Block run (block);
                run.fill (b * block);
                run.run (*stage, p);
                into->insert (into->end(), run.left.begin(), run.left.end());
            }
            if (b == switchBlock)
            {
                EXPECT_TRUE (switched->isSlotCrossfading (0));
            }
        }
        EXPECT_FALSE (switched->isSlotCrossfading (0));

        const auto at = [] (const std::vector<float>& v, int i) { return double (v[static_cast<size_t> (i)]); };
        const auto blend = [&] (int i)
        {
            // Reaches 1 at the last sample of the fade and is held at 0 before the switch and at 1
            // afterwards.
            const double f = std::clamp ((i - switchAt + 1) / double (fade), 0.0, 1.0);
            // The weight is 3f² - 2f³, flat at both ends: a quarter of the way through it is
            // 0.156, and halfway it is 0.5.
            return at (oldOut, i) + (at (newOut, i) - at (oldOut, i)) * (3.0 - 2.0 * f) * f * f;
        };
        double step = 0.0, warranted = 0.0, peak = 0.0;
        // The old output's peak around the switch, used to make the tolerances relative to the
        // signal level.
        for (int i = switchAt - 100; i < switchAt + fade + 100; ++i)
            peak = std::max (peak, std::abs (at (oldOut, i)));
        for (int i = switchAt - 100; i < switchAt + fade + 100; ++i)
        {
            step = std::max (step, std::abs (at (out, i) - at (out, i - 1)));
            // The largest sample-to-sample change of the ideal blend. The signal moves by itself,
            // so the real output is judged against this and not against a fixed limit.
            warranted = std::max (warranted, std::abs (blend (i) - blend (i - 1)));
            // A short response is whole in the new voice within one 64-sample step.
            if (taps <= 256 && i >= switchAt - 20 && std::getenv ("DUMPX"))
                std::printf ("%d %g\n", i - switchAt, at (out, i) - blend (i));
            if (taps <= 256 && i >= switchAt + 6400)
            {
                ASSERT_NEAR (at (out, i), blend (i), 2.0e-5 * peak) << taps << " at " << i - switchAt;
            }
        }
        EXPECT_LT (step, 1.25 * warranted) << taps;
        // Compares the jump a hard switch would make, from the old output's last sample to the new
        // one's first, with that natural change. If it were small, the step test above would pass
        // even without a crossfade.
        EXPECT_GT (std::abs (at (newOut, switchAt) - at (oldOut, switchAt - 1)), 4.0 * warranted)
            << "the fixture must be one where a hard switch clicks";

        // The cut filters keep a memory of the blend for a few milliseconds.
        for (int i = switchAt + fade + settle; i < blocks * block; ++i)
        {
            ASSERT_NEAR (at (out, i), at (newOut, i), 1.0e-4 * peak) << taps << " at " << i - switchAt;
        }
    }
}
} // namespace
