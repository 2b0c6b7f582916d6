/*
 * Checks the filter designs in two ways: their computed magnitude against known closed forms, and
 * the running filter against the gain its design promises. The first kind needs no audio, as
 * magnitudeDb evaluates the coefficients directly at a frequency. Out-of-range corner frequencies
 * are covered by comparing coefficients with those of the limit itself.
 */
#include "dsp/Biquad.h"
#include "dsp/DspMath.h"

#include <gtest/gtest.h>

namespace
{
using namespace cindral::dsp;

// One point on one response curve: the design to evaluate, where to evaluate it, and the gain
// expected there.
struct DesignCase
{
    const char* name;
    BiquadCoefficients coefficients;
    double frequency;
    double expectedDb;
    double toleranceDb;
};

constexpr double rate = 48000.0;

// Closed forms: a second-order Butterworth (Q = 1/sqrt 2) is -3.01 dB at its
// corner; a peaking filter reaches its gain at the centre; a shelf sits at half
// its gain at the corner and at full gain far away; a first-order section is
// -3.01 dB at its corner.
TEST (BiquadDesign, MatchesClosedFormResponses)
{
    // The 100 Hz high-pass case lies a decade below the corner, where a second-order slope of 40
    // dB per decade gives -40 dB.
    const double butterworth = 1.0 / std::sqrt (2.0);
    const DesignCase cases[] = {
        { "high-pass corner", design::highPass (rate, 1000.0, butterworth), 1000.0, -3.0103, 0.01 },
        { "high-pass stop", design::highPass (rate, 1000.0, butterworth), 100.0, -40.0, 0.1 },
        { "low-pass corner", design::lowPass (rate, 1000.0, butterworth), 1000.0, -3.0103, 0.01 },
        { "low-pass pass", design::lowPass (rate, 1000.0, butterworth), 20.0, 0.0, 0.01 },
        { "peaking centre", design::peaking (rate, 2000.0, 1.5, 6.0), 2000.0, 6.0, 0.01 },
        { "peaking far", design::peaking (rate, 2000.0, 1.5, 6.0), 20.0, 0.0, 0.05 },
        { "low shelf corner", design::lowShelf (rate, 200.0, butterworth, -12.0), 200.0, -6.0, 0.05 },
        { "low shelf floor", design::lowShelf (rate, 200.0, butterworth, -12.0), 10.0, -12.0, 0.1 },
        { "high shelf corner", design::highShelf (rate, 4000.0, butterworth, 9.0), 4000.0, 4.5, 0.05 },
        { "high shelf top", design::highShelf (rate, 4000.0, butterworth, 9.0), 23000.0, 9.0, 0.1 },
        { "one-pole low-pass corner", design::onePoleLowPass (rate, 1000.0), 1000.0, -3.0103, 0.01 },
        { "one-pole high-pass corner", design::onePoleHighPass (rate, 1000.0), 1000.0, -3.0103, 0.01 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (magnitudeDb (c.coefficients, rate, c.frequency), c.expectedDb, c.toleranceDb) << c.name;
}

TEST (BiquadDesign, ClampsFrequencyIntoRange)
{
    // 40 kHz lies above Nyquist and is held at 0.47 x 48000 = 22560 Hz; at the low end 0 Hz
    // becomes 1 Hz. Exact equality is right here, because a clamped design goes through the same
    // arithmetic as one made at the limit.
    const auto above = design::lowPass (rate, 40000.0, 0.7071);
    const auto clamped = design::lowPass (rate, 0.47 * rate, 0.7071);
    EXPECT_EQ (above.b0, clamped.b0);
    EXPECT_EQ (above.a1, clamped.a1);

    const auto below = design::highPass (rate, 0.0, 0.7071);
    const auto floor = design::highPass (rate, 1.0, 0.7071);
    EXPECT_EQ (below.b0, floor.b0);
    EXPECT_EQ (below.a2, floor.a2);
}

TEST (Biquad, ProcessingMatchesTheDesignedResponse)
{
    Biquad filter;
    filter.c = design::peaking (rate, 1000.0, 1.0, 12.0);
    double energy = 0.0;
    const int n = 48000;
    for (int i = 0; i < n; ++i)
    {
        const double x = std::sin (twoPi * 1000.0 * i / rate);
        const double y = filter.process (static_cast<float> (x));
        // Skips the first half second, in which the filter is still settling. The second half
        // holds 500 whole periods of 48 samples.
        if (i >= n / 2)
            energy += y * y;
    }
    // A unit sine has a mean square of 0.5, so the factor 2 makes it read 0 dB. A 12 dB gain gives
    // a mean square of about 7.92, doubled to 15.85, which is 12 dB.
    const double rmsDb = 10.0 * std::log10 (energy / (n / 2) * 2.0);
    EXPECT_NEAR (rmsDb, 12.0, 0.05);
}
} // namespace
