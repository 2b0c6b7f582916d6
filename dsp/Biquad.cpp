/*
 * Turns a corner frequency, q and gain into filter coefficients, and reads the response of a
 * coefficient set back in dB. The designs hold no state: each clamps its frequency, works out its
 * polynomials in double and passes them through one shared step that divides by a0 and narrows to
 * float. Settings that repeat therefore give identical coefficients, which lets callers cache
 * them.
 */
#include "dsp/Biquad.h"

#include "dsp/DspMath.h"

#include <algorithm>
#include <complex>

namespace cindral::dsp
{
namespace
{
    // Dividing before the cast leaves a single rounding to float per coefficient. a0 must not be
    // zero; a positive q keeps it above zero in the designs below.
    BiquadCoefficients normalised (double b0, double b1, double b2, double a0, double a1, double a2)
    {
        return { static_cast<float> (b0 / a0), static_cast<float> (b1 / a0), static_cast<float> (b2 / a0),
                 static_cast<float> (a1 / a0), static_cast<float> (a2 / a0) };
    }

    double omega (double sampleRate, double f)
    {
        return 2.0 * pi * design::clampFrequency (sampleRate, f) / sampleRate;
    }
} // namespace

namespace design
{
    // The upper bound stays under half the rate, where sin (w) would fall to zero and the one-pole
    // tan would blow up. At 48000 Hz a request for 30000 becomes 22560.
    double clampFrequency (double sampleRate, double f) { return std::clamp (f, 1.0, 0.47 * sampleRate); }

    BiquadCoefficients highPass (double sampleRate, double f, double q)
    {
        const double w = omega (sampleRate, f), cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
        return normalised ((1.0 + cw) / 2.0, -(1.0 + cw), (1.0 + cw) / 2.0, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
    }

    BiquadCoefficients lowPass (double sampleRate, double f, double q)
    {
        const double w = omega (sampleRate, f), cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
        return normalised ((1.0 - cw) / 2.0, 1.0 - cw, (1.0 - cw) / 2.0, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
    }

    BiquadCoefficients peaking (double sampleRate, double f, double q, double gainDb)
    {
        // The square root of the linear gain, because numerator and denominator each contribute
        // one factor of it at f: 6 dB gives a = 1.41 and a peak of a * a = 2.0.
        const double a = std::pow (10.0, gainDb / 40.0);
        const double w = omega (sampleRate, f), cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
        return normalised (1.0 + alpha * a, -2.0 * cw, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cw, 1.0 - alpha / a);
    }

    BiquadCoefficients lowShelf (double sampleRate, double f, double q, double gainDb)
    {
        const double a = std::pow (10.0, gainDb / 40.0);
        const double w = omega (sampleRate, f), cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
        // The k terms cancel at DC, where the ratio of the polynomials is a * a, and at half the
        // rate, where it is 1.
        const double k = 2.0 * std::sqrt (a) * alpha;
        return normalised (a * ((a + 1.0) - (a - 1.0) * cw + k), 2.0 * a * ((a - 1.0) - (a + 1.0) * cw),
                           a * ((a + 1.0) - (a - 1.0) * cw - k), (a + 1.0) + (a - 1.0) * cw + k,
                           -2.0 * ((a - 1.0) + (a + 1.0) * cw), (a + 1.0) + (a - 1.0) * cw - k);
    }

    // Mirrors lowShelf by flipping the sign of the cosine terms, so DC keeps unit gain and the top
    // gets a * a.
    BiquadCoefficients highShelf (double sampleRate, double f, double q, double gainDb)
    {
        const double a = std::pow (10.0, gainDb / 40.0);
        const double w = omega (sampleRate, f), cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
        const double k = 2.0 * std::sqrt (a) * alpha;
        return normalised (a * ((a + 1.0) + (a - 1.0) * cw + k), -2.0 * a * ((a - 1.0) + (a + 1.0) * cw),
                           a * ((a + 1.0) + (a - 1.0) * cw - k), (a + 1.0) - (a - 1.0) * cw + k,
                           2.0 * ((a - 1.0) - (a + 1.0) * cw), (a + 1.0) - (a - 1.0) * cw - k);
    }

    BiquadCoefficients bandPass (double sampleRate, double f, double q)
    {
        const double w = omega (sampleRate, f), cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
        return normalised (alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
    }

    BiquadCoefficients onePoleLowPass (double sampleRate, double f)
    {
        // The tangent prewarps f, so that the bilinear transform puts the -3 dB point exactly
        // there.
        const double k = std::tan (pi * clampFrequency (sampleRate, f) / sampleRate);
        return normalised (k / (k + 1.0), k / (k + 1.0), 0.0, 1.0, (k - 1.0) / (k + 1.0), 0.0);
    }

    BiquadCoefficients onePoleHighPass (double sampleRate, double f)
    {
        const double k = std::tan (pi * clampFrequency (sampleRate, f) / sampleRate);
        return normalised (1.0 / (k + 1.0), -1.0 / (k + 1.0), 0.0, 1.0, (k - 1.0) / (k + 1.0), 0.0);
    }
} // namespace design

double magnitudeDb (const BiquadCoefficients& c, double sampleRate, double f)
{
    const double w = 2.0 * pi * f / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
    const auto num = double (c.b0) + double (c.b1) * z1 + double (c.b2) * z2;
    const auto den = 1.0 + double (c.a1) * z1 + double (c.a2) * z2;
    // The floor keeps the logarithm finite at a perfect null, which reads as -240 dB.
    return 20.0 * std::log10 (std::max (std::abs (num / den), 1.0e-12));
}
} // namespace cindral::dsp
