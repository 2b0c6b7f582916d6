/*
 * Measures a finished response for display: how long it rings, its level over time, the outline of
 * its start and its spectrum. analyse runs the measurements and stores their results; they share
 * no state and leave the buffer unchanged. Levels and bands are collected as linear values and
 * turned into decibels relative to their own largest, so overall gain drops out above the floors.
 * The sample rate must be positive, since times and bin numbers are divided by it.
 */
#include "ir/IrAnalysis.h"

#include "ir/Fft.h"
#include "ir/SignalTools.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace cindral::ir
{
namespace
{
    // Values re the largest (floored at 1e-9), in dB, floored at -120.
    std::vector<float> toRelativeDb (const std::vector<double>& values)
    {
        // The floor keeps the division defined for silence, where every value comes out as -120.
        double largest = 1.0e-9;
        for (const double v : values)
            largest = std::max (largest, v);

        std::vector<float> db (values.size());
        for (size_t i = 0; i < values.size(); ++i)
            db[i] = values[i] > 0.0 ? static_cast<float> (std::max (-120.0, 20.0 * std::log10 (values[i] / largest)))
                                    : -120.0f;
        return db;
    }

    // Window k of `count` equal windows over n samples, at least one sample wide.
    std::pair<int, int> window (int k, int count, int n)
    {
        // The product is taken in 64 bits because k * n can exceed an int. With fewer samples than
        // windows some windows share a sample: for n = 100 and count = 256, window 1 starts and
        // ends at 0 and is widened to sample 0 alone.
        const auto a = static_cast<int> (static_cast<long long> (k) * n / count);
        const auto b = static_cast<int> (static_cast<long long> (k + 1) * n / count);
        return { a, std::min (std::max (a + 1, b), n) };
    }
} // namespace

double decaySeconds (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const int n = buffer.getNumSamples();
    if (n == 0)
        return 0.0;

    std::vector<double> energy (static_cast<size_t> (n), 0.0);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
            energy[static_cast<size_t> (i)] += static_cast<double> (data[i]) * static_cast<double> (data[i]);
    }
    // Summing from the end turns each entry into the energy from that sample onwards, so energies
    // 4, 1, 0 become 5, 1, 0 and the first entry is the total. The curve never rises, so the first
    // value under the threshold marks the decay.
    for (size_t i = energy.size() - 1; i-- > 0;)
        energy[i] += energy[i + 1];

    if (energy[0] <= 0.0)
        return 0.0;

    // These are energies, not amplitudes, so 60 dB is a factor of one million.
    const double threshold = energy[0] * 1.0e-6;
    for (size_t i = 0; i < energy.size(); ++i)
        if (energy[i] < threshold)
            return static_cast<double> (i) / sampleRate;
    return n / sampleRate;
}

std::vector<float> envelopeDb (const juce::AudioBuffer<float>& buffer)
{
    constexpr int count = 256;
    const int n = buffer.getNumSamples(), numChannels = buffer.getNumChannels();
    std::vector<double> levels (count, 0.0);
    if (n == 0 || numChannels == 0)
        return toRelativeDb (levels);

    for (int k = 0; k < count; ++k)
    {
        const auto [a, b] = window (k, count, n);
        double sum = 0.0;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* data = buffer.getReadPointer (ch);
            for (int i = a; i < b; ++i)
                sum += static_cast<double> (data[i]) * static_cast<double> (data[i]);
        }
        // Dividing by samples times channels keeps windows of unequal width comparable and stops a
        // second channel from raising the level.
        levels[static_cast<size_t> (k)] = std::sqrt (sum / ((b - a) * numChannels));
    }
    return toRelativeDb (levels);
}

