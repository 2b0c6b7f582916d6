/*
 * Runs the amplifier model on sines, silence and extreme samples, and compares its output with
 * levels worked out independently or with fixed bounds. The fixture prepares one instance at 48
 * kHz per test; tests that go through several cases reset it in between, so that state from one
 * case does not colour the next. Settings come from a common neutral starting point on which each
 * test changes what it needs. Audio goes through in chunks of 32 samples, and the crossfade checks
 * are handed to helpers shared with other stages.
 */
#include "dsp/AmpModel.h"
#include "dsp/Calibration.h"

#include "dsp/StageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using cindral::dsp::AmpModel;
namespace calibration = cindral::dsp::calibration;
namespace test = cindral::test;

constexpr double rate = 48000.0;
constexpr int chunk = 32;

// Tone controls at 0 and mid-range presence and master, so that a test varies just what it names.
AmpModel::Parameters settings (int model, float gain = 0.35f)
{
    AmpModel::Parameters p;
    p.model = model;
    p.gain = gain;
    p.bass = p.mid = p.treble = 0.0f;
    p.presence = 0.4f;
    p.master = 0.5f;
    return p;
}

std::vector<float> run (AmpModel& amp, const AmpModel::Parameters& p, const std::vector<float>& input)
{
    return test::runInChunks (amp, p, input, chunk);
}

class AmpModelTest : public ::testing::Test
{
protected:
    void SetUp() override { amp.prepare (rate); }
    AmpModel amp;
};

// The calibration's own measurement (220 Hz at 0.2, RMS after 100 ms) on a
// levelling instance: exact on the table's grid, within 0.1 dB between grid
// points (measured worst 0.07 dB, "Void" at gain 0.58).
TEST_F (AmpModelTest, CalibrationLevelsEveryModelToTheInputRms)
{
    // The first list holds points where the table stores a value, so the levelling must be nearly
    // exact. The second falls between them, where the table has to be interpolated, and includes
    // the worst gain, 0.58.
    const float grid[] = { 0.0f, 0.05f, 0.35f, 0.5f, 0.75f, 1.0f };
    const float between[] = { 0.02f, 0.12f, 0.37f, 0.58f, 0.63f, 0.88f, 0.975f };
    for (int model = 0; model < AmpModel::numModels; ++model)
    {
        for (float gain : grid)
            EXPECT_NEAR (test::toDb (calibration::measure (amp, settings (model, gain)).compensation()), 0.0, 1.0e-3)
                << "model " << model << " gain " << gain;
        for (float gain : between)
            EXPECT_NEAR (test::toDb (calibration::measure (amp, settings (model, gain)).compensation()), 0.0, 0.1)
                << "model " << model << " gain " << gain;
    }
}

// "Glass" is linear for small signals: its gain is then G x C x O times the
// filter network the response display sums.
TEST_F (AmpModelTest, GlassSmallSignalGainFollowsItsFilterNetwork)
{
    auto p = settings (AmpModel::glass);
    p.bass = 6.0f;
    p.mid = -3.0f;
    p.treble = -4.0f;
    // At gain 0.35 the drive is 24 x 0.35 = 8.4 dB, a factor of 2.63, and the 1.2 brings it to
    // about 3.16.
    const double preGain = std::pow (10.0, 24.0 * 0.35 / 20.0) * 1.2;
    const double compensation = calibration::lookup (cindral::dsp::ampCalibration()[AmpModel::glass], 0.35f);

    for (double frequency : { 200.0, 1000.0, 3000.0, 8000.0 })
    {
        amp.reset();
        // An amplitude of 1e-5 keeps the nonlinear parts in their linear region. The 19200 samples
        // last 400 ms and either half holds whole cycles of all four frequencies, so the RMS has
        // no error from a cut period.
        const auto input = test::sine (frequency, 1.0e-5, rate, 19200);
        const auto output = run (amp, p, input);
        const double measuredDb = test::toDb (test::rms (output, 9600) / test::rms (input, 9600));
        // The filter response is asked for after the run, when the tone settings have been applied
        // to the amp.
        const double expectedDb = test::toDb (preGain * compensation) + amp.filterResponseDb (frequency);
        EXPECT_NEAR (measuredDb, expectedDb, 0.05) << frequency << " Hz";
    }
}

