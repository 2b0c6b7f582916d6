/*
 * Applies a ramped gain, a high-pass and then the gate to each sample, in that order, with one
 * detector and one gate gain shared by both channels. process brings the coefficients up to date
 * once per chunk, then picks a build of the sample loop for the channel count and for whether the
 * gate has any effect. The detector listens after the high-pass and before the gate. Filter,
 * envelope and gate state carry over between chunks, while the peak and the last gate gain go to
 * the message thread through atomics.
 */
#include "dsp/InputStage.h"

#include <algorithm>
#include <cmath>

namespace cindral::dsp
{
namespace
{
    constexpr float flushThreshold = 1.0e-25f;

    // 20 log10 v, with -200 standing for zero and below.
    float levelDb (float v) noexcept
    {
        if (v <= 0.0f)
            return -200.0f;
        // The floor keeps tiny positive values from ranking below zero itself: 1e-25 would come
        // out at -500.
        return std::max (20.0f * std::log10 (v), -200.0f);
    }
} // namespace

void InputStage::prepare (double rate) noexcept
{
    sampleRate = rate;
    releaseCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * 0.025)));
    // The gate's coefficients depend on the sample rate, so they must be computed again even if
    // the settings stay equal.
    gateValid = false;
    reset();
}

void InputStage::reset() noexcept
{
    // process compares only the cut-off, not the rate, so a new rate reaches the filters through
    // this call.
    const auto coefficients = design::highPass (sampleRate, cutoff, 0.7071);
    for (auto& filter : filters)
    {
        filter.c = coefficients;
        filter.reset();
    }
    designedCutoff = cutoff;
    envelope = 0.0f;
    holdCounter = 0;
    open = false;
    firstChunk = true;
    gateGain = 1.0f;
}

void InputStage::process (float* const* channels, int numChannels, int numSamples, const EngineParams& p) noexcept
{
    // history has maxChunk entries, and the loop writes one for each sample.
    const int n = std::clamp (numSamples, 0, maxChunk);
    const int channelCount = std::clamp (numChannels, 0, 2);

    if (firstChunk)
    {
        lastGain = p.inGain;
        cutoff = p.inHpf;
        firstChunk = false;
    }

    // The loop adds the step before using the gain, so the last sample reaches the new value: from
    // 1 to 2 over four samples it runs 1.25, 1.5, 1.75, 2. An empty chunk divides by 1 instead of
    // 0.
    const float gainStep = (p.inGain - lastGain) / static_cast<float> (std::max (n, 1));
    float gain = lastGain;
    lastGain = p.inGain;

    // Each chunk covers a quarter of the remaining distance: from 70 towards 110 it goes to 80,
    // then 87.5. Once the steps round to nothing, the comparison below stops the redesign.
    cutoff += (p.inHpf - cutoff) * 0.25f;
    // A settled cut-off or gate setting gives the same values again: computed only when one moved.
    if (cutoff != designedCutoff)
    {
        const auto coefficients = design::highPass (sampleRate, cutoff, 0.7071);
        // Only the coefficients change; the filters are not reset, so their state runs on through
        // a sweep.
        for (auto& filter : filters)
            filter.c = coefficients;
        designedCutoff = cutoff;
    }
    const GateSettings settings{ p.gateThresh, p.gateHyst, p.gateRange, p.gateAttack, p.gateHold, p.gateRelease };
    if (!gateValid || !(settings == gateSettings))
    {
        designGate (settings);
        gateSettings = settings;
        gateValid = true;
    }
    // With the gate off and its gain back at 1, the gain stays exactly 1:
    // the loop leaves out its recursion and the multiplications by it.
    const bool gated = p.gateOn || gateGain != 1.0f;
    float blockPeak = 0.0f;
    if (channelCount == 2)
        blockPeak = gated ? runSamples<2, true> (channels, n, gain, gainStep, p.gateOn)
                          : runSamples<2, false> (channels, n, gain, gainStep, false);
    else if (channelCount == 1)
        blockPeak = gated ? runSamples<1, true> (channels, n, gain, gainStep, p.gateOn)
                          : runSamples<1, false> (channels, n, gain, gainStep, false);
    else
        blockPeak = runSamples<0, true> (channels, n, gain, gainStep, p.gateOn);

    for (auto& f : filters)
        f.flushDenormals();
    if (std::fabs (envelope) < flushThreshold)
        envelope = 0.0f;
    publishPeak (blockPeak);
    publishedGain.store (gateGain, std::memory_order_relaxed);
}