std::vector<float> waveform (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    constexpr int count = 160;
    const int n = buffer.getNumSamples();
    std::vector<float> pairs (2 * count, 0.0f);
    if (n == 0)
        return pairs;

    // At 48 kHz this is 2880 samples, or 18 for each of the 160 pairs. Shorter responses are
    // spread over all pairs.
    const int w = std::min (std::max (static_cast<int> (0.06 * sampleRate), 1), n);
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < w; ++i)
            peak = std::max (peak, std::abs (buffer.getSample (ch, i)));
    const float scale = std::max (peak, 1.0e-9f);

    for (int k = 0; k < count; ++k)
    {
        const auto [a, b] = window (k, count, w);
        // Starting from zero keeps the zero line inside every pair, even where all samples have
        // one sign.
        float lo = 0.0f, hi = 0.0f;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const auto* data = buffer.getReadPointer (ch);
            for (int i = a; i < b; ++i)
            {
                lo = std::min (lo, data[i]);
                hi = std::max (hi, data[i]);
            }
        }
        pairs[static_cast<size_t> (2 * k)] = lo / scale;
        pairs[static_cast<size_t> (2 * k + 1)] = hi / scale;
    }
    return pairs;
}

std::vector<float> responseDb (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    constexpr int count = 96;
    const int numChannels = buffer.getNumChannels();
    const int m = std::min (static_cast<int> (0.5 * sampleRate), buffer.getNumSamples());
    // At least 4096 points are used, so a short response is zero-padded and still gives bins
    // narrow enough for the low bands. Half a second at 48 kHz is 24000 samples and takes 32768
    // points.
    const int size = nextPowerOfTwo (std::max (m, 4096));
    const auto usize = static_cast<size_t> (size);

    // The real-only transform works in place and needs twice its size in floats, as it writes
    // interleaved complex bins over the input.
    std::vector<float> data (2 * usize, 0.0f);
    if (numChannels > 0)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* src = buffer.getReadPointer (ch);
            for (int i = 0; i < m; ++i)
                data[static_cast<size_t> (i)] += src[i];
        }
        for (int i = 0; i < m; ++i)
            data[static_cast<size_t> (i)] /= static_cast<float> (numChannels);
    }

    makeFft (fftOrder (size))->performRealOnlyForwardTransform (data.data(), true);
    const auto* bins = reinterpret_cast<const std::complex<float>*> (data.data());

    const int half = size / 2;
    std::vector<double> bands (count, 0.0);
    for (int j = 0; j < count; ++j)
    {
        const double f0 = 20.0 * std::pow (1000.0, j / 96.0);
        const double f1 = 20.0 * std::pow (1000.0, (j + 1) / 96.0);
        int lo = static_cast<int> (std::floor (f0 * size / sampleRate));
        // Bin 0 is skipped so that a DC offset does not count as bass, and bands above half the
        // sample rate fall back on the last bin. At 48 kHz with 32768 points the first band, 20 to
        // 21.5 Hz, averages bins 13 and 14; with 4096 points it reads bin 1 alone.
        lo = std::min (lo == 0 ? 1 : lo, half);
        const int hi = std::max (lo + 1, std::min (static_cast<int> (std::floor (f1 * size / sampleRate)), half) + 1);

        double sum = 0.0;
        for (int k = lo; k < hi; ++k)
        {
            const double magnitude = std::abs (bins[k]);
            sum += magnitude * magnitude;
        }
        bands[static_cast<size_t> (j)] = std::sqrt (sum / (hi - lo));
    }
    return toRelativeDb (bands);
}

void analyse (const juce::AudioBuffer<float>& buffer, double sampleRate, IrDisplay& display)
{
    display.numChannels = buffer.getNumChannels();
    display.lengthSeconds = buffer.getNumSamples() / sampleRate;
    display.decaySeconds = decaySeconds (buffer, sampleRate);
    // The flag rests on the measured decay, not the buffer length, so trailing silence does not
    // set it.
    display.longTail = display.decaySeconds > 0.25;
    display.envelopeDb = envelopeDb (buffer);
    display.waveform = waveform (buffer, sampleRate);
    display.responseDb = responseDb (buffer, sampleRate);
}
} // namespace cindral::ir
