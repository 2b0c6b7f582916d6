/*
 * Runs the drive pedal at 48 kHz and checks its levels, its dry path, its mode changes and its
 * behaviour on silence and extreme input. Tests start from settings(), adjust what they need and
 * push a signal through run() in 32-sample chunks. The fixture hands a newly prepared pedal to
 * each of its tests, but loops over the modes share that pedal, so those that inspect single
 * samples reset it before a mode starts.
 */
#include "dsp/DrivePedal.h"
#include "dsp/Calibration.h"

#include "dsp/StageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using cindral::dsp::DrivePedal;
namespace calibration = cindral::dsp::calibration;
namespace test = cindral::test;

constexpr double rate = 48000.0;
constexpr int chunk = 32;

// Mix and trim at 1 leave the wet signal alone to be judged. The default drive sits on a
// calibration table entry (0.35 x 20 = 7), so no interpolation error enters.
DrivePedal::Parameters settings (int mode, float drive = 0.35f)
{
    DrivePedal::Parameters p;
    p.mode = mode;
    p.drive = drive;
    p.texture = 0.3f;
    p.tone = 0.5f;
    p.bias = 0.15f;
    p.mix = 1.0f;
    p.trim = 1.0f;
    return p;
}

std::vector<float> run (DrivePedal& pedal, const DrivePedal::Parameters& p, const std::vector<float>& input)
{
    return test::runInChunks (pedal, p, input, chunk);
}

class DrivePedalTest : public ::testing::Test
{
protected:
    void SetUp() override { pedal.prepare (rate); }
    DrivePedal pedal;
};

// The calibration's own measurement (220 Hz at 0.2, RMS after 100 ms), on a
// levelling instance: output RMS / input RMS in dB. On the table's grid the
// level is exact; between grid points the log-linear interpolation stays
// within 0.1 dB, except for "Abyss", whose feedback makes its level uneven
// in drive (measured worst 1.13 dB at drive 0.72).
TEST_F (DrivePedalTest, CalibrationLevelsEveryModeToTheInputRms)
{
    // The table holds a value every 0.05 of drive: 0.75 falls on entry 15, whereas 0.12 falls at
    // 2.4 and is interpolated from entries 2 and 3.
    const float grid[] = { 0.0f, 0.05f, 0.35f, 0.5f, 0.75f, 1.0f };
    const float between[] = { 0.12f, 0.37f, 0.63f, 0.72f, 0.88f, 0.975f };
    for (int mode = 0; mode < DrivePedal::numModes; ++mode)
    {
        const double offGridTolerance = mode == DrivePedal::abyss ? 1.5 : 0.1;
        for (float drive : grid)
        {
            const auto level = calibration::measure (pedal, settings (mode, drive));
            EXPECT_NEAR (test::toDb (level.compensation()), 0.0, 1.0e-3) << "mode " << mode << " drive " << drive;
        }
        for (float drive : between)
        {
            const auto level = calibration::measure (pedal, settings (mode, drive));
            EXPECT_NEAR (test::toDb (level.compensation()), 0.0, offGridTolerance)
                << "mode " << mode << " drive " << drive;
        }
    }
}

TEST_F (DrivePedalTest, FullDriveUsesTheLastTableEntry)
{
    for (const auto& row : cindral::dsp::driveCalibration())
    {
        // Drive 1 lands on entry 20, the last one, which has no upper neighbour to interpolate
        // with.
        EXPECT_NEAR (calibration::lookup (row, 1.0f), row[20], row[20] * 1.0e-6f);
        EXPECT_NEAR (calibration::lookup (row, 0.0f), row[0], row[0] * 1.0e-6f);
        // Drive 0.025 is half way between entries 0 and 1. Interpolating the logarithm gives their
        // geometric mean: for 1 and 4 that would be 2, where a linear blend gives 2.5.
        EXPECT_NEAR (calibration::lookup (row, 0.025f), std::sqrt (row[0] * row[1]), row[0] * 1.0e-5f);
    }
}

TEST_F (DrivePedalTest, ZeroMixGivesTheInputTimesTrimInEveryMode)
{
    const auto input = test::sine (220.0, 0.5, rate, 2048);
    for (int mode = 0; mode < DrivePedal::numModes; ++mode)
    {
        auto p = settings (mode, 0.8f);
        p.mix = 0.0f;
        // Halving is exact in floating point here, so the test can demand equality: no trace of
        // the wet path and no delay in the dry one.
        p.trim = 0.5f;
        pedal.reset();
        const auto output = run (pedal, p, input);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (output[i], input[i] * 0.5f) << "mode " << mode << " sample " << i;
    }
}

