/*
 * Raises one or two channels to 2x or 4x the host rate and brings them back with a whole-sample
 * delay. prepare designs the filters and sizes the buffers. processUp then runs a chunk through
 * the stages in order, the caller edits the last stage's buffer in place, and processDown reads it
 * back through the stages in reverse. Each filter keeps its past samples at the front of a flat
 * line and appends the chunk behind them. Both directions share the stage buffers, so each
 * processDown must follow its own processUp.
 */
#include "dsp/HalfBandOversampler.h"

#include "dsp/HalfBandSum.h"
#include "dsp/SimdDispatch.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cindral::dsp
{
void HalfBandOversampler::HalfBand::design (float transitionWidth, float stopBandDb)
{
    const auto coefficients =
        juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopBandDb);
    const float* fir = coefficients->getRawCoefficients();
    const auto length = static_cast<int> (coefficients->getFilterOrder()) + 1;
    // Half-band designs are odd-length and symmetric, with every other tap zero
    // except the centre one; the library relies on that layout too.
    jassert (length % 2 == 1);
    // For a length of 11, half is 5: the taps at 0, 2 and 4 are stored, centreOffset is 3, history
    // is 5 and order is 10.
    const int half = length / 2;

#if defined(__x86_64__) || defined(__i386__)
    if (simd::active() == simd::Level::avx2)
        sumFunction = halfband::avx2Sum();
    else
#endif
        sumFunction = halfband::Sum<float __attribute__ ((vector_size (16)))>::run;

    taps.clear();
    for (int k = 0; k < half; k += 2)
        taps.push_back (fir[k]);
    centre = fir[half];
    centreOffset = (half + 1) / 2;
    history = (length - 1) / 2;
    order = length - 1;
}

// Tap t pairs the delay-line samples t and history - t (the filter is symmetric).
void HalfBandOversampler::HalfBand::sum (const float* line, float* out, int n) const noexcept
{
    sumFunction (taps.data(), static_cast<int> (taps.size()), history, line, out, n);
}

void HalfBandOversampler::Stage::processUp (const float* in, float* out, int channel, int n) noexcept
{
    float* line = upLine[channel].data();
    const int keep = up.history;
    // Upsampling puts a zero between samples, which halves the level; the doubling restores it.
    // The zeros are not stored, as the taps that would meet them are left out.
    for (int i = 0; i < n; ++i)
        line[keep + i] = 2.0f * in[i];

    float* sums = upSums.data();
    up.sum (line, sums, n);
    // Even outputs meet only the stored taps, odd ones only the centre tap. For length 11, output
    // 2i + 1 reaches back 5 places to input i - 2. Input i sits at line[i + 5], so that one is
    // line[i + 3].
    for (int i = 0; i < n; ++i)
    {
        out[2 * i] = sums[i];
        out[2 * i + 1] = line[i + up.centreOffset] * up.centre;
    }

    // With a chunk shorter than the history the ranges overlap; a forward copy handles that
    // because the destination lies before the source.
    std::copy (line + n, line + n + keep, line);
}

void HalfBandOversampler::Stage::processDown (const float* in, float* out, int channel, int n) noexcept
{
    float* even = downEven[channel].data();
    float* odd = downOdd[channel].data();
    const int keepEven = down.history;
    const int keepOdd = downOddDelay;
    for (int i = 0; i < n; ++i)
    {
        even[keepEven + i] = in[2 * i];
        odd[keepOdd + i] = in[2 * i + 1];
    }

    down.sum (even, out, n);
    // New odd samples start at keepOdd, so odd[i] is downOddDelay pairs old. For length 11 the
    // centre tap reaches from input 2i back to 2i - 5 = 2(i - 3) + 1, a delay of 3.
    for (int i = 0; i < n; ++i)
        out[i] += odd[i] * down.centre;

    std::copy (even + n, even + n + keepEven, even);
    std::copy (odd + n, odd + n + keepOdd, odd);
}

void HalfBandOversampler::Stage::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        std::fill (upLine[c].begin(), upLine[c].end(), 0.0f);
        std::fill (downEven[c].begin(), downEven[c].end(), 0.0f);
        std::fill (downOdd[c].begin(), downOdd[c].end(), 0.0f);
        std::fill (buffer[c].begin(), buffer[c].end(), 0.0f);
    }
}

void HalfBandOversampler::FractionalDelay::setDelay (float samples) noexcept
{
    // Same steps and float arithmetic as the library's Thiran delay line.
    delay = samples;
    // A delay of 0 would give alpha = 1, whose feedback does not die away, so process leaves the
    // samples untouched instead.
    active = samples > 0.0f;
    auto whole = static_cast<int> (std::floor (samples));
    float fraction = samples - static_cast<float> (whole);
    // Only one past sample is stored, so the whole part must end at 0. A delay of 1.5 splits into
    // 1 and 0.5, becomes 0 and 1.5, and gives alpha = -0.5 / 2.5 = -0.2.
    if (fraction < 0.618f && whole >= 1)
    {
        ++fraction;
        --whole;
    }
    jassert (whole == 0);
    alpha = (1.0f - fraction) / (1.0f + fraction);
    reset();
}

