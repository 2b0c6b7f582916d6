/*
 * Measures the boost and the tight filter of one object separately and compares them with analog
 * formulas evaluated at the matching digital frequency. Small sines check the linear response, a
 * full-scale one checks the saturation limits, and further tests cover clearing and extreme input.
 * Parameters are updated once every 32 samples ahead of the samples they apply to. The two stages
 * keep separate state, so a test can run one without the other.
 */
#include "dsp/BoostTight.h"

#include "dsp/StageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
using cindral::dsp::BoostTight;
namespace test = cindral::test;
using Complex = std::complex<double>;

constexpr double rate = 48000.0;
constexpr int chunk = 32;

// Analog prototypes evaluated at the bilinear transform's warped frequency:
// for a design at corner f0 the digital response at f is the analog one at
// s = j tan(pi f / rate) / tan(pi f0 / rate).
Complex warped (double f, double f0)
{
    // At f = f0 the ratio is 1 and s is exactly j, which puts the corner of the digital filter
    // where the analog one has it.
    return { 0.0, std::tan (test::pi * f / rate) / std::tan (test::pi * f0 / rate) };
}

double highPass2 (double f, double f0, double q)
{
    const auto s = warped (f, f0);
    // At the corner s * s is -1 and cancels the 1, leaving a gain of q: 0.7071, or -3.01 dB, for
    // the Butterworth case.
    return std::abs (s * s / (s * s + s / q + 1.0));
}

double peaking (double f, double f0, double q, double gainDb)
{
    const auto s = warped (f, f0);
    // The square root of the linear gain, because the numerator and the denominator each
    // contribute one factor. At the centre the result is a * a, which for 6 dB is about 1.995.
    const double a = std::pow (10.0, gainDb / 40.0);
    return std::abs ((s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0));
}

double lowPass1 (double f, double f0) { return std::abs (1.0 / (warped (f, f0) + 1.0)); }

enum class Stage
{
    boost,
    tight
};

// Measured gain in dB of a sine through one stage of channel 0 after the start-up.
double measureDb (BoostTight& stage, Stage which, double frequency, double amplitude, float drive, float levelDb,
                  float tightFreq)
{
    const auto input = test::sine (frequency, amplitude, rate, 48000);
    std::vector<float> output (input.size());
    for (size_t start = 0; start < input.size(); start += chunk)
    {
        stage.update (drive, levelDb, tightFreq);
        // Just the chosen stage sees the signal, so the other one cannot colour the measurement.
        for (size_t i = start; i < std::min (input.size(), start + chunk); ++i)
            output[i] = which == Stage::boost ? stage.boost (0, input[i]) : stage.tight (0, input[i]);
    }
    return test::toDb (test::rms (output, 24000) / test::rms (input, 24000));
}

TEST (Tight, IsAButterworthHighPassAtItsClampedFrequency)
{
    struct Case
    {
        // tightFreq is what is asked for and effectiveHz is what should result after clamping to
        // 40 to 250 Hz: 20 becomes 40 and 1000 becomes 250.
        float tightFreq;
        double effectiveHz;
        double frequency;
    };
    const Case cases[] = {
        { 110.0f, 110.0, 110.0 }, { 110.0f, 110.0, 55.0 }, { 110.0f, 110.0, 1000.0 }, { 180.0f, 180.0, 90.0 },
        { 20.0f, 40.0, 40.0 },    { 20.0f, 40.0, 25.0 },   { 1000.0f, 250.0, 250.0 }, { 1000.0f, 250.0, 1000.0 },
    };
    for (const auto& c : cases)
    {
        // A new stage for each case, so that the filters start from rest and no earlier frequency
        // has to be glided away from.
        BoostTight stage;
        stage.prepare (rate);
        const double expected = test::toDb (highPass2 (c.frequency, c.effectiveHz, 0.7071));
        EXPECT_NEAR (measureDb (stage, Stage::tight, c.frequency, 0.5, 0.0f, 0.0f, c.tightFreq), expected, 0.02)
            << "tight " << c.tightFreq << " at " << c.frequency << " Hz";
    }
}

