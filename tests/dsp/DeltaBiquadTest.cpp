#include "dsp/DeltaBiquad.h"
#include "dsp/Biquad.h"
#include "dsp/DspMath.h"

#include <gtest/gtest.h>

#include <cmath>

// The delta-form section against the exact response of the coefficients it is
// set from: the transposed direct form run in double. On a swept sine behind
// a gain of 50 (as after a preamp), its difference stays 115 dB below the
// signal: some 130-140 dB at the low corners at 192 kHz, where the float
// direct form strays only 68-75 dB below it (the low shelf case shows that it
// does), and about 120 dB for poles near z = -1, this form's weakest case.
namespace
{
using namespace cindral::dsp;

constexpr double rate = 192000.0;
constexpr int length = 96000;

struct ExactSection
{
    BiquadCoefficients c;
    double s1 = 0.0, s2 = 0.0;
    double process (double x)
    {
        const double y = double (c.b0) * x + s1;
        s1 = double (c.b1) * x - double (c.a1) * y + s2;
        s2 = double (c.b2) * x - double (c.a2) * y;
        return y;
    }
};

// A logarithmic sweep from 30 Hz to 12 kHz over half a second at amplitude 50.
float sweep (int i)
{
    const double t = i / rate, seconds = length / rate;
    const double k = std::log (400.0);
    return static_cast<float> (50.0 * std::sin (twoPi * 30.0 * seconds / k * (std::exp (k * t / seconds) - 1.0)));
}

// Error energy of `section`, set from c, against c's exact response,
// relative to the signal, in dB.
template <typename Section>
double errorDb (const BiquadCoefficients& c, Section section)
{
    ExactSection exact{ c };
    double error = 0.0, signal = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const float x = sweep (i);
        const double e = exact.process (x);
        const double d = double (section.process (x)) - e;
        error += d * d;
        signal += e * e;
    }
    return 10.0 * std::log10 (std::max (error, 1.0e-30) / signal);
}

DeltaBiquad deltaOf (const BiquadCoefficients& c)
{
    DeltaBiquad section;
    section.c = DeltaBiquad::fromDirect (c);
    return section;
}

TEST (DeltaBiquad, RealisesItsCoefficientsWithoutAmplifyingRounding)
{
    const struct
    {
        const char* name;
        BiquadCoefficients c;
    } cases[] = {
        { "low shelf 100 Hz +3 dB", design::lowShelf (rate, 100.0, 0.7071, 3.0) },
        { "peak 90 Hz", design::peaking (rate, 90.0, 1.0, 2.5) },
        { "peak 110 Hz +7 dB", design::peaking (rate, 110.0, 0.7, 7.0) },
        { "high pass 120 Hz", design::highPass (rate, 120.0, 0.6) },
        { "one-pole high pass 60 Hz", design::onePoleHighPass (rate, 60.0) },
        { "one-pole low pass 9 kHz", design::onePoleLowPass (rate, 9000.0) },
        { "high shelf 3.8 kHz", design::highShelf (rate, 3800.0, 0.7071, 9.0) },
        { "low pass near the top", design::lowPass (rate, 0.45 * rate, 0.7071) },
        { "DC blocker", { 1.0f, -1.0f, 0.0f, -static_cast<float> (std::exp (-twoPi * 8.0 / rate)), 0.0f } },
        { "identity", BiquadCoefficients{} },
    };
    for (const auto& c : cases)
        EXPECT_LT (errorDb (c.c, deltaOf (c.c)), -115.0) << c.name;

    Biquad plain;
    plain.c = cases[0].c;
    EXPECT_GT (errorDb (cases[0].c, plain), -100.0) << "the fixture no longer shows the direct form's noise";
}

TEST (DeltaBiquad, IdentityPassesSamplesUnchanged)
{
    auto section = deltaOf (BiquadCoefficients{});
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (section.process (sweep (i)), sweep (i)) << i;
}
} // namespace
