#pragma once

#include "dsp/Biquad.h"

#include <cmath>

namespace cindral::dsp
{
// A second-order section in transposed direct form over the delta operator
// (z - 1) instead of the delay: each state gathers a small increment per
// sample instead of being rebuilt from terms that nearly cancel. Where the
// poles lie close to z = 1 (low corners at 2x and 4x rates), the plain
// transposed form amplifies the rounding of its states by the inverse of its
// denominator near DC (some 50 to 80 dB there), and this one does not: its
// rounding noise stays near the last place of its signal. It realises the
// transfer function of the direct-form coefficients it is set from (the
// conversion is exact up to one rounding per coefficient), at two more
// additions per sample and the same chain of dependent operations.
struct DeltaBiquad
{
    // H = (b0 d^2 + b1 d + b2) / (d^2 + a1 d + a2) with d = z - 1.
    struct Coefficients
    {
        float b0 = 1.0f, b1 = 2.0f, b2 = 1.0f, a1 = 2.0f, a2 = 1.0f;
    };

    static Coefficients fromDirect (const BiquadCoefficients& d) noexcept
    {
        const double b0 = d.b0, b1 = d.b1, b2 = d.b2, a1 = d.a1, a2 = d.a2;
        return { d.b0, static_cast<float> (2.0 * b0 + b1), static_cast<float> (b0 + b1 + b2),
                 static_cast<float> (2.0 + a1), static_cast<float> (1.0 + a1 + a2) };
    }

    Coefficients c;
    float s1 = 0.0f, s2 = 0.0f;

    inline float process (float x) noexcept
    {
        const float y = c.b0 * x + s1;
        const float next1 = ((s1 + s2) + c.b1 * x) - c.a1 * y;
        s2 = (s2 + c.b2 * x) - c.a2 * y;
        s1 = next1;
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
} // namespace cindral::dsp
