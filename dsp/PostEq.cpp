/*
 * Equalises two channels in place with a cascade of second-order sections whose settings glide
 * towards their targets. process splits a block into chunks; for each it moves the smoothed
 * values, redesigns the coefficients if those changed, chains the sections that alter the signal
 * and blends the result with the dry input by the on amount. The channels share coefficients but
 * keep separate filter states. prepare has to come first, because the glide amounts depend on the
 * sample rate.
 */
#include "dsp/PostEq.h"

#include "dsp/StageLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace cindral::dsp
{
namespace
{
    constexpr double butterworthQ = 0.7071;

    // Settled values snap to their targets so that the design cache below can hold.
    float glideGeometric (float value, float target, float amount) noexcept
    {
        // A ratio needs two positive values, so anything else jumps. The tolerance is relative: a
        // 1000 Hz target is met within 0.001 Hz.
        if (value <= 0.0f || target <= 0.0f || std::abs (target - value) <= 1.0e-6f * target)
            return target;
        // Moves by a fraction of the ratio, so steps are even in octaves: 100 towards 400 with
        // amount 0.5 gives 200.
        return value * std::pow (target / value, amount);
    }

    float glideLinear (float value, float target, float amount) noexcept
    {
        const float next = value + (target - value) * amount;
        return std::abs (target - next) <= 1.0e-6f ? target : next;
    }

    double clampedQ (float q) noexcept { return std::clamp (static_cast<double> (q), 0.2, 10.0); }

    // Compares bytes, so 0.0 and -0.0 count as different; that costs only a needless redesign.
    bool sameValues (const PostEqValues& a, const PostEqValues& b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (PostEqValues)) == 0;
    }

    using Lanes = lanes::BiquadLanes<2>;
    using Cascade = std::array<Lanes, PostEq::numSections>;

    // The first `count` sections of the cascade as one skewed chain.
    template <typename Input, typename Output, size_t... k>
    void runFirst (int n, Input& input, Output& output, Cascade& s, std::index_sequence<k...>) noexcept
    {
        lanes::chain<2> (n, input, output, s[k]...);
    }

    // The same with count given at run time (at most the cascade's size).
    template <int most, typename Input, typename Output>
    void runCascade (int count, int n, Input& input, Output& output, Cascade& s) noexcept
    {
        // Turns the run-time count into a compile-time chain length: with most at 6 and count at 4
        // it recurses twice, then runs s[0] to s[3]. A count of 0 copies input to output.
        if constexpr (most == 0)
        {
            for (int i = 0; i < n; ++i)
                output (i, input (i));
        }
        else if (count < most)
            runCascade<most - 1> (count, n, input, output, s);
        else
            runFirst (n, input, output, s, std::make_index_sequence<static_cast<size_t> (most)>{});
    }
} // namespace

// The order fixes each section's index: process relies on the second peak being last, at index 5.
// The low-pass is held to 0.45 of the rate, so at 44100 Hz a setting of 20000 becomes 19845.
PostEq::Design PostEq::design (const PostEqValues& v, double rate) noexcept
{
    return { design::highPass (rate, v.hpf, butterworthQ),
             design::lowShelf (rate, v.lowFreq, butterworthQ, v.lowGain),
             design::peaking (rate, v.midFreq, clampedQ (v.midQ), v.midGain),
             design::highShelf (rate, v.highFreq, butterworthQ, v.highGain),
             design::lowPass (rate, std::min (static_cast<double> (v.lpf), 0.45 * rate), butterworthQ),
             design::peaking (rate, v.mid2Freq, clampedQ (v.mid2Q), v.mid2Gain) };
}

void PostEq::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // Share of the remaining distance covered per chunk for a 30 ms time constant: at 48 kHz, 1 -
    // e^(-32/1440), about 0.022. The on/off fade moves four times as far, capped at 1 so that it
    // cannot overshoot.
    const double a = 1.0 - std::exp (-static_cast<double> (chunk) / (sampleRate * 0.03));
    glideAmount = static_cast<float> (a);
    onFactor = static_cast<float> (std::min (4.0 * a, 1.0));
    reset();
}

void PostEq::reset() noexcept
{
    firstBlock = true;
    // The cached design is keyed on the settings alone, so a new sample rate must invalidate it
    // here.
    designValid = false;
    clearPending = false;
    clearStates();
}

void PostEq::clearStates() noexcept
{
    for (auto& channel : sections)
        for (auto& section : channel)
            section.reset();
}

