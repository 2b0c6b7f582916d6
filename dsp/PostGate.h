#pragma once

#include "dsp/DelayRing.h"

namespace cindral::dsp
{
// The noise gate after the amp: the input gate's gains, replayed one engine
// latency later onto the section's output so that they meet the samples they
// were computed for. Switching it fades it in or out over stageSwitchSeconds.
class PostGate
{
public:
    // Preparation thread: for gains replayed `latency` samples after the input gate made them.
    void prepare (double sampleRate, int latency);

    // Audio thread: stored gains back to unity; the switch ramp snaps to on or off.
    void reset (bool on) noexcept;

    // Audio thread, once per chunk: the input gate's gain for each of its n samples.
    void record (const float* gateGains, int n) noexcept;

    // Audio thread, once per chunk after record: applies the gains recorded one
    // latency ago while on or fading, and moves on by n.
    void apply (float* const* output, int channels, int n, bool on) noexcept;

private:
    DelayRing gains;
    int delayLength = 0;
    float ramp = 0.0f, rampStep = 0.0f;
};
} // namespace cindral::dsp
