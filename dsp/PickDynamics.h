#pragma once

#include "dsp/DelayRing.h"

namespace cindral::dsp
{
// Pick dynamics: a level detector on the gated input drives a gain that the
// engine applies after the oversampled section, one engine latency later, so
// that the gain lines up with the samples it was measured on. Harder picking
// opens the gain up (to +6 dB), soft playing pulls it down (to -30 dB).
class PickDynamics
{
public:
    static constexpr double releaseSeconds = 0.06;    // the detector falls this slowly
    static constexpr double smoothingSeconds = 0.001; // the gain follows the detector this fast

    // Preparation thread: for gains applied `latency` samples after they are measured.
    void prepare (double sampleRate, int latency);

    // Audio thread: detector and stored gains back to rest; amount is the setting (0 off, 1 full).
    void reset (float amount) noexcept;

    // Audio thread: measures a chunk of the gated input and stores its gains.
    // Runs while the amount is above 0 and on until every stored gain has been applied.
    void measure (const float* const* input, int channels, int n, float amount) noexcept;

    // Audio thread, once per chunk after measure: applies the gains stored one
    // latency ago to the section's output (when measure ran) and moves on by n.
    void apply (float* const* output, int channels, int n) noexcept;

private:
    DelayRing gains;
    int delayLength = 0;
    float release = 0.0f, smoothing = 0.0f;
    float envelope = 0.0f, gain = 1.0f;
    bool active = false; // still has gains to apply after the amount went to 0
    bool runsThisChunk = false;
    int drain = 0;
};
} // namespace cindral::dsp