void HalfBandOversampler::FractionalDelay::process (float* const* data, int channels, int n) noexcept
{
    if (!active)
        return;
    // Both channels in one loop: each is a chain of dependent steps, and
    // side by side the two overlap.
    float input[2] = { previousInput[0], previousInput[1] };
    float output[2] = { previousOutput[0], previousOutput[1] };
    const auto step = [this, &input, &output] (int c, float& sample)
    {
        const float x = sample;
        output[c] = input[c] + alpha * (x - output[c]);
        input[c] = x;
        sample = output[c];
    };
    if (channels == 2)
        for (int i = 0; i < n; ++i)
        {
            step (0, data[0][i]);
            step (1, data[1][i]);
        }
    else
        for (int i = 0; i < n; ++i)
            step (0, data[0][i]);
    for (int c = 0; c < channels; ++c)
    {
        previousInput[c] = input[c];
        previousOutput[c] = output[c];
    }
}

void HalfBandOversampler::FractionalDelay::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
        previousInput[c] = previousOutput[c] = 0.0f;
}

void HalfBandOversampler::prepare (int numStages, int maxInput)
{
    jassert (numStages >= 1 && numStages <= 2);
    stages.clear();
    // Where the assertion is compiled out, the clamp still guarantees the one stage that front()
    // and back() need.
    stages.resize (static_cast<size_t> (std::clamp (numStages, 1, 2)));

    latency = 0.0f;
    int rateFactor = 1;
    for (size_t s = 0; s < stages.size(); ++s)
    {
        auto& stage = stages[s];
        // The library's maximum-quality settings for its FIR stages.
        const auto n = static_cast<float> (s);
        const float widthScale = s == 0 ? 0.5f : 1.0f;
        stage.up.design (0.10f * widthScale, -90.0f + 10.0f * n);
        stage.down.design (0.12f * widthScale, -75.0f + 10.0f * n);
        stage.downOddDelay = (stage.down.order / 2) / 2 + 1;
        stage.maxIn = maxInput << s;

        for (int c = 0; c < 2; ++c)
        {
            stage.upLine[c].assign (static_cast<size_t> (stage.up.history + stage.maxIn), 0.0f);
            stage.downEven[c].assign (static_cast<size_t> (stage.down.history + stage.maxIn), 0.0f);
            stage.downOdd[c].assign (static_cast<size_t> (stage.downOddDelay + stage.maxIn), 0.0f);
            stage.buffer[c].assign (static_cast<size_t> (2 * stage.maxIn), 0.0f);
        }
        stage.upSums.assign (static_cast<size_t> (stage.maxIn), 0.0f);

        rateFactor *= 2;
        // A symmetric filter delays by half its order at the stage's higher rate; the division
        // turns that into host samples. Orders of 10 and 10 at 2x give 20 * 0.5 / 2 = 5.
        latency += static_cast<float> (stage.up.order + stage.down.order) * 0.5f / static_cast<float> (rateFactor);
    }

    // A latency of 40 gives 1, turned into 0; 40.25 gives 0.75 and a total of 41; 40.5 gives 0.5,
    // raised to 1.5, and a total of 42.
    float missing = 1.0f - (latency - std::floor (latency));
    if (missing == 1.0f)
        missing = 0.0f;
    else if (missing < 0.618f)
        missing += 1.0f;
    fractionalDelay.setDelay (missing);
    latency += missing;
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& stage : stages)
        stage.reset();
    fractionalDelay.reset();
}

float* const* HalfBandOversampler::processUp (const float* const* input, int channels, int n) noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        const float* in = input[c];
        int length = n;
        for (auto& stage : stages)
        {
            float* out = stage.buffer[c].data();
            stage.processUp (in, out, c, length);
            in = out;
            length *= 2;
        }
        channelPointers[c] = stages.back().buffer[c].data();
    }
    return channelPointers;
}

void HalfBandOversampler::processDown (float* const* output, int channels, int n) noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        // Stage s writes n << s samples into the buffer of the stage before it, over upsampled
        // data that has already been used.
        for (size_t s = stages.size() - 1; s > 0; --s)
            stages[s].processDown (stages[s].buffer[c].data(), stages[s - 1].buffer[c].data(), c, n << s);
        stages.front().processDown (stages.front().buffer[c].data(), output[c], c, n);
    }
    fractionalDelay.process (output, channels, n);
}
} // namespace cindral::dsp