// At zero drive small signals see only the voicing (high-pass 170 Hz Q 0.55,
// +6 dB peak at 850 Hz Q 0.7, first-order low-pass 6500 Hz), the normaliser
// 0.25 / tanh 0.25 and the level.
TEST (Boost, SmallSignalsFollowTheVoicingAndLevel)
{
    // About 1.021, or +0.18 dB. That is well above the 0.02 dB tolerance, so leaving it out would
    // fail the test.
    const double normaliser = 0.25 / std::tanh (0.25);
    for (float levelDb : { 0.0f, 6.0f, -12.0f })
        for (double frequency : { 60.0, 170.0, 850.0, 3000.0, 10000.0 })
        {
            BoostTight stage;
            stage.prepare (rate);
            const double expected =
                test::toDb (highPass2 (frequency, 170.0, 0.55) * peaking (frequency, 850.0, 0.7, 6.0) *
                            lowPass1 (frequency, 6500.0) * normaliser) +
                double (levelDb);
            // An amplitude of 1e-4 keeps the signal where tanh is practically a straight line.
            EXPECT_NEAR (measureDb (stage, Stage::boost, frequency, 1.0e-4, 0.0f, levelDb, 110.0f), expected, 0.02)
                << frequency << " Hz, level " << levelDb;
        }
}

// Driven hard, positive half-waves flatten at K = 0.25 / tanh(E / 4) and
// negative ones at 0.88 K (E = +30 dB at full drive).
TEST (Boost, SaturatesAsymmetricallyWithTheNormaliser)
{
    BoostTight stage;
    stage.prepare (rate);
    const double driveGain = std::pow (10.0, 30.0 / 20.0);
    // At full drive the gain is 31.6, so tanh (7.9) is practically 1 and the limits are about
    // +0.25 and -0.22.
    const double normaliser = 0.25 / std::tanh (driveGain * 0.25);
    // 850 Hz is the centre of the voicing peak, where the curve is driven hardest.
    const auto input = test::sine (850.0, 1.0, rate, 24000);
    float highest = 0.0f, lowest = 0.0f;
    for (size_t start = 0; start < input.size(); start += chunk)
    {
        stage.update (1.0f, 0.0f, 110.0f);
        // No bound check against the input size is needed, as 24000 is a multiple of 32.
        for (size_t i = start; i < start + chunk; ++i)
        {
            const float y = stage.boost (1, input[i]);
            // The extremes are taken from the second half, so that start-up overshoot does not
            // count.
            if (i > 12000)
            {
                highest = std::max (highest, y);
                lowest = std::min (lowest, y);
            }
        }
    }
    EXPECT_NEAR (highest, normaliser, normaliser * 0.01);
    EXPECT_NEAR (lowest, -0.88 * normaliser, normaliser * 0.01);
}

TEST (Boost, ClearingOneStageLeavesTheOtherRunning)
{
    BoostTight stage;
    stage.prepare (rate);
    stage.update (0.5f, 0.0f, 110.0f);
    for (int i = 0; i < 100; ++i)
    {
        stage.boost (0, 0.5f);
        stage.tight (0, 0.5f);
    }
    stage.clearBoost();
    // With its memory cleared, a zero input has to give exactly zero. The tight stage must still
    // ring from the hundred samples before, which shows that its state was left alone.
    EXPECT_EQ (stage.boost (0, 0.0f), 0.0f);
    EXPECT_NE (stage.tight (0, 0.0f), 0.0f);
    stage.clearTight();
    EXPECT_EQ (stage.tight (0, 0.0f), 0.0f);
}

TEST (BoostTight, HugeAndDenormalInputStayFinite)
{
    BoostTight stage;
    stage.prepare (rate);
    // The same stage runs through all four values, so each starts from the state the previous one
    // left: -1e30 arrives on filters filled by +1e30, and the final zeros on filters that have
    // held denormals.
    for (float x : { 1.0e30f, -1.0e30f, 1.0e-40f, 0.0f })
        for (int i = 0; i < 1000; ++i)
        {
            if (i % chunk == 0)
                stage.update (1.0f, 24.0f, 250.0f);
            ASSERT_TRUE (std::isfinite (stage.boost (0, x)));
            ASSERT_TRUE (std::isfinite (stage.tight (0, x)));
        }
}
} // namespace
