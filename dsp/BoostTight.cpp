#include "dsp/BoostTight.h"

#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace cindral::dsp
{
void BoostTight::prepare (double rate) noexcept
{
    sampleRate = rate;
    const auto highPass = design::highPass (sampleRate, 170.0, 0.55);
    const auto peak = design::peaking (sampleRate, 850.0, 0.7, 6.0);
    const auto lowPass = design::onePoleLowPass (sampleRate, 6500.0);
    for (auto& filters : boosts)
    {
        filters.highPass.c = highPass;
        filters.peak.c = peak;
        filters.lowPass.c = lowPass;
    }
    reset();
}

void BoostTight::reset() noexcept
{
    clearBoost();
    clearTight();
}

void BoostTight::update (float boostDrive, float boostLevelDb, float tightFreq) noexcept
{
    const float d = std::clamp (boostDrive, 0.0f, 1.0f);
    driveGain = std::pow (10.0f, 30.0f * d / 20.0f);
    normaliser = 0.25f / std::tanh (driveGain * 0.25f);
    levelGain = std::pow (10.0f, boostLevelDb / 20.0f);

    const auto coefficients = design::highPass (sampleRate, std::clamp (double (tightFreq), 40.0, 250.0), 0.7071);
    for (auto& filter : tights)
    {
        filter.c = coefficients;
        filter.flushDenormals();
    }
    for (auto& filters : boosts)
    {
        filters.highPass.flushDenormals();
        filters.peak.flushDenormals();
        filters.lowPass.flushDenormals();
    }
}

float BoostTight::boost (int channel, float x) noexcept
{
    auto& filters = boosts[channel == 0 ? 0 : 1];
    const float w = filters.peak.process (filters.highPass.process (x)) * driveGain;
    const float s = w >= 0.0f ? std::tanh (w) : 0.88f * std::tanh (w / 0.88f);
    return filters.lowPass.process (s * normaliser) * levelGain;
}

void BoostTight::processBoost (float* const* data, int channels, int n, const float* blend) noexcept
{
    for (int c = 0; c < channels; ++c)
        for (int start = 0; start < n; start += maxBlock)
            boostPiece (data[c] + start, boosts[c == 0 ? 0 : 1], std::min (maxBlock, n - start), blend + start);
}

// boost() in two passes around the tanh. It keeps the sign of its argument,
// so the negative half's scaling is chosen after the array call by the sign
// of the result.
void BoostTight::boostPiece (float* data, BoostFilters& filters, int n, const float* blend) noexcept
{
    // Working copies: the compiler keeps them in registers, since they cannot alias the data.
    auto highPass = filters.highPass, peak = filters.peak, lowPass = filters.lowPass;
    float* v = shaped.data();
    for (int i = 0; i < n; ++i)
    {
        const float w = peak.process (highPass.process (data[i])) * driveGain;
        v[i] = w >= 0.0f ? w : w / 0.88f;
    }
    fastmath::tanh (v, v, n);
    for (int i = 0; i < n; ++i)
    {
        const float x = data[i];
        const float s = v[i] >= 0.0f ? v[i] : 0.88f * v[i];
        const float y = lowPass.process (s * normaliser) * levelGain;
        data[i] = x + (y - x) * blend[i];
    }
    filters.highPass = highPass;
    filters.peak = peak;
    filters.lowPass = lowPass;
}

float BoostTight::tight (int channel, float x) noexcept { return tights[channel == 0 ? 0 : 1].process (x); }

void BoostTight::clearBoost() noexcept
{
    for (auto& filters : boosts)
    {
        filters.highPass.reset();
        filters.peak.reset();
        filters.lowPass.reset();
    }
}

void BoostTight::clearTight() noexcept
{
    for (auto& filter : tights)
        filter.reset();
}
} // namespace cindral::dsp
