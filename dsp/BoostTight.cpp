/*
 * Runs a boost, made of a high pass, a peak, a tanh saturator and a low pass, and a separate tight
 * high pass, each with its own filter state per channel. prepare fixes the boost voicing for the
 * sample rate, and update must follow it before audio runs, since it derives the gains and the
 * tight filter. The per-sample and block paths work on the same filter state, so a given stretch
 * of signal must go through only one of them.
 */
#include "dsp/BoostTight.h"

#include "dsp/FastMath.h"
#include "dsp/StageLanes.h"

#include <algorithm>
#include <cmath>

namespace cindral::dsp
{
void BoostTight::prepare (double rate) noexcept
{
    sampleRate = rate;
    const auto highPass = design::highPass (sampleRate, 170.0, 0.55);
    const auto peak = design::peaking (sampleRate, 850.0, 0.7, 6.0);
    const auto lowPass = design::onePoleLowPass (sampleRate, 6500.0);
    for (auto& filters : boosts)
    {
        filters.highPass.c = highPass;
        filters.peak.c = peak;
        filters.lowPass.c = lowPass;
    }
    // The tight coefficients depend on the sample rate, so the next update has to redesign them
    // even if no setting has moved.
    designValid = false;
    reset();
}

void BoostTight::reset() noexcept
{
    clearBoost();
    clearTight();
}

void BoostTight::update (float boostDrive, float boostLevelDb, float tightFreq) noexcept
{
    // The same settings give the same gains and coefficients: recomputed only when one has moved.
    if (!designValid || boostDrive != designedFor[0] || boostLevelDb != designedFor[1] || tightFreq != designedFor[2])
    {
        const float d = std::clamp (boostDrive, 0.0f, 1.0f);
        driveGain = std::pow (10.0f, 30.0f * d / 20.0f);
        // Holds a positive level of 0.25 at the saturator's input stage at 0.25 after it, whatever
        // the drive. At drive 0 the gain is 1 and this is 0.25 / 0.245 = 1.02; at drive 1 the gain
        // is 31.6, tanh is close to 1 and this is about 0.25.
        normaliser = 0.25f / std::tanh (driveGain * 0.25f);
        levelGain = std::pow (10.0f, boostLevelDb / 20.0f);
        const auto coefficients = design::highPass (sampleRate, std::clamp (double (tightFreq), 40.0, 250.0), 0.7071);
        // Only the coefficients are replaced; the running state stays, so the filter carries on
        // through a change of frequency.
        for (auto& filter : tights)
            filter.c = coefficients;
        // Stores the raw settings, not the clamped ones, because the comparison above is made
        // against raw arguments.
        designedFor = { boostDrive, boostLevelDb, tightFreq };
        designValid = true;
    }

    // Stands outside the test above because filter states decay towards zero during silence even
    // when the settings stay put.
    for (auto& filter : tights)
        filter.flushDenormals();
    for (auto& filters : boosts)
    {
        filters.highPass.flushDenormals();
        filters.peak.flushDenormals();
        filters.lowPass.flushDenormals();
    }
}

float BoostTight::boost (int channel, float x) noexcept
{
    auto& filters = boosts[channel == 0 ? 0 : 1];
    const float w = filters.peak.process (filters.highPass.process (x)) * driveGain;
    // Both halves have slope 1 at zero, so they join smoothly, but the positive one levels off at
    // 1 and the negative one at -0.88. The uneven limits add even harmonics.
    const float s = w >= 0.0f ? std::tanh (w) : 0.88f * std::tanh (w / 0.88f);
    return filters.lowPass.process (s * normaliser) * levelGain;
}

void BoostTight::processBoost (float* const* data, int channels, int n, const float* blend) noexcept
{
    for (int start = 0; start < n; start += maxBlock)
    {
        // The scratch array holds maxBlock samples per channel, so longer runs are split: n = 300
        // gives pieces of 128, 128 and 44. blend advances in step with the data.
        float* const piece[2] = { data[0] + start, channels == 2 ? data[1] + start : nullptr };
        const int length = std::min (maxBlock, n - start);
        channels == 2 ? boostPiece<2> (piece, length, blend + start) : boostPiece<1> (piece, length, blend + start);
    }
}

void BoostTight::processTight (float* const* data, int channels, int n, const float* blend) noexcept
{
    channels == 2 ? tightPass<2> (data, n, blend) : tightPass<1> (data, n, blend);
}

// boost() in two passes around the tanh. It keeps the sign of its argument,
// so the negative half's scaling is chosen after the array call by the sign
// of the result.
template <int N>
void BoostTight::boostPiece (float* const* data, int n, const float* blend) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    // Given one filter member, returns an accessor from channel to that filter, so load and store
    // below address the same section in each channel.
    const auto section = [this] (Biquad BoostFilters::*member)
    {
        return [this, member] (int c) -> Biquad& { return boosts[static_cast<size_t> (c)].*member; };
    };
    // Working copies: the compiler keeps them in registers, since they cannot alias the data.
    auto highPass = BiquadLanes<N>::load (section (&BoostFilters::highPass));
    auto peak = BiquadLanes<N>::load (section (&BoostFilters::peak));
    auto lowPass = BiquadLanes<N>::load (section (&BoostFilters::lowPass));
    float* v = shaped.data();
    for (int i = 0; i < n; ++i)
    {
        const T w = peak.process (highPass.process (read<N> (data, i))) * driveGain;
        // Negative samples are divided by 0.88 here, ahead of the array tanh, and multiplied by
        // 0.88 after it, which together reproduce the lower half of the curve in boost().
        put<N> (v, i, select (w >= T{}, w, w / 0.88f));
    }
    fastmath::tanh (v, v, N * n);
    for (int i = 0; i < n; ++i)
    {
        // The first pass wrote only to the scratch array, so data still holds the unprocessed
        // input needed for the blend.
        const T x = read<N> (data, i);
        const T t = get<N> (v, i);
        const T s = select (t >= T{}, t, 0.88f * t);
        const T y = lowPass.process (s * normaliser) * levelGain;
        write<N> (data, i, x + (y - x) * blend[i]);
    }
    // The lanes worked on copies; without storing them back, the next piece would start from stale
    // filter state and click at the join.
    highPass.store (section (&BoostFilters::highPass));
    peak.store (section (&BoostFilters::peak));
    lowPass.store (section (&BoostFilters::lowPass));
}

template <int N>
void BoostTight::tightPass (float* const* data, int n, const float* blend) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    const auto filter = [this] (int c) -> Biquad& { return tights[static_cast<size_t> (c)]; };
    auto f = BiquadLanes<N>::load (filter);
    for (int i = 0; i < n; ++i)
    {
        const T x = read<N> (data, i);
        // Nothing here needs the scratch array, so a block of any length runs in one pass. The
        // filter advances even where blend is 0, which keeps its state current.
        write<N> (data, i, x + (f.process (x) - x) * blend[i]);
    }
    f.store (filter);
}

float BoostTight::tight (int channel, float x) noexcept { return tights[channel == 0 ? 0 : 1].process (x); }

// Clears the filter memory only; coefficients and gains stay valid, so no new update is needed
// afterwards.
void BoostTight::clearBoost() noexcept
{
    for (auto& filters : boosts)
    {
        filters.highPass.reset();
        filters.peak.reset();
        filters.lowPass.reset();
    }
}

void BoostTight::clearTight() noexcept
{
    for (auto& filter : tights)
        filter.reset();
}
} // namespace cindral::dsp
