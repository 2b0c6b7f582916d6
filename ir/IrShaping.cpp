/*
 * Cuts, fades, scales and checks impulse responses, editing the caller's buffer in place and
 * keeping no state between calls. Channels are treated as one response: they share the same cut,
 * fade and gain, so their alignment and balance survive. Order matters, because normalise measures
 * whatever samples the trim and length steps have left. prepareFactoryResponse chains trimming and
 * normalising for that reason.
 */
#include "ir/IrShaping.h"

#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace cindral::ir
{
namespace
{
    using dsp::pi;

    void applyGain (juce::AudioBuffer<float>& buffer, double gain) { buffer.applyGain (static_cast<float> (gain)); }
} // namespace

float peakMagnitude (const juce::AudioBuffer<float>& buffer) noexcept
{
    // A NaN never wins the std::max comparison and so goes unnoticed here; isPlayable tests each
    // sample for that.
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            peak = std::max (peak, std::abs (data[i]));
    }
    return peak;
}

void trimStart (juce::AudioBuffer<float>& buffer, double thresholdDb, int margin)
{
    const int numSamples = buffer.getNumSamples();
    const float peak = peakMagnitude (buffer);
    // At -80 dB the factor is 0.0001, so a peak of 0.5 gives a threshold of 0.00005. A silent
    // buffer gives 0, which its first sample already reaches, so nothing is trimmed.
    const auto threshold = static_cast<float> (static_cast<double> (peak) * std::pow (10.0, thresholdDb / 20.0));

    int onset = numSamples;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        // Searching only up to the onset found so far leaves the earliest onset of all channels.
        for (int i = 0; i < std::min (onset, numSamples); ++i)
            if (std::abs (data[i]) >= threshold)
            {
                onset = i;
                break;
            }
    }

    const int remove = onset - margin;
    if (remove <= 0 || onset >= numSamples)
        return;

    const int kept = numSamples - remove;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        // The ranges may overlap; a forward copy is valid because the destination starts before
        // the source.
        std::copy (data + remove, data + numSamples, data);
    }
    buffer.setSize (buffer.getNumChannels(), kept, true, false, true);
}

void applyLength (juce::AudioBuffer<float>& buffer, float fraction, double sampleRate)
{
    const int n = buffer.getNumSamples();
    const double c = std::clamp (static_cast<double> (fraction), 0.0, 1.0);
    // The lower bound is min(n, 64) because std::clamp needs it to be no greater than n. 48000
    // samples at 0.25 keep 12000; a 40-sample response stays whole.
    const int kept = std::clamp (static_cast<int> (std::ceil (n * c)), std::min (n, 64), n);

    if (kept < n)
        buffer.setSize (buffer.getNumChannels(), kept, true, false, true);

    if (c >= 1.0 || kept == 0)
        return;

    // A tenth of the kept length, capped at 50 ms, then at least 32 samples but no more than there
    // are. 12000 kept at 48000 Hz fade over min(1200, 2400) = 1200. The last sample is multiplied
    // by 0.
    const int fade = std::min (kept, std::max (32, std::min (kept / 10, static_cast<int> (0.05 * sampleRate))));
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        for (int k = 1; k <= fade; ++k)
            data[kept - fade + k - 1] *= static_cast<float> ((std::cos (k * pi / fade) + 1.0) / 2.0);
    }
}

Normalise normaliseModeFromIndex (int mode) noexcept
{
    if (mode == static_cast<int> (Normalise::energy))
        return Normalise::energy;
    if (mode == static_cast<int> (Normalise::peak))
        return Normalise::peak;
    return Normalise::off;
}

void normalise (juce::AudioBuffer<float>& buffer, Normalise mode, double sampleRate, double sourceSampleRate)
{
    // Convolution adds up more samples per second at a higher rate, so the target falls with it: 1
    // at 48000 Hz, 0.5 at 96000 Hz.
    const double target = 48000.0 / sampleRate;
    const int numChannels = buffer.getNumChannels();

    if (mode == Normalise::energy)
    {
        double energy = 0.0;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* data = buffer.getReadPointer (ch);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                energy += static_cast<double> (data[i]) * static_cast<double> (data[i]);
        }
        const double perChannel = numChannels > 0 ? energy / numChannels : 0.0;
        // Gain acts on energy squared, hence the root: 2.0 per channel at 96000 Hz gives sqrt(0.5
        // / 2.0) = 0.5. Zero energy keeps gain 1 instead of dividing by zero.
        applyGain (buffer, perChannel > 0.0 ? std::sqrt (target / perChannel) : 1.0);
    }
    else if (mode == Normalise::peak)
    {
        const double peak = peakMagnitude (buffer);
        applyGain (buffer, peak > 0.0 ? target / peak : 1.0);
    }
    else
    {
        // A 44100 Hz response resampled to 88200 Hz has twice the samples, so it is halved to keep
        // its loudness.
        applyGain (buffer, sourceSampleRate > 0.0 ? sourceSampleRate / sampleRate : 1.0);
    }
}

bool isPlayable (const juce::AudioBuffer<float>& buffer) noexcept
{
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (!std::isfinite (data[i]))
                return false;
            peak = std::max (peak, std::abs (data[i]));
        }
    }
    // An empty buffer also ends here with peak 0 and is not playable.
    return peak > 0.0f;
}

void prepareFactoryResponse (juce::AudioBuffer<float>& buffer, double sampleRate)
{
    trimStart (buffer, -80.0, 0);
    normalise (buffer, Normalise::energy, sampleRate, sampleRate);
}
} // namespace cindral::ir
