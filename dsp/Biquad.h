#pragma once

#include <cmath>

namespace cindral::dsp
{
// Second-order section coefficients, a0 normalised to 1. Designed in double,
// stored as float.
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

// Transposed direct form II with float state.
struct Biquad
{
    BiquadCoefficients c;
    float s1 = 0.0f, s2 = 0.0f;

    inline float process (float x) noexcept
    {
        const float y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    void reset() noexcept { s1 = s2 = 0.0f; }

    // Keeps the recursion out of the denormal range between blocks.
    void flushDenormals() noexcept
    {
        if (std::abs (s1) < 1.0e-25f)
            s1 = 0.0f;
        if (std::abs (s2) < 1.0e-25f)
            s2 = 0.0f;
    }
};

namespace design
{
    // Cookbook designs. Every design clamps f to [1 Hz, 0.47 * sampleRate].
    BiquadCoefficients highPass (double sampleRate, double f, double q);
    BiquadCoefficients lowPass (double sampleRate, double f, double q);
    BiquadCoefficients peaking (double sampleRate, double f, double q, double gainDb);
    BiquadCoefficients lowShelf (double sampleRate, double f, double q, double gainDb);
    BiquadCoefficients highShelf (double sampleRate, double f, double q, double gainDb);
    // Band-pass with a constant 0 dB peak at f.
    BiquadCoefficients bandPass (double sampleRate, double f, double q);

    // First-order sections by the bilinear transform (b2 = a2 = 0).
    BiquadCoefficients onePoleLowPass (double sampleRate, double f);
    BiquadCoefficients onePoleHighPass (double sampleRate, double f);

    double clampFrequency (double sampleRate, double f);
} // namespace design

// 20 log10 |H(e^jw)| at frequency f, |H| floored at 1e-12.
double magnitudeDb (const BiquadCoefficients& c, double sampleRate, double f);
} // namespace cindral::dsp
