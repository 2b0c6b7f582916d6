#include "dsp/BoostTight.h"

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
