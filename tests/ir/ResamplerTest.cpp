/*
 * Checks the resampler on its output length and on sines, whose ideal result can be computed
 * directly at the new rate. Levels are measured away from both ends, where the filter reaches past
 * the signal.
 */
#include "ir/Resampler.h"
#include "dsp/DspMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using cindral::ir::resample;

using cindral::dsp::pi;

// Amplitude 0.5 and phase zero at sample 0, the same in each channel, so sines made at two rates
// describe the same signal in time.
juce::AudioBuffer<float> sine (double frequency, double rate, int numSamples, int channels = 1)
{
    juce::AudioBuffer<float> b (channels, numSamples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, static_cast<float> (0.5 * std::sin (2.0 * pi * frequency * i / rate)));
    return b;
}

// Mean power of channel 0 over [from, to), in dB; a sine of amplitude 0.5 gives about -9.03. The
// range must not be empty.
double rmsDb (const juce::AudioBuffer<float>& b, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += static_cast<double> (b.getSample (0, i)) * static_cast<double> (b.getSample (0, i));
    return 10.0 * std::log10 (sum / (to - from));
}

TEST (Resampler, OutputLengthIsTheCeilingOfTheRatio)
{
    for (const int n : { 1, 100, 12345, 44100 })
    {
        juce::AudioBuffer<float> b (2, n);
        b.clear();
        const auto out = resample (b, 44100.0, 48000.0);
        // Rounding up keeps the tail: 100 samples become 108.84, so 109, and a single one becomes
        // 2.
        EXPECT_EQ (out.getNumSamples(), static_cast<int> (std::ceil (n * 48000.0 / 44100.0))) << n;
        EXPECT_EQ (out.getNumChannels(), 2);
    }
    juce::AudioBuffer<float> one (1, 1);
    one.clear();
    // One sixth of a sample still rounds up to 1, so a non-empty input never becomes empty here.
    EXPECT_EQ (resample (one, 48000.0, 8000.0).getNumSamples(), 1);
}

TEST (Resampler, EqualRatesReturnTheInputUnchanged)
{
    const auto in = sine (1234.0, 48000.0, 1000, 2);
    const auto out = resample (in, 48000.0, 48000.0);
    ASSERT_EQ (out.getNumSamples(), 1000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (out.getSample (ch, i), in.getSample (ch, i));
}

TEST (Resampler, PassesAudioBandSinesInPhase)
{
    struct Case
    {
        double from, to, frequency;
    };
    for (const auto& c : { Case{ 44100.0, 48000.0, 1000.0 }, Case{ 48000.0, 44100.0, 1000.0 },
                           Case{ 96000.0, 48000.0, 5000.0 }, Case{ 8000.0, 384000.0, 1000.0 } })
    {
        const int n = static_cast<int> (c.from);
        const auto out = resample (sine (c.frequency, c.from, n), c.from, c.to);
        const auto expected = sine (c.frequency, c.to, out.getNumSamples());
        // Skips 50 ms at each end, which is 2400 samples at 48 kHz.
        const int margin = static_cast<int> (0.05 * c.to);
        const int end = out.getNumSamples() - margin;

        EXPECT_NEAR (rmsDb (out, margin, end), rmsDb (expected, margin, end), 0.1) << c.from << " -> " << c.to;
        float worst = 0.0f;
        // Compares sample by sample, since a delay in the resampler would pass the level check
        // above.
        for (int i = margin; i < end; ++i)
            worst = std::max (worst, std::abs (out.getSample (0, i) - expected.getSample (0, i)));
        EXPECT_LT (worst, 2.0e-3f) << c.from << " -> " << c.to;
    }
}

TEST (Resampler, RejectsContentAboveTheNewNyquist)
{
    struct Case
    {
        double from, to, frequency;
    };
    for (const auto& c :
         { Case{ 48000.0, 44100.0, 23500.0 }, Case{ 96000.0, 48000.0, 30000.0 }, Case{ 384000.0, 48000.0, 40000.0 } })
    {
        const int n = static_cast<int> (c.from / 2);
        const auto in = sine (c.frequency, c.from, n);
        const auto out = resample (in, c.from, c.to);
        const int margin = static_cast<int> (0.05 * c.to);
        // Each tone lies below the input's Nyquist but above the output's, as 23.5 kHz does
        // against 22.05 kHz. Whatever is left is aliasing, measured relative to the input.
        EXPECT_LT (rmsDb (out, margin, out.getNumSamples() - margin) - rmsDb (in, 0, n), -60.0)
            << c.from << " -> " << c.to;
    }
}
} // namespace
