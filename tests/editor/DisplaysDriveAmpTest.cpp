/*
 * Checks the drive and amp displays against the signal code they picture. Each fixture ties a
 * display of fixed size to its own parameter set, so a test sets parameters, reads the display's
 * settings, key or curve, and compares them with values worked out separately. Where the picture
 * matters, a snapshot is searched column by column for the row nearest the curve's colour, and
 * that row is compared with the position computed from the display's box. The pixel numbers hold
 * only for the sizes set in the fixtures.
 */
#include "DisplaysTestSupport.h"

#include "dsp/AmpModel.h"
#include "dsp/DriveTransfer.h"
#include "editor/displays/AmpResponse.h"
#include "editor/displays/DriveCurve.h"
#include "ui_kit/TarnlightPalette.h"

namespace
{
using cindral::ui::AmpResponse;
using cindral::ui::DriveCurve;
using displaytest::ProductParameters;
namespace palette = qrl::tarn::palette;

// ---- Drive curve ----

struct DriveCurveFixture : ::testing::Test
{
    // Must stay above curve, which is built from params.state: members are built in the order of
    // declaration and destroyed in reverse, so the state outlives the display.
    ProductParameters params;
    DriveCurve curve{ params.state };

    DriveCurveFixture() { curve.setSize (560, 232); }

    // Transfer box of a 560 x 232 display: side min(532, 192) = 192; box (18, 24, 184, 184).
    static constexpr float boxX = 18.0f, boxY = 24.0f, boxW = 184.0f, boxH = 184.0f;
};

TEST_F (DriveCurveFixture, KeyFollowsModeDriveTextureBiasAndSwitchButNotTone)
{
    // One parameter change, and whether the content key has to differ afterwards.
    struct Change
    {
        const char* id;
        float value;
        bool moves;
    };
    // The rows build on each other, as nothing is reset between them. The last one sets drive to
    // the 70 it already has, so the key must stay. A row that expects a move needs a value the
    // parameter does not hold yet.
    const Change changes[] = { { "tone", 90.0f, false },  { "driveMix", 20.0f, false }, { "driveMode", 3.0f, true },
                               { "drive", 70.0f, true },  { "texture", 80.0f, true },   { "bias", 60.0f, true },
                               { "driveOn", 0.0f, true }, { "drive", 70.0f, false } };
    for (const auto& change : changes)
    {
        const auto before = curve.contentKey();
        params.set (change.id, change.value);
        EXPECT_EQ (curve.contentKey() != before, change.moves) << change.id;
    }
}

TEST_F (DriveCurveFixture, TransferCurveFollowsTheMode)
{
    // The knobs are in percent and the transfer function takes fractions, hence 0.6, 0.4 and 0.3
    // below.
    params.set ("drive", 60.0f);
    params.set ("texture", 40.0f);
    params.set ("bias", 30.0f);
    for (int mode = 0; mode < 6; ++mode)
    {
        params.set ("driveMode", static_cast<float> (mode));
        const auto settings = curve.currentSettings();
        ASSERT_EQ (settings.mode, mode);
        EXPECT_FLOAT_EQ (settings.drive, 0.6f);

        // The display scales each curve to its own largest value, so that peak is found first.
        // Starting just above zero keeps the division by it defined even for a curve that is zero
        // throughout.
        float largest = 1.0e-6f;
        for (int i = 0; i < 160; ++i)
            largest = std::max (largest, std::fabs (cindral::dsp::driveTransfer (mode, 0.6f, 0.4f, 0.3f,
                                                                                 DriveCurve::transferInput (i))));

        const auto image = displaytest::snapshot (curve);
        for (const int i : { 20, 60, 100, 140 })
        {
            // The 160 points span the box in 159 steps of about 1.157 pixels: point 100 falls at
            // 18 + 115.7 = 133.7, so column 134 is searched.
            const auto x = boxX + static_cast<float> (i) * boxW / 159.0f;
            const auto t = cindral::dsp::driveTransfer (mode, 0.6f, 0.4f, 0.3f, DriveCurve::transferInput (i));
            // Zero lies at the box's middle, 24 + 92 = 116, and the peak 0.48 x 184 = 88.3 pixels
            // from it, so the curve keeps between about 27.7 and 204.3.
            const auto expectedY = boxY + boxH / 2.0f - 0.48f * boxH * t / largest;
            const auto row = displaytest::rowClosestTo (image, juce::roundToInt (x), palette::accent, 20, 212);
            ASSERT_TRUE (row.has_value()) << "mode " << mode << " point " << i;
            // Steep parts of the curve cover several rows in one column.
            const auto slope = std::fabs (
                (cindral::dsp::driveTransfer (mode, 0.6f, 0.4f, 0.3f, DriveCurve::transferInput (i + 1)) - t) /
                largest * 0.48f * boxH / (boxW / 159.0f));
            // The slope is in rows per column: the height step to the next point divided by the
            // width of that step. It widens the tolerance only where the stroke is steep.
            EXPECT_NEAR (static_cast<float> (*row), expectedY, 1.5f + slope) << "mode " << mode << " point " << i;
        }
    }
}

TEST_F (DriveCurveFixture, SwitchedOffDrawsMutedButKeepsTheShape)
{
    params.set ("driveMode", 2.0f);
    const auto on = displaytest::snapshot (curve);
    params.set ("driveOn", 0.0f);
    const auto off = displaytest::snapshot (curve);

    // Point 120 falls at 18 + 138.9 = 156.9, so column 157 is compared in both pictures.
    const int x = juce::roundToInt (boxX + 120.0f * boxW / 159.0f);
    const auto rowOn = displaytest::rowClosestTo (on, x, palette::accent, 20, 212);
    const auto rowOff = displaytest::rowClosestTo (off, x, palette::textMuted, 20, 212);
    ASSERT_TRUE (rowOn.has_value());
    ASSERT_TRUE (rowOff.has_value());
    EXPECT_NEAR (*rowOn, *rowOff, 1);
    // Finding the muted colour is not enough: the accent colour must also be gone from this
    // column.
    EXPECT_FALSE (displaytest::rowClosestTo (off, x, palette::accent, 20, 212, 12).has_value());
}

// ---- Amp response ----

struct AmpResponseFixture : ::testing::Test
{
    ProductParameters params;
    AmpResponse response{ params.state };

