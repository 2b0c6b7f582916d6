#include "dsp/InputStage.h"

#include "dsp/StageTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using cindral::EngineParams;
using cindral::dsp::InputStage;

constexpr double rate = 48000.0;

// Drives the stage with a signal whose detector level is exact: an
// alternating +-a sequence sits at Nyquist, where the high-pass has unity gain.
class InputStageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params.gateOn = true;
        params.gateThresh = -20.0f; // opens at 0.1
        params.gateHyst = 4.0f;
        params.gateRange = 80.0f;
        params.gateAttack = 1.0f;
        params.gateHold = 0.0f;
        params.gateRelease = 150.0f;
        params.inHpf = 20.0f;
        stage.prepare (rate);
    }

    // Runs numSamples of +-amplitude (0 gives silence) through the stage in
    // 32-sample chunks; returns the gate gain of every sample.
    std::vector<float> run (float amplitude, int numSamples, std::vector<float>* output = nullptr)
    {
        std::vector<float> gains;
        for (int start = 0; start < numSamples; start += InputStage::maxChunk)
        {
            const int n = std::min (InputStage::maxChunk, numSamples - start);
            float left[InputStage::maxChunk], right[InputStage::maxChunk];
            for (int i = 0; i < n; ++i)
            {
                left[i] = right[i] = ((start + i) % 2 == 0 ? amplitude : -amplitude);
            }
            float* channels[] = { left, right };
            stage.process (channels, 2, n, params);
            for (int i = 0; i < n; ++i)
            {
                gains.push_back (stage.gainHistory()[i]);
                if (output != nullptr)
                    output->push_back (left[i]);
            }
        }
        return gains;
    }

    static int samples (double ms) { return static_cast<int> (ms * 0.001 * rate); }

    EngineParams params;
    InputStage stage;
};

TEST_F (InputStageTest, ThresholdAtMinus100IsAlwaysOpen)
{
    params.gateThresh = -100.0f;
    for (float amplitude : { 0.0f, 1.0e-6f, 0.5f, 0.0f })
        for (float gain : run (amplitude, samples (300)))
            ASSERT_EQ (gain, 1.0f);
    EXPECT_EQ (stage.currentGateGain(), 1.0f);
}

TEST_F (InputStageTest, ClosesAtTheHysteresisFactorOfTheOpenThreshold)
{
    struct Case
    {
        float hysteresisDb;
        float closeThreshold;
        float amplitude;
    };
    // 4 dB closes at 0.631 x the open threshold of 0.1; 0 dB at the threshold
    // itself. Just above the close threshold the gate stays fully open; just
    // below it the expander takes 4 dB per dB: gain = (level / Tc)^4.
    const Case cases[] = {
        { 4.0f, 0.0631f, 0.0633f },    { 4.0f, 0.0631f, 0.0629f }, { 4.0f, 0.0631f, 0.05f },
        { 0.0f, 0.1f, 0.1005f },       { 0.0f, 0.1f, 0.0995f },    { 10.0f, 0.031623f, 0.0318f },
        { 10.0f, 0.031623f, 0.0314f }, { 30.0f, 0.01f, 0.0099f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "hysteresis " << c.hysteresisDb << " dB, level " << c.amplitude);
        params.gateHyst = c.hysteresisDb;
        stage.reset();
        run (0.3f, samples (100));
        ASSERT_NEAR (stage.currentGateGain(), 1.0f, 1.0e-5f);
        run (c.amplitude, samples (1500));
        // The float high-pass leaves the detected level within 0.1 % of the input.
        const double expectedDb =
            c.amplitude >= c.closeThreshold ? 0.0 : 4.0 * cindral::test::toDb (c.amplitude / c.closeThreshold);
        EXPECT_NEAR (cindral::test::toDb (stage.currentGateGain()), expectedDb, 0.04);
    }
}

TEST_F (InputStageTest, ClosedGateSettlesOnTheRangeFloor)
{
    struct Case
    {
        float rangeDb;
        float expectedGain;
    };
    const Case cases[] = { { 80.0f, 1.0e-4f }, { 20.0f, 0.1f }, { 3.0f, 0.50119f }, { 120.0f, 1.0e-4f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "range " << c.rangeDb);
        params.gateRange = c.rangeDb;
        stage.reset();
        run (0.0f, samples (3000));
        EXPECT_NEAR (stage.currentGateGain(), c.expectedGain, c.expectedGain * 1.0e-3f);
    }
}

