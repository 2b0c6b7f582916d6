/*
 * Carries host audio through a network that runs at another rate and hands back as many samples as
 * came in. Each call converts up, runs the network in place, converts down and appends the result
 * to a ring queue, from which the output is read. The converters give a varying number of samples
 * per call, and the silence queued at reset absorbs that variation. prepare must run before
 * process, since it sizes the buffers.
 */
#include "dsp/capture/RateBridge.h"

#include <cmath>

namespace cindral::dsp::capture
{
bool RateBridge::needed (double hostRate, double captureRate) noexcept
{
    // The tolerance is relative: at 48000 Hz, rates less than 0.048 Hz apart count as equal.
    return std::abs (hostRate - captureRate) > 1.0e-6 * captureRate;
}

int RateBridge::latencyFor (double hostRate, double captureRate) noexcept
{
    if (!needed (hostRate, captureRate))
        return 0;
    // A host sample leaves once the samples both conversions wait for have arrived.
    constexpr double wait = RateConverter::halfTaps;
    // For a 96000 Hz host and a 48000 Hz network this gives 16 + 32 + 3 = 51 host samples.
    return static_cast<int> (std::ceil (wait + wait * hostRate / captureRate)) + 3;
}

void RateBridge::prepare (double hostRate, double captureRate, int maximumBlock)
{
    delay = latencyFor (hostRate, captureRate);
    up.prepare (hostRate, captureRate, maximumBlock);
    const int captureBlock = up.maximumOutputFor (maximumBlock);
    down.prepare (captureRate, hostRate, captureBlock);
    atCaptureRate.assign (static_cast<size_t> (captureBlock), 0.0f);
    backAtHostRate.assign (static_cast<size_t> (down.maximumOutputFor (captureBlock)), 0.0f);
    int size = 1;
    // A power of two lets queueMask wrap the ever-growing indices.
    while (size < delay + 2 * maximumBlock + 16)
        size *= 2;
    queue.assign (static_cast<size_t> (size), 0.0f);
    queueMask = size - 1;
    reset();
}

void RateBridge::reset() noexcept
{
    up.reset();
    down.reset();
    std::fill (queue.begin(), queue.end(), 0.0f);
    queueRead = 0;
    queueWrite = delay; // the delay, as silence already queued
}

void RateBridge::process (CaptureNetwork& network, const float* in, float* out, int n) noexcept
{
    const int captured = up.process (in, n, atCaptureRate.data(), static_cast<int> (atCaptureRate.size()));
    network.process (atCaptureRate.data(), atCaptureRate.data(), captured);
    const int back =
        down.process (atCaptureRate.data(), captured, backAtHostRate.data(), static_cast<int> (backAtHostRate.size()));
    for (int i = 0; i < back; ++i)
        queue[static_cast<size_t> ((queueWrite + i) & queueMask)] = backAtHostRate[static_cast<size_t> (i)];
    queueWrite += back;
    for (int i = 0; i < n; ++i)
        out[i] = queueWrite - queueRead > i ? queue[static_cast<size_t> ((queueRead + i) & queueMask)] : 0.0f;
    // Moves on by n even where silence stood in, which keeps the delay fixed.
    queueRead += n;
}
} // namespace cindral::dsp::capture
