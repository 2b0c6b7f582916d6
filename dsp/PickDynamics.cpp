/*
 * Follows the peak level of the input and turns it into one gain per sample, which is multiplied
 * into audio arriving a latency later. The two halves meet only in the ring: measure writes at the
 * present position, apply reads behind it and then advances, so every chunk needs measure first,
 * then apply, with the same n.
 */
#include "dsp/PickDynamics.h"

#include "dsp/EngineTiming.h"
#include "dsp/Smoothers.h"

#include <algorithm>
#include <cmath>

namespace cindral::dsp
{
void PickDynamics::prepare (double sampleRate, int latency)
{
    delayLength = latency;
    gains.prepare (latency, chunkLength, 1.0f);
    release = static_cast<float> (onePoleCoefficient (sampleRate, releaseSeconds));
    smoothing = static_cast<float> (onePoleCoefficient (sampleRate, smoothingSeconds));
}

void PickDynamics::reset (float amount) noexcept
{
    gains.reset();
    envelope = 0.0f;
    gain = 1.0f;
    active = amount > 0.0f;
    runsThisChunk = false;
    drain = 0;
}

void PickDynamics::measure (const float* const* input, int channels, int n, float setting) noexcept
{
    runsThisChunk = setting > 0.0f || active;
    if (!runsThisChunk)
        return;

    const float amount = std::clamp (setting, 0.0f, 1.0f);
    const bool off = setting <= 0.0f;
    bool moved = false;
    for (int k = 0; k < n; ++k)
    {
        float level = std::abs (input[0][k]);
        if (channels == 2)
            level = std::max (level, std::abs (input[1][k]));
        // Rises at once to a louder sample but falls gradually, so the gain does not follow single
        // cycles.
        envelope = level > envelope ? level : envelope + (level - envelope) * release;
        const float envDb = envelope > 0.0f ? std::max (20.0f * std::log10 (envelope), -120.0f) : -120.0f;
        // At amount 1, -12 dB gives unity, 0 dB gives +6 and -72 dB or less gives -30; amount 0
        // always targets unity.
        const float gainDb = std::clamp ((envDb + 12.0f) * amount * 0.5f, -30.0f, 6.0f);
        gain += (std::pow (10.0f, gainDb / 20.0f) - gain) * smoothing;
        // Smoothing only creeps towards 1; without this snap, moved could stay true and drain
        // would keep refilling.
        if (off && std::abs (gain - 1.0f) < 1.0e-5f)
            gain = 1.0f;
        gains.write (k, gain);
        moved = moved || gain != 1.0f;
    }
    if (std::abs (envelope) < 1.0e-25f)
        envelope = 0.0f;

    // The ring still holds gains that are applied one latency later; keep
    // running until it holds nothing but unity so that none is lost and none
    // is read stale when the detector starts again.
    if (!off || moved)
        drain = gains.size();
    else
        drain = std::max (0, drain - n);
    active = !off || moved || drain > 0;
}

void PickDynamics::apply (float* const* output, int channels, int n) noexcept
{
    if (runsThisChunk)
        for (int k = 0; k < n; ++k)
        {
            const float g = gains.read (k, delayLength);
            for (int c = 0; c < channels; ++c)
                output[c][k] *= g;
        }
    // Also moves on in unmeasured chunks, keeping the ring in step with the samples.
    gains.advance (n);
}
} // namespace cindral::dsp