TEST_F (InputStageTest, BelowTheCloseThresholdAttenuatesFourDbPerDb)
{
    // Close threshold 0.0631 (-24.0 dB); a steady level 2 dB below it gives -8 dB.
    params.gateRange = 80.0f;
    const float level = 0.0631f * std::pow (10.0f, -2.0f / 20.0f);
    run (level, samples (3000));
    EXPECT_NEAR (cindral::test::toDb (stage.currentGateGain()), -8.0, 0.01);
}

TEST_F (InputStageTest, HoldsForTheHoldTimeThenReleases)
{
    params.gateHold = 40.0f;
    run (0.5f, samples (50));
    const auto gains = run (0.0f, samples (600));

    // The envelope (25 ms release) falls below the 0.1 threshold after
    // 25 ms x ln 5; the hold then keeps the gate open for another 40 ms.
    const double envelopeCrossing = 0.025 * std::log (5.0) * rate;
    const int expectedClose = static_cast<int> (envelopeCrossing) + samples (40);
    size_t firstDrop = 0;
    while (firstDrop < gains.size() && gains[firstDrop] > 1.0f - 1.0e-5f)
        ++firstDrop;
    EXPECT_NEAR (static_cast<double> (firstDrop), expectedClose, 8.0);

    // Then it releases with the 150 ms time constant towards the -80 dB floor.
    const size_t oneTimeConstant = firstDrop + static_cast<size_t> (samples (150));
    EXPECT_NEAR (gains[oneTimeConstant], std::exp (-1.0f), 0.01f);
}

TEST_F (InputStageTest, WithoutHoldTheGateClosesAsSoonAsTheEnvelopeFalls)
{
    const auto gains = run (0.0f, samples (10));
    run (0.5f, samples (50));
    const auto after = run (0.0f, samples (200));
    size_t firstDrop = 0;
    while (firstDrop < after.size() && after[firstDrop] > 1.0f - 1.0e-5f)
        ++firstDrop;
    // The envelope reaches the close threshold 0.0631 after 25 ms x ln(0.5 / 0.0631).
    EXPECT_NEAR (static_cast<double> (firstDrop), 0.025 * std::log (0.5 / 0.0631) * rate, 8.0);
    EXPECT_LT (gains.back(), 1.0f);
}

TEST_F (InputStageTest, SwitchingTheGateOffReturnsToUnityWithTheAttackTime)
{
    run (0.0f, samples (3000));
    ASSERT_LT (stage.currentGateGain(), 1.0e-3f);
    params.gateOn = false;
    const auto gains = run (0.0f, samples (20));
    EXPECT_NEAR (gains[static_cast<size_t> (samples (1)) - 1], 1.0f - std::exp (-1.0f), 0.01f);
    EXPECT_NEAR (gains.back(), 1.0f, 1.0e-5f);
}

TEST_F (InputStageTest, InputGainRampsAcrossTheChunkAndJumpsAfterReset)
{
    params.gateOn = false;
    params.inGain = 1.0f;
    run (1.0f, samples (200));

    params.inGain = 2.0f;
    std::vector<float> output;
    run (1.0f, InputStage::maxChunk, &output);
    for (int i = 0; i < InputStage::maxChunk; ++i)
        EXPECT_NEAR (std::fabs (output[static_cast<size_t> (i)]), 1.0f + static_cast<float> (i + 1) / 32.0f, 2.0e-3f)
            << i;

    stage.reset();
    params.inGain = 0.5f;
    output.clear();
    run (1.0f, InputStage::maxChunk, &output);
    EXPECT_NEAR (std::fabs (output[0]), 0.5f, 2.0e-3f);
}

TEST_F (InputStageTest, PublishesThePeakOnceAndTheGateGain)
{
    params.gateOn = false;
    params.inGain = 2.0f;
    run (0.25f, samples (100));
    EXPECT_NEAR (stage.takePeak(), 0.5f, 2.0e-3f);
    EXPECT_EQ (stage.takePeak(), 0.0f);
    EXPECT_EQ (stage.currentGateGain(), 1.0f);
}

TEST_F (InputStageTest, HugeAndDenormalInputStayFinite)
{
    params.gateOn = true;
    for (float amplitude : { 1.0e30f, 1.0e-40f, 0.0f })
    {
        std::vector<float> output;
        const auto gains = run (amplitude, samples (100), &output);
        for (size_t i = 0; i < output.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (output[i])) << amplitude;
            ASSERT_TRUE (std::isfinite (gains[i])) << amplitude;
        }
    }
}
} // namespace