TEST (AmpModelGlass, PreampShelfFallsFromFourDbToFlatWithGain)
{
    AmpModel amp (true);
    amp.prepare (96000.0);
    // The expected gain is 4 x (1 - gain) dB, so 0.5 gives 2 dB.
    for (const auto& [gain, expectedDb] : { std::pair{ 0.0f, 4.0 }, { 0.5f, 2.0 }, { 1.0f, 0.0 } })
    {
        amp.reset();
        // No audio is processed: the design is read straight after update, which therefore has to
        // compute it by itself. At a rate of 96 kHz the 48 kHz asked for below is Nyquist.
        amp.update (settings (AmpModel::glass, gain), chunk);
        // A cookbook high shelf reaches its full gain at Nyquist.
        EXPECT_NEAR (cindral::dsp::magnitudeDb (amp.slotDesign (AmpModel::inputShape), 96000.0, 48000.0), expectedDb,
                     1.0e-3);
    }
}

TEST_F (AmpModelTest, ModelChangeCrossfadesOverTwentyMilliseconds)
{
    test::expectChangeCrossfadesOverTwentyMilliseconds (amp, settings (AmpModel::glass), settings (AmpModel::iron),
                                                        rate, chunk);
    EXPECT_EQ (amp.currentModel(), AmpModel::iron);
}

TEST_F (AmpModelTest, ModelChangeDuringAFadeWaitsForItToEnd)
{
    // The change to the third model is requested while the fade to the second is still running.
    // The helper is given the model to expect first and the one to expect afterwards; the lambda
    // lets it read the current choice without knowing the stage's type.
    test::expectChangeDuringAFadeWaitsForItToEnd (
        amp, { settings (AmpModel::glass), settings (AmpModel::velvet), settings (AmpModel::titan) }, AmpModel::velvet,
        AmpModel::titan, [] (const AmpModel& a) { return a.currentModel(); }, rate, chunk);
}

TEST_F (AmpModelTest, SilenceGivesFiniteSilenceInEveryModel)
{
    const std::vector<float> silence (48000, 0.0f);
    for (int model = 0; model < AmpModel::numModels; ++model)
        for (float master : { 0.0f, 0.5f, 1.0f })
        {
            auto p = settings (model, 1.0f);
            p.master = master;
            // Full gain and tone controls at +12 make any residue, such as an offset from an
            // asymmetric curve, as large as possible. A NaN fails the comparison below too.
            p.bass = p.mid = p.treble = 12.0f;
            amp.reset();
            const auto output = run (amp, p, silence);
            for (float y : output)
                ASSERT_LT (std::fabs (y), 1.0e-6f) << "model " << model << " master " << master;
        }
}

TEST_F (AmpModelTest, HugeAndDenormalInputStayFinite)
{
    std::vector<float> input;
    for (float amplitude : { 1.0e30f, -1.0e30f, 1.0e-40f })
        for (int i = 0; i < 2000; ++i)
            input.push_back (i % 3 == 0 ? amplitude : -amplitude * 0.5f);
    const auto recovery = test::sine (220.0, 0.2, rate, 24000);
    input.insert (input.end(), recovery.begin(), recovery.end());

    for (int model = 0; model < AmpModel::numModels; ++model)
        for (float master : { 0.0f, 1.0f })
        {
            auto p = settings (model, 1.0f);
            p.master = master;
            amp.reset();
            const auto output = run (amp, p, input);
            for (size_t i = 0; i < output.size(); ++i)
                ASSERT_TRUE (std::isfinite (output[i])) << "model " << model << " sample " << i;
            // The last 100 ms must be back at an ordinary level. By then the normal sine has run
            // for 400 ms, so a stage left stuck by the huge samples shows up here even if its
            // output is finite.
            for (size_t i = input.size() - 4800; i < output.size(); ++i)
                ASSERT_LT (std::fabs (output[i]), 20.0f) << "model " << model << " sample " << i;
        }
}
} // namespace