void PostEq::glide (const PostEqValues& t) noexcept
{
    const float a = glideAmount;
    smoothed.hpf = glideGeometric (smoothed.hpf, t.hpf, a);
    smoothed.lowFreq = glideGeometric (smoothed.lowFreq, t.lowFreq, a);
    smoothed.midFreq = glideGeometric (smoothed.midFreq, t.midFreq, a);
    smoothed.midQ = glideGeometric (smoothed.midQ, t.midQ, a);
    smoothed.highFreq = glideGeometric (smoothed.highFreq, t.highFreq, a);
    smoothed.lpf = glideGeometric (smoothed.lpf, t.lpf, a);
    smoothed.mid2Freq = glideGeometric (smoothed.mid2Freq, t.mid2Freq, a);
    smoothed.mid2Q = glideGeometric (smoothed.mid2Q, t.mid2Q, a);
    // Gains are in dB and may be zero or negative, so they cannot glide by ratio.
    smoothed.lowGain = glideLinear (smoothed.lowGain, t.lowGain, a);
    smoothed.midGain = glideLinear (smoothed.midGain, t.midGain, a);
    smoothed.highGain = glideLinear (smoothed.highGain, t.highGain, a);
    smoothed.mid2Gain = glideLinear (smoothed.mid2Gain, t.mid2Gain, a);
}

void PostEq::loadDesign() noexcept
{
    // Settled settings give the same sections again; skip the trigonometry.
    if (designValid && sameValues (smoothed, designed))
        return;

    const auto coefficients = design (smoothed, sampleRate);
    // Only the coefficients are replaced; the filter states carry on through a redesign.
    for (auto& channel : sections)
        for (int s = 0; s < numSections; ++s)
            channel[static_cast<size_t> (s)].c = coefficients[static_cast<size_t> (s)];

    designed = smoothed;
    designValid = true;
}

bool PostEq::passesThrough (size_t k) const noexcept
{
    // At 0 dB a shelf or peak has its numerator equal to its denominator: from
    // a clear state it gives out its input and its state stays clear.
    const auto& c = sections[0][k].c;
    if (!(c.b0 == 1.0f && c.b1 == c.a1 && c.b2 == c.a2))
        return false;
    // A section that has just become flat still holds its tail, so it stays in the chain until the
    // states of both channels are exactly zero.
    for (const auto& channel : sections)
        if (channel[k].s1 != 0.0f || channel[k].s2 != 0.0f)
            return false;
    return true;
}

void PostEq::process (float* left, float* right, int n, const PostEqValues& targets, float onTarget) noexcept
{
    if (n <= 0)
        return;

    if (firstBlock)
    {
        smoothed = targets;
        on = onTarget;
        firstBlock = false;
    }

    if (onTarget <= 0.0f && on <= 0.0f)
    {
        // The states go stale while the EQ is bypassed. They are cleared once, when processing
        // resumes, so that old audio does not ring into the new.
        clearPending = true;
        return;
    }

    if (clearPending)
    {
        clearStates();
        clearPending = false;
    }

    for (int start = 0; start < n; start += chunk)
    {
        const int length = std::min (chunk, n - start);

        glide (targets);

        // The glide closes in ever more slowly; snapping the last 0.002 dB to zero lets the second
        // peak drop out sooner.
        if (targets.mid2Gain == 0.0f && std::abs (smoothed.mid2Gain) < 0.002f)
            smoothed.mid2Gain = 0.0f;
        const bool mid2Now = !(smoothed.mid2Gain == 0.0f && targets.mid2Gain == 0.0f);
        // While inactive this section is left out and its states stand still, so it restarts from
        // clear ones.
        if (mid2Now && !mid2Active)
            for (auto& channel : sections)
                channel[5].reset();
        mid2Active = mid2Now;

        loadDesign();

        const float end = on + (onTarget - on) * onFactor;
        const float onStep = (end - on) / static_cast<float> (length);

        // Both channels in one pass, the sections that do something as one
        // skewed chain: each channel gets the bits it would get alone.
        Cascade s;
        // Maps chain positions back to section indices for the store below: with only the mid peak
        // flat and the second peak inactive, it holds 0, 1, 3, 4.
        size_t used[numSections];
        int count = 0;
        const auto slot = [this] (size_t k)
        {
            return [this, k] (int c) -> Biquad& { return sections[static_cast<size_t> (c)][k]; };
        };
        for (size_t k = 0; k < (mid2Active ? numSections : numSections - 1); ++k)
            if (!passesThrough (k))
            {
                used[count] = k;
                s[static_cast<size_t> (count++)] = Lanes::load (slot (k));
            }
        float* const data[2] = { left + start, right + start };
        const auto input = [&data] (int i) { return lanes::read<2> (data, i); };
        const auto output = [&data, length, end, onStep, this] (int i, lanes::Pair y)
        {
            const auto x = lanes::read<2> (data, i);
            // Ramps within the chunk to avoid steps; the last sample takes end itself, so rounding
            // cannot leave a gap before the next chunk.
            const float amount = (i == length - 1) ? end : on + onStep * static_cast<float> (i + 1);
            lanes::write<2> (data, i, x + (y - x) * amount);
        };
        runCascade<numSections> (count, length, input, output, s);
        for (int j = 0; j < count; ++j)
            s[static_cast<size_t> (j)].store (slot (used[j]));
        for (auto& channel : sections)
            for (auto& section : channel)
                section.flushDenormals();

        // The fade only approaches its target, so it snaps when close. From 1 to 0 at 48 kHz that
        // takes about 100 full chunks, some 67 ms, after which the early return above applies.
        on = std::abs (end - onTarget) < 1.0e-4f ? onTarget : end;
    }
}
} // namespace cindral::dsp
