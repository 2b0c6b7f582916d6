/*
 * Tracks a signal's level sample by sample, moving toward it at separate rates for rises and
 * falls.
 */
#pragma once

#include <cmath>

namespace cindral::dsp
{
// Peak follower: e += (|v| - e) * (attack when rising, else release).
struct EnvelopeFollower
{
    float value = 0.0f;
    float attack = 1.0f;
    float release = 1.0f;

    void setTimes (double sampleRate, double attackSeconds, double releaseSeconds) noexcept
    {
        // At 48 kHz, 1 ms gives 1 - e^(-1/48), about 0.021 of the gap per sample.
        attack = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * attackSeconds)));
        release = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * releaseSeconds)));
    }

    inline float process (float v) noexcept
    {
        const float level = std::fabs (v);
        value += (level - value) * (level > value ? attack : release);
        // Ends the decay before it reaches slow subnormal floats; a NaN fails this test and stays
        // until reset.
        if (std::fabs (value) < 1.0e-25f)
            value = 0.0f;
        return value;
    }

    void reset() noexcept { value = 0.0f; }
};
} // namespace cindral::dsp
