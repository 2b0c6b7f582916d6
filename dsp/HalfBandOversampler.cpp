#include "dsp/HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cindral::dsp
{
namespace
{
    // Four lanes of the compiler's generic vectors (SSE here, NEON on ARM):
    // lane-wise arithmetic, so every output keeps its own order of operations.
    using Lanes = float __attribute__ ((vector_size (16)));
    constexpr int width = 4;

    inline Lanes load (const float* p) noexcept
    {
        Lanes v;
        std::memcpy (&v, p, sizeof (v));
        return v;
    }

    inline void store (const Lanes& v, float* out, int stride) noexcept
    {
        for (int k = 0; k < width; ++k)
            out[k * stride] = v[k];
    }
} // namespace

void HalfBandOversampler::HalfBand::design (float transitionWidth, float stopBandDb)
{
    const auto coefficients =
        juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopBandDb);
    const float* fir = coefficients->getRawCoefficients();
    const auto length = static_cast<int> (coefficients->getFilterOrder()) + 1;
    // Half-band designs are odd-length and symmetric, with every other tap zero
    // except the centre one; the library relies on that layout too.
    jassert (length % 2 == 1);
    const int half = length / 2;

    taps.clear();
    for (int k = 0; k < half; k += 2)
        taps.push_back (fir[k]);
    centre = fir[half];
    centreOffset = (half + 1) / 2;
    history = (length - 1) / 2;
    order = length - 1;
}

// Tap t pairs the delay-line samples t and history - t (the filter is symmetric).
void HalfBandOversampler::HalfBand::sum (const float* line, float* out, int stride, int n) const noexcept
{
    const auto numTaps = static_cast<int> (taps.size());
    const float* c = taps.data();
    int i = 0;
    for (; i + 4 * width <= n; i += 4 * width)
    {
        Lanes acc0{}, acc1{}, acc2{}, acc3{};
        const float* near = line + i;
        const float* far = line + i + history;
        for (int t = 0; t < numTaps; ++t)
        {
            const Lanes tap = { c[t], c[t], c[t], c[t] };
            acc0 += (load (near + t) + load (far - t)) * tap;
            acc1 += (load (near + t + width) + load (far - t + width)) * tap;
            acc2 += (load (near + t + 2 * width) + load (far - t + 2 * width)) * tap;
            acc3 += (load (near + t + 3 * width) + load (far - t + 3 * width)) * tap;
        }
        store (acc0, out + i * stride, stride);
        store (acc1, out + (i + width) * stride, stride);
        store (acc2, out + (i + 2 * width) * stride, stride);
        store (acc3, out + (i + 3 * width) * stride, stride);
    }
    for (; i + width <= n; i += width)
    {
        Lanes acc{};
        for (int t = 0; t < numTaps; ++t)
        {
            const Lanes tap = { c[t], c[t], c[t], c[t] };
            acc += (load (line + i + t) + load (line + i + history - t)) * tap;
        }
        store (acc, out + i * stride, stride);
    }
    for (; i < n; ++i)
    {
        float acc = 0.0f;
        for (int t = 0; t < numTaps; ++t)
            acc += (line[i + t] + line[i + history - t]) * c[t];
        out[i * stride] = acc;
    }
}

void HalfBandOversampler::Stage::processUp (const float* in, float* out, int channel, int n) noexcept
{
    float* line = upLine[channel].data();
    const int keep = up.history;
    for (int i = 0; i < n; ++i)
        line[keep + i] = 2.0f * in[i];

    up.sum (line, out, 2, n);
    for (int i = 0; i < n; ++i)
        out[2 * i + 1] = line[i + up.centreOffset] * up.centre;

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

    down.sum (even, out, 1, n);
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
    active = samples > 0.0f;
    auto whole = static_cast<int> (std::floor (samples));
    float fraction = samples - static_cast<float> (whole);
    if (fraction < 0.618f && whole >= 1)
    {
        ++fraction;
        --whole;
    }
    jassert (whole == 0);
    alpha = (1.0f - fraction) / (1.0f + fraction);
    reset();
}

void HalfBandOversampler::FractionalDelay::process (float* data, int channel, int n) noexcept
{
    if (!active)
        return;
    float input = previousInput[channel], output = previousOutput[channel];
    for (int i = 0; i < n; ++i)
    {
        const float x = data[i];
        output = input + alpha * (x - output);
        input = x;
        data[i] = output;
    }
    previousInput[channel] = input;
    previousOutput[channel] = output;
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

        rateFactor *= 2;
        latency += static_cast<float> (stage.up.order + stage.down.order) * 0.5f / static_cast<float> (rateFactor);
    }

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
        for (size_t s = stages.size() - 1; s > 0; --s)
            stages[s].processDown (stages[s].buffer[c].data(), stages[s - 1].buffer[c].data(), c, n << s);
        stages.front().processDown (stages.front().buffer[c].data(), output[c], c, n);
        fractionalDelay.process (output[c], c, n);
    }
}
} // namespace cindral::dsp