    AmpResponseFixture() { response.setSize (560, 236); }

    // A fresh display amplifier, for what the model's own designs say.
    static std::vector<double> reference (const cindral::dsp::AmpModel::Parameters& settings)
    {
        // A new model for each call carries nothing over from earlier settings. It is prepared
        // with the display's rate before the update, so that its filters are designed for the same
        // rate as the drawn curve.
        cindral::dsp::AmpModel amp (true);
        amp.prepare (AmpResponse::displayRate);
        amp.update (settings, 32);
        std::vector<double> values;
        for (int i = 0; i < AmpResponse::curvePoints; ++i)
            values.push_back (amp.filterResponseDb (AmpResponse::curveFrequency (i)));
        return values;
    }
};

TEST_F (AmpResponseFixture, ResponseIsTheModelsFilterNetworkForEverySetting)
{
    // The curve has 180 points, with the first at 30 Hz and the last at 18 kHz.
    EXPECT_NEAR (AmpResponse::curveFrequency (0), 30.0, 1e-9);
    EXPECT_NEAR (AmpResponse::curveFrequency (179), 18000.0, 1e-6);

    params.set ("ampGain", 70.0f);
    params.set ("bass", 6.0f);
    params.set ("mid", -4.0f);
    params.set ("treble", 3.0f);
    params.set ("presence", 80.0f);
    params.set ("master", 90.0f);
    // Model 0 comes up twice, the second time after all the others, so anything left behind by an
    // earlier model would show as a difference.
    for (const int model : { 0, 2, 4, 1, 3, 0 }) // shown at once: no crossfade from the previous model
    {
        params.set ("ampModel", static_cast<float> (model));
        const auto settings = response.currentSettings();
        EXPECT_EQ (settings.model, model);
        EXPECT_FLOAT_EQ (settings.gain, 0.7f);
        EXPECT_FLOAT_EQ (settings.presence, 0.8f);
        EXPECT_FLOAT_EQ (settings.master, 0.5f); // fixed, whatever the knob
        const auto drawn = response.responseDb (settings);
        const auto expected = reference (settings);
        // Stops the test on unequal sizes, since the loop indexes both lists by the size of the
        // first.
        ASSERT_EQ (drawn.size(), expected.size());
        for (size_t i = 0; i < drawn.size(); ++i)
            EXPECT_NEAR (drawn[i], expected[i], 1e-9) << "model " << model << " point " << i;
    }
}

TEST_F (AmpResponseFixture, BassKnobAddsTheClosedFormShelf)
{
    // "Titan": bass shelf at 100 Hz, Q 0.7071; raising bass changes only that slot.
    params.set ("ampModel", 4.0f);
    const auto flat = response.responseDb (response.currentSettings());
    params.set ("bass", 9.0f);
    const auto raised = response.responseDb (response.currentSettings());
    for (const int i : { 0, 30, 60, 120, 179 })
    {
        const auto f = AmpResponse::curveFrequency (i);
        EXPECT_NEAR (raised[static_cast<size_t> (i)] - flat[static_cast<size_t> (i)],
                     displaytest::closedForm::lowShelf (f, 100.0, 0.70710678118654752, 9.0, AmpResponse::displayRate),
                     0.02)
            << f << " Hz";
    }
}

TEST_F (AmpResponseFixture, GainMovesTheCurveOnlyWhereAFilterDependsOnIt)
{
    // "Iron" designs no gain-dependent filter; "Glass" has its gain-dependent high shelf in slot 1.
    for (const auto& [model, moves] : { std::pair{ 2, false }, std::pair{ 0, true } })
    {
        params.set ("ampModel", static_cast<float> (model));
        params.set ("ampGain", 10.0f);
        const auto low = response.responseDb (response.currentSettings());
        params.set ("ampGain", 90.0f);
        const auto high = response.responseDb (response.currentSettings());
        double largest = 0.0;
        // A shelf moves just part of the curve, so the largest difference over all points decides.
        for (size_t i = 0; i < low.size(); ++i)
            largest = std::max (largest, std::abs (high[i] - low[i]));
        if (moves)
            EXPECT_GT (largest, 1.0) << model;
        else
            EXPECT_LT (largest, 1e-9) << model;
    }
}

TEST_F (AmpResponseFixture, KeyFollowsTheAmpParametersOnly)
{
    // The master knob cannot alter the curve, as the settings hold it at 0.5, so it must not
    // change the key either. The switch does count, although it is no filter setting.
    const struct
    {
        const char* id;
        float value;
        bool moves;
    } changes[] = { { "master", 80.0f, false }, { "pickDynamics", 50.0f, false }, { "ampModel", 2.0f, true },
                    { "ampGain", 60.0f, true }, { "bass", 3.0f, true },           { "mid", 3.0f, true },
                    { "treble", 3.0f, true },   { "presence", 10.0f, true },      { "ampOn", 0.0f, true } };
    for (const auto& change : changes)
    {
        const auto before = response.contentKey();
        params.set (change.id, change.value);
        EXPECT_EQ (response.contentKey() != before, change.moves) << change.id;
    }
}

TEST_F (AmpResponseFixture, CurveIsDrawnAroundItsMean)
{
    params.set ("ampModel", 2.0f);
    const auto values = response.responseDb (response.currentSettings());
    double mean = 0.0;
    for (const auto v : values)
        mean += v;
    mean /= static_cast<double> (values.size());

    // Box (14, 22, 532, 192): centre 118, 96 pixels for 24 dB.
    const auto image = displaytest::snapshot (response);
    for (const int i : { 25, 60, 110, 170 })
    {
        const auto x = 14.0f + static_cast<float> (i) * 532.0f / 179.0f;
        // The scale is 4 pixels per dB: a value 6 dB above the mean gives an offset of 0.25 and
        // row 118 - 24 = 94. Anything beyond 24 dB is held at the box's edge, row 22 or 214.
        const auto offset = juce::jlimit (-1.0, 1.0, (values[static_cast<size_t> (i)] - mean) / 24.0);
        const auto expected = 118.0f - static_cast<float> (offset) * 96.0f;
        const auto row = displaytest::rowClosestTo (image, juce::roundToInt (x), palette::accent, 20, 218);
        ASSERT_TRUE (row.has_value()) << i;
        EXPECT_NEAR (static_cast<float> (*row), expected, 2.0f) << i;
    }
}
} // namespace