// During a mode change the output is s x old + (1 - s) x new with
// s = (3 - 2f) f^2 and f falling linearly from 1 to 0 over 20 ms (960 samples).
TEST_F (DrivePedalTest, ModeChangeCrossfadesOverTwentyMilliseconds)
{
    // The fade spans 30 chunks. Half way, at 480 samples, f = 0.5 gives s = (3 - 1) x 0.25 = 0.5,
    // an equal blend.
    test::expectChangeCrossfadesOverTwentyMilliseconds (pedal, settings (DrivePedal::tube), settings (DrivePedal::fuzz),
                                                        rate, chunk);
    EXPECT_EQ (pedal.currentMode(), DrivePedal::fuzz);
}

TEST_F (DrivePedalTest, ModeChangeDuringAFadeWaitsForItToEnd)
{
    test::expectChangeDuringAFadeWaitsForItToEnd (
        pedal, { settings (DrivePedal::tube), settings (DrivePedal::crunch), settings (DrivePedal::abyss) },
        DrivePedal::crunch, DrivePedal::abyss, [] (const DrivePedal& d) { return d.currentMode(); }, rate, chunk);
}

// Even at drive 0 "Crunch" passes 0.6 x the raw input around its 720 Hz input
// high-pass: at 100 Hz the output is 0.6 x + 2 x HP720(x), not the high-passed part alone.
TEST (DrivePedalCrunch, RawInputPathKeepsTheLowEnd)
{
    DrivePedal pedal (true);
    pedal.prepare (rate);
    // The expected gain is that of a linear system, so the sine is kept small to stay near the
    // straight part of the curve.
    const auto input = test::sine (100.0, 0.01, rate, 9600);
    const auto output = run (pedal, settings (DrivePedal::crunch, 0.0f), input);

    // First-order high-pass jw / (1 + jw), split into real and imaginary parts, with w taken from
    // bilinear-warped frequencies. Here w is about 0.139, so the expected gain is about 0.69;
    // without the raw path it would be about 0.27, far outside the 5 % tolerance.
    const double omega = std::tan (test::pi * 100.0 / rate) / std::tan (test::pi * 720.0 / rate);
    const double hpReal = omega * omega / (1.0 + omega * omega), hpImag = omega / (1.0 + omega * omega);
    const double expected = std::hypot (0.6 + 2.0 * hpReal, 2.0 * hpImag);
    EXPECT_NEAR (test::rms (output, 4800) / test::rms (input, 4800), expected, 0.05 * expected);
}

struct Extreme
{
    float texture;
    float bias;
};

TEST_F (DrivePedalTest, SilenceGivesFiniteSilenceInEveryMode)
{
    const std::vector<float> silence (96000, 0.0f);
    for (int mode = 0; mode < DrivePedal::numModes; ++mode)
        for (const auto e : { Extreme{ 0.3f, 0.15f }, Extreme{ 1.0f, 1.0f }, Extreme{ 0.0f, 0.0f } })
        {
            auto p = settings (mode, 1.0f);
            p.texture = e.texture;
            p.bias = e.bias;
            pedal.reset();
            const auto output = run (pedal, p, silence);
            for (size_t i = 0; i < output.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (output[i])) << "mode " << mode;
                // Finite output is required from the first sample, but silence only from 1.5 s on,
                // which leaves time for a start-up offset to decay.
                if (i >= 72000)
                {
                    ASSERT_LT (std::fabs (output[i]), 1.0e-6f) << "mode " << mode << " bias " << e.bias;
                }
            }
        }
}

TEST_F (DrivePedalTest, HugeAndDenormalInputStayFinite)
{
    std::vector<float> input;
    // 1.0e-40 is below the smallest normal float, about 1.2e-38. The pattern a, -a/2, -a/2 sums to
    // zero over three samples.
    for (float amplitude : { 1.0e30f, -1.0e30f, 1.0e-40f })
        for (int i = 0; i < 2000; ++i)
            input.push_back (i % 3 == 0 ? amplitude : -amplitude * 0.5f);
    const auto recovery = test::sine (220.0, 0.2, rate, 24000);
    input.insert (input.end(), recovery.begin(), recovery.end());

    for (int mode = 0; mode < DrivePedal::numModes; ++mode)
        for (const auto e : { Extreme{ 0.3f, 0.15f }, Extreme{ 1.0f, 1.0f } })
        {
            auto p = settings (mode, 1.0f);
            p.texture = e.texture;
            p.bias = e.bias;
            pedal.reset();
            const auto output = run (pedal, p, input);
            for (size_t i = 0; i < output.size(); ++i)
                ASSERT_TRUE (std::isfinite (output[i])) << "mode " << mode << " sample " << i;
            // The last 100 ms come 400 ms after the ordinary sine began; a state still holding
            // remains of the 1.0e30 input would show up here.
            for (size_t i = input.size() - 4800; i < output.size(); ++i)
                ASSERT_LT (std::fabs (output[i]), 10.0f) << "mode " << mode << " sample " << i;
        }
}
} // namespace
