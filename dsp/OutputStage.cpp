#include "dsp/OutputStage.h"

#include "dsp/Smoothers.h"

#include <algorithm>
#include <cmath>

namespace cindral::dsp
{
void OutputStage::prepare (double sampleRate, int maximumBlock, int maximumDelay)
{
    for (auto& ring : dryRings)
        ring.prepare (maximumDelay, maximumBlock, 0.0f);
    for (auto& channel : dry)
        channel.assign (static_cast<size_t> (maximumBlock), 0.0f);
    gainCoefficient = static_cast<float> (onePoleCoefficient (sampleRate, gainSeconds));
    bypassStep = static_cast<float> (1.0 / (sampleRate * bypassSeconds));
}

void OutputStage::reset (float gain, bool bypassed) noexcept
{
    for (auto& ring : dryRings)
        ring.reset();
    currentGain = gain;
    bypassRamp = bypassed ? 1.0f : 0.0f;
}

void OutputStage::takeDry (const float* left, const float* right, int n, int delayLength) noexcept
{
    dryRings[0].delay (left, dry[0].data(), n, delayLength);
    dryRings[1].delay (right, dry[1].data(), n, delayLength);
}

OutputStage::Outcome OutputStage::process (float* left, float* right, int n, float gainTarget, bool bypassed) noexcept
{
    Outcome outcome;
    float* const out[2] = { left, right };
    const float* const dryIn[2] = { dry[0].data(), dry[1].data() };
    for (int j = 0; j < n; ++j)
    {
        currentGain += (gainTarget - currentGain) * gainCoefficient;
        if (std::abs (gainTarget - currentGain) < 1.0e-6f)
            currentGain = gainTarget;
        bypassRamp = stepSwitchRamp (bypassRamp, bypassed, bypassStep);

        for (size_t c = 0; c < 2; ++c)
        {
            float x = out[c][j] * currentGain;
            if (!std::isfinite (x))
            {
                outcome.muted = true;
                x = 0.0f;
            }
            else
                x = std::clamp (x, -limit, limit);
            const float y = bypassRamp * dryIn[c][j] + (1.0f - bypassRamp) * x;
            if (!std::isfinite (y))
                outcome.muted = true;
            out[c][j] = y;
            if (std::abs (y) > outcome.peaks[c])
                outcome.peaks[c] = std::abs (y);
        }
    }

    if (outcome.muted)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
    }
    return outcome;
}
} // namespace cindral::dsp
