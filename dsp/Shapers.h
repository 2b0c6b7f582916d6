#pragma once

#include <cmath>

// Static waveshapers shared by the drive pedal, the amplifier and the drive
// curve display.
namespace cindral::dsp::shape
{
// Linear up to the knee k, then a tanh shoulder towards +-1.
inline float softClip (float v, float knee) noexcept
{
    const float magnitude = std::fabs (v);
    if (magnitude <= knee)
        return v;
    const float shoulder = knee + (1.0f - knee) * std::tanh ((magnitude - knee) / (1.0f - knee));
    return v < 0.0f ? -shoulder : shoulder;
}

// Asymmetric exponential: 1 - e^-v above zero, a steeper (e^1.8v - 1) / 1.8 below.
inline float asymmetricExp (float v) noexcept
{
    return v >= 0.0f ? 1.0f - std::exp (-v) : (std::exp (1.8f * v) - 1.0f) / 1.8f;
}

// v / (1 + |v|^p)^(1/p): a saturator whose hardness grows with p. Far above
// unity the result is +-1 to float precision; answering that directly keeps
// |v|^p from overflowing into a wrong 0 for absurdly hot signals.
inline float rootSaturate (float v, float p) noexcept
{
    const float magnitude = std::fabs (v);
    if (magnitude > 1.0e6f)
        return v < 0.0f ? -1.0f : 1.0f;
    return v / std::pow (1.0f + std::pow (magnitude, p), 1.0f / p);
}
} // namespace cindral::dsp::shape
