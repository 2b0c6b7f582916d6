/*
 * Finishes a block by scaling it with the output gain, clamping it and crossfading it with a
 * delayed copy of its own input. takeDry has to run before process on a block, since process reads
 * the delayed samples left in `dry` and works in place. process has two loops with the same
 * arithmetic: a vectorised one for gain and bypass that have arrived at their settings, and a
 * per-sample one that moves them. A non-finite sample in either channel silences both channels for
 * the whole block.
 */
#include "dsp/OutputStage.h"

#include "dsp/Smoothers.h"
#include "dsp/StageLanes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace cindral::dsp
{
void OutputStage::prepare (double sampleRate, int maximumBlock, int maximumDelay)
{
    for (auto& ring : dryRings)
        ring.prepare (maximumDelay, maximumBlock, 0.0f);
    for (auto& channel : dry)
        channel.assign (static_cast<size_t> (maximumBlock), 0.0f);
    gainCoefficient = static_cast<float> (onePoleCoefficient (sampleRate, gainSeconds));
    // A fixed amount per sample, unlike the gain's one-pole share of the remaining distance: at 48
    // kHz it is 1 / (48000 * 0.02), about 0.00104, so 960 steps make a full crossfade.
    bypassStep = static_cast<float> (1.0 / (sampleRate * bypassSeconds));
}

void OutputStage::reset (float gain, bool bypassed) noexcept
{
    for (auto& ring : dryRings)
        ring.reset();
    currentGain = gain;
    bypassRamp = bypassed ? 1.0f : 0.0f;
}

// `dry` holds maximumBlock samples, so n must not exceed what prepare was given.
void OutputStage::takeDry (const float* left, const float* right, int n, int delayLength) noexcept
{
    dryRings[0].delay (left, dry[0].data(), n, delayLength);
    dryRings[1].delay (right, dry[1].data(), n, delayLength);
}

namespace
{
    // One sample (or four side by side) of a settled output stage: the ramping
    // loop's arithmetic with its gain and bypass amounts held.
    template <typename T, typename Flags>
    inline T settledSample (T processed, T dry, float gain, float bypass, T& peak, Flags& bad) noexcept
    {
        using lanes::magnitude, lanes::select;
        const T x = processed * gain;
        // A comparison with NaN is false, so this one test catches NaN as well as both infinities.
        const auto finite = magnitude (x) <= FLT_MAX;
        const T limited = select (finite,
                                  select (x < -OutputStage::limit, T{} - OutputStage::limit,
                                          select (x > OutputStage::limit, T{} + OutputStage::limit, x)),
                                  T{});
        // For example, 3 at gain 2 is 6 and is clamped to 4; with bypass 0.25 and a dry sample of
        // 1 the result is 0.25 * 1 + 0.75 * 4 = 3.25.
        const T y = bypass * dry + (1.0f - bypass) * limited;
        const T level = magnitude (y);
        // A bad processed sample counts even at full bypass, where the zero put in its place has
        // no weight. The second test catches a bad dry sample.
        bad = bad | !finite | !(level <= FLT_MAX);
        peak = select (level > peak, level, peak);
        return y;
    }
} // namespace

// Reports bad samples but leaves the silencing to process, which has to clear both channels.
bool OutputStage::processSettled (float* const* out, int n, float gain, float bypass, Outcome& outcome) const noexcept
{
    using Quad = lanes::Pair;
    bool muted = false;
    for (size_t c = 0; c < 2; ++c)
    {
        float* data = out[c];
        const float* dryIn = dry[c].data();
        Quad peaks{}, dryQuad, processedQuad;
        lanes::PairMask bad{};
        int j = 0;
        // With n = 10 this loop covers samples 0 to 7, and the scalar loop below takes 8 and 9,
        // carrying on with the same peak and flag.
        for (; j + 4 <= n; j += 4)
        {
            std::memcpy (&processedQuad, data + j, sizeof (Quad));
            std::memcpy (&dryQuad, dryIn + j, sizeof (Quad));
            const Quad y = settledSample (processedQuad, dryQuad, gain, bypass, peaks, bad);
            std::memcpy (data + j, &y, sizeof (Quad));
        }
        float peak = std::max (std::max (peaks[0], peaks[1]), std::max (peaks[2], peaks[3]));
        bool badSample = (bad[0] | bad[1] | bad[2] | bad[3]) != 0;
        for (; j < n; ++j)
            data[j] = settledSample (data[j], dryIn[j], gain, bypass, peak, badSample);
        outcome.peaks[c] = peak;
        muted = muted || badSample;
    }
    return muted;
}

OutputStage::Outcome OutputStage::process (float* left, float* right, int n, float gainTarget, bool bypassed) noexcept
{
    Outcome outcome;
    float* const out[2] = { left, right };

    // Held gain and bypass (the usual case) take the loop without per-sample steps.
    const float bypassEnd = bypassed ? 1.0f : 0.0f;
    // Exact comparison is workable because the ramping loop sets the gain equal to its target once
    // it is close.
    if (currentGain == gainTarget && bypassRamp == bypassEnd)
    {
        outcome.muted = processSettled (out, n, currentGain, bypassRamp, outcome);
        if (outcome.muted)
        {
            std::fill (left, left + n, 0.0f);
            std::fill (right, right + n, 0.0f);
        }
        return outcome;
    }

    const float* const dryIn[2] = { dry[0].data(), dry[1].data() };
    for (int j = 0; j < n; ++j)
    {
        currentGain += (gainTarget - currentGain) * gainCoefficient;
        // The one-pole step keeps closing in by a fraction, so without this snap the held loop
        // might not be reached for a long time.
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

    // Silencing waits until here so that the gain and bypass ramps still advance over the whole
    // block.
    if (outcome.muted)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
    }
    return outcome;
}
} // namespace cindral::dsp
