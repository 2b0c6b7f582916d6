/*
 * Multiplies delayed gate gains into the output, blended with unity by a switch ramp.
 */
#include "dsp/PostGate.h"

#include "dsp/EngineTiming.h"
#include "dsp/Smoothers.h"

namespace cindral::dsp
{
void PostGate::prepare (double sampleRate, int latency)
{
    delayLength = latency;
    gains.prepare (latency, chunkLength, 1.0f);
    rampStep = static_cast<float> (1.0 / (sampleRate * stageSwitchSeconds));
}

void PostGate::reset (bool on) noexcept
{
    gains.reset();
    ramp = on ? 1.0f : 0.0f;
}

void PostGate::record (const float* gateGains, int n) noexcept { gains.write (gateGains, n); }

void PostGate::apply (float* const* output, int channels, int n, bool on) noexcept
{
    if (on || ramp > 0.0f)
        for (int k = 0; k < n; ++k)
        {
            ramp = stepSwitchRamp (ramp, on, rampStep);
            const float g = gains.read (k, delayLength);
            // With ramp at 0.5, a gain of 0.2 acts as 0.6.
            const float factor = (g - 1.0f) * ramp + 1.0f;
            for (int c = 0; c < channels; ++c)
                output[c][k] *= factor;
        }
    // Advances even while the gate is off, keeping the ring in step with record so that switching
    // on finds current gains.
    gains.advance (n);
}
} // namespace cindral::dsp