template <int numChannels, bool gated>
float InputStage::runSamples (float* const* channels, int n, float gain, float gainStep, bool gateOn) noexcept
{
    const float threshold = gate.threshold, closeThreshold = gate.closeThreshold, closeDb = gate.closeDb;
    const float range = gate.range, attack = gate.attack, release = gate.release;
    const int holdLength = gate.holdLength;

    // The loop keeps its state in locals, each filter in a variable of its
    // own: the samples it writes could alias members (or an array indexed
    // at run time), which would make every step store and reload them.
    Biquad first = filters[0], second = filters[1];
    float env = envelope, gainNow = gateGain;
    int hold = holdCounter;
    bool isOpen = open;
    float blockPeak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        gain += gainStep;

        float level = 0.0f;
        if constexpr (numChannels >= 1)
        {
            float& sample = channels[0][i];
            sample = first.process (gain * sample);
            level = std::max (level, std::fabs (sample));
        }
        if constexpr (numChannels == 2)
        {
            float& sample = channels[1][i];
            sample = second.process (gain * sample);
            level = std::max (level, std::fabs (sample));
        }
        blockPeak = std::max (blockPeak, level);

        // The envelope jumps up to a louder sample at once and falls with a 25 ms time constant.
        if (level > env)
            env = level;
        else
            env += (level - env) * releaseCoefficient;

        if constexpr (gated)
        {
            float target = 1.0f;
            if (gateOn)
            {
                // Each sample at or above the open threshold restarts the hold. Below it the hold
                // runs out first, and only then can an envelope under the close threshold close
                // the gate; between the thresholds the state stays as it is.
                if (env >= threshold)
                {
                    isOpen = true;
                    hold = holdLength;
                }
                else if (hold > 0)
                    --hold;
                else if (env < closeThreshold)
                    isOpen = false;

                if (!isOpen)
                {
                    // With closeDb at -44 and the envelope at -49 dB, depth is 5 and the
                    // attenuation 20 dB, a target of 0.1; a range of 6 would stop it at 6 dB. At
                    // or above the close threshold depth is 0 and the target 1.
                    const float depth = std::max (closeDb - levelDb (env), 0.0f);
                    const float attenuationDb = std::max (-4.0f * depth, -range);
                    target = attenuationDb <= -100.0f ? 0.0f : std::pow (10.0f, attenuationDb / 20.0f);
                }
            }

            // Attack applies while the gain rises and release while it falls.
            gainNow += (target - gainNow) * (target > gainNow ? attack : release);
            if (gainNow < 1.0e-6f && target < 1.0e-6f)
                gainNow = 0.0f;

            if constexpr (numChannels >= 1)
                channels[0][i] *= gainNow;
            if constexpr (numChannels == 2)
                channels[1][i] *= gainNow;
        }
        history[static_cast<size_t> (i)] = gainNow;
    }
    filters[0] = first;
    filters[1] = second;
    envelope = env;
    gateGain = gainNow;
    holdCounter = hold;
    open = isOpen;

    return blockPeak;
}

void InputStage::designGate (const GateSettings& g) noexcept
{
    // A setting of -100 or less gives a threshold of 0, which every envelope reaches, so the gate
    // stays open. At -40 with a hysteresis of 4 the thresholds are 0.01 and 0.00631.
    const double openThreshold = g.thresh <= -100.0f ? 0.0 : std::pow (10.0, double (g.thresh) / 20.0);
    const double closeRatio = g.hyst == 4.0f ? 0.631 : std::pow (10.0, -std::clamp (double (g.hyst), 0.0, 20.0) / 20.0);
    gate.threshold = static_cast<float> (openThreshold);
    gate.closeThreshold = static_cast<float> (openThreshold * closeRatio);
    gate.closeDb = levelDb (gate.closeThreshold);
    gate.range = std::clamp (g.range, 6.0f, 80.0f);
    gate.attack =
        static_cast<float> (1.0 - std::exp (-1.0 / (std::clamp (double (g.attack), 0.1, 20.0) * 0.001 * sampleRate)));
    gate.holdLength = static_cast<int> (std::lround (std::clamp (double (g.hold), 0.0, 500.0) * 0.001 * sampleRate));
    gate.release =
        static_cast<float> (1.0 - std::exp (-1.0 / (std::max (double (g.release), 1.0) * 0.001 * sampleRate)));
}

void InputStage::publishPeak (float level) noexcept
{
    float published = peak.load();
    // A failed exchange reloads the published value. If takePeak has reset it to 0 in between, the
    // level is compared with that 0 and still gets stored.
    while (level > published && !peak.compare_exchange_weak (published, level))
    {
    }
}
} // namespace cindral::dsp
