#pragma once

#include "dsp/capture/CaptureNetwork.h"
#include "dsp/capture/RateConverter.h"

#include <vector>

namespace cindral::dsp::capture
{
// Plays a network made for another sample rate at the host's: converts the
// host's samples to the network's rate, runs it, converts back, and delays by
// a fixed latency so that every call gives as many samples as it takes.
class RateBridge
{
public:
    // The delay, in host samples, for a network at captureRate played at hostRate (0 when they are equal).
    static int latencyFor (double hostRate, double captureRate) noexcept;

    static bool needed (double hostRate, double captureRate) noexcept;

    // Builder thread.
    void prepare (double hostRate, double captureRate, int maximumBlock);

    // Audio thread: n <= the maximum block; out may be in.
    void process (CaptureNetwork& network, const float* in, float* out, int n) noexcept;

    // Audio thread.
    void reset() noexcept;

    int latency() const noexcept { return delay; }

private:
    RateConverter up, down;
    std::vector<float> atCaptureRate, backAtHostRate, queue;
    int queueMask = 0;
    long long queueRead = 0, queueWrite = 0;
    int delay = 0;
};
} // namespace cindral::dsp::capture
