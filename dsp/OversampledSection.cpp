#include "dsp/OversampledSection.h"

#include "dsp/SimdDispatch.h"

#include <algorithm>
#include <cmath>

namespace cindral::dsp
{
void OversampledSection::prepare (int factorExponent, double hostRate)
{
    factor = 1 << factorExponent;
    sectionRate = hostRate * factor;
    if (factorExponent > 0)
    {
        oversampler.prepare (factorExponent, maxChunk);
        latency = static_cast<int> (std::lround (oversampler.latencyInSamples()));
    }
    else
        latency = 0;

    // The shapers' instruction set is detected here, not on the audio thread.
    simd::active();
    drive.prepare (sectionRate);
    boostTight.prepare (sectionRate);
    amp.prepare (sectionRate);
    setTotalLatency (latency);
}

void OversampledSection::setTotalLatency (int engineLatency)
{
    alignDelay = std::max (0, engineLatency - latency);
    for (auto& ring : alignRings)
        ring.prepare (alignDelay, maxChunk, 0.0f);
}

void OversampledSection::reset() noexcept
{
    if (factor > 1)
        oversampler.reset();
    drive.reset();
    boostTight.reset();
    amp.reset();
    for (auto& ring : alignRings)
        ring.reset();
}

void OversampledSection::process (const float* const* input, float* const* output, int channels, int n,
                                  const Settings& settings, const Blends& blends) noexcept
{
    const int oversampledLength = n * factor;
    if (blends.drive.running())
        drive.update (settings.drive, oversampledLength);
    if (blends.boost.running() || blends.tight.running())
        boostTight.update (settings.boostDrive, settings.boostLevel, settings.tightFreq);
    if (blends.amp.running())
        amp.update (settings.amp, oversampledLength);

    if (factor > 1)
    {
        runChain (oversampler.processUp (input, channels, n), channels, oversampledLength, blends);
        oversampler.processDown (output, channels, n);
    }
    else
    {
        for (int c = 0; c < channels; ++c)
            std::copy (input[c], input[c] + n, output[c]);
        runChain (output, channels, n, blends);
    }

    align (output, channels, n);
}

void OversampledSection::runChain (float* const* data, int channels, int n, const Blends& blends) noexcept
{
    const bool driveOn = blends.drive.running(), boostOn = blends.boost.running();
    const bool tightOn = blends.tight.running(), ampOn = blends.amp.running();
    if (!(driveOn || boostOn || tightOn || ampOn))
        return;

    // Each stage keeps its own state and sees only its input, so the chain
    // runs stage by stage over the block rather than sample by sample. A
    // stage's blend is written again only when its ramp differs from the
    // last chunk's (a held stage sits at 1 chunk after chunk).
    const auto blendOf = [n] (const Ramp& ramp, StageBlend& b)
    {
        if (ramp.start != b.start || ramp.end != b.end || n != b.length)
        {
            const float invN = 1.0f / static_cast<float> (n);
            const float delta = ramp.end - ramp.start;
            for (int i = 0; i < n; ++i)
                b.values[static_cast<size_t> (i)] = ramp.start + delta * (static_cast<float> (i + 1) * invN);
            b.start = ramp.start;
            b.end = ramp.end;
            b.length = n;
        }
        return b.values.data();
    };

    if (driveOn)
        drive.processBlock (data, channels, n, blendOf (blends.drive, stageBlends[0]));
    if (boostOn)
        boostTight.processBoost (data, channels, n, blendOf (blends.boost, stageBlends[1]));
    if (tightOn)
        boostTight.processTight (data, channels, n, blendOf (blends.tight, stageBlends[2]));
    if (ampOn)
        amp.processBlock (data, channels, n, blendOf (blends.amp, stageBlends[3]));
}

void OversampledSection::align (float* const* data, int channels, int n) noexcept
{
    if (alignDelay == 0)
        return;
    // Both rings move on together, so a channel that sat out a mono block is
    // read back from the same place as the other.
    for (int c = 0; c < 2; ++c)
    {
        auto& ring = alignRings[static_cast<size_t> (c)];
        if (c < channels)
            ring.delay (data[c], data[c], n, alignDelay);
        else
            ring.advance (n);
    }
}
} // namespace cindral::dsp
