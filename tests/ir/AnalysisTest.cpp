#include "dsp/DspMath.h"
#include "ir/IrAnalysis.h"
#include "ir/IrShaping.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace cindral::ir;

juce::AudioBuffer<float> bufferOf (std::initializer_list<std::vector<float>> channels)
{
    juce::AudioBuffer<float> b (static_cast<int> (channels.size()), static_cast<int> (channels.begin()->size()));
    int ch = 0;
    for (const auto& samples : channels)
    {
        for (size_t i = 0; i < samples.size(); ++i)
            b.setSample (ch, static_cast<int> (i), samples[i]);
        ++ch;
    }
    return b;
}

TEST (IrAnalysis, DecayIsWhereTheRemainingEnergyFallsBySixtyDecibels)
{
    // Energy from the back: 1e-8, 1.0001e-4, 2.0001e-4, 1.00020001; the first
    // below 1e-6 of the total is sample 3.
    EXPECT_DOUBLE_EQ (decaySeconds (bufferOf ({ { 1.0f, 0.01f, 0.01f, 0.0001f } }), 1000.0), 0.003);
    // The channels add: the right channel keeps the energy up until sample 2.
    EXPECT_DOUBLE_EQ (decaySeconds (bufferOf ({ { 1.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f, 0.0f } }), 1000.0),
                      0.002);
    // Never falling that far gives the whole length; silence gives 0.
    EXPECT_DOUBLE_EQ (decaySeconds (bufferOf ({ std::vector<float> (100, 1.0f) }), 1000.0), 0.1);
    EXPECT_DOUBLE_EQ (decaySeconds (bufferOf ({ std::vector<float> (100, 0.0f) }), 1000.0), 0.0);
}

TEST (IrAnalysis, EnvelopeIsWindowedRmsRelativeToTheLoudest)
{
    std::vector<float> halves (512, 1.0f);
    std::fill (halves.begin() + 256, halves.end(), -0.1f);
    const auto env = envelopeDb (bufferOf ({ halves }));
    ASSERT_EQ (env.size(), 256u);
    EXPECT_NEAR (env[0], 0.0f, 1.0e-5f);
    EXPECT_NEAR (env[127], 0.0f, 1.0e-5f);
    EXPECT_NEAR (env[128], -20.0f, 1.0e-4f);
    EXPECT_NEAR (env[255], -20.0f, 1.0e-4f);

    // Fewer samples than windows: each window holds at least one sample.
    const auto shortEnv = envelopeDb (bufferOf ({ { 1.0f, 0.5f, 0.0f, 0.0f } }));
    EXPECT_NEAR (shortEnv[0], 0.0f, 1.0e-5f);
    EXPECT_NEAR (shortEnv[63], 0.0f, 1.0e-5f);
    EXPECT_NEAR (shortEnv[64], -6.0206f, 1.0e-3f);
    EXPECT_EQ (shortEnv[128], -120.0f);
    EXPECT_EQ (shortEnv[255], -120.0f);
}

TEST (IrAnalysis, WaveformPairsCoverTheFirstSixtyMilliseconds)
{
    // At 1000 Hz the view is 60 samples in 160 windows: windows 0-2 show
    // sample 0, window 3 sample 1. Min and max start from 0.
    std::vector<float> x (100, 0.0f);
    x[0] = 0.5f;
    x[1] = -2.0f;
    x[70] = 10.0f; // beyond 60 ms: neither shown nor used for the scale
    const auto w = waveform (bufferOf ({ x }), 1000.0);
    ASSERT_EQ (w.size(), 320u);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ (w[static_cast<size_t> (2 * k)], 0.0f);
        EXPECT_FLOAT_EQ (w[static_cast<size_t> (2 * k + 1)], 0.25f);
    }
    EXPECT_FLOAT_EQ (w[6], -1.0f);
    EXPECT_FLOAT_EQ (w[7], 0.0f);
    EXPECT_FLOAT_EQ (w[319], 0.0f);
}

TEST (IrAnalysis, ResponseBandsFollowClosedForms)
{
    const double rate = 48000.0;

    // An impulse is flat.
    std::vector<float> impulse (256, 0.0f);
    impulse[0] = 1.0f;
    for (const float band : responseDb (bufferOf ({ impulse }), rate))
        EXPECT_NEAR (band, 0.0f, 1.0e-4f);

    // Two equal taps: |H| = 2 |cos(pi f / R)|, about -11.7 dB at 19.3 kHz re DC.
    auto pair = impulse;
    pair[1] = 1.0f;
    const auto bands = responseDb (bufferOf ({ pair }), rate);
    ASSERT_EQ (bands.size(), 96u);
    EXPECT_NEAR (bands[0], 0.0f, 0.01f);
    const double centre = 20.0 * std::pow (1000.0, 95.5 / 96.0);
    EXPECT_NEAR (bands[95], 20.0 * std::log10 (std::cos (cindral::dsp::pi * centre / rate)), 0.3);

    // Opposite channels cancel in the mono mix: nothing left anywhere.
    auto inverted = impulse;
    inverted[0] = -1.0f;
    for (const float band : responseDb (bufferOf ({ impulse, inverted }), rate))
        EXPECT_EQ (band, -120.0f);
}

TEST (IrAnalysis, AnalyseFillsTheDisplay)
{
    std::vector<float> x (4800, 0.0f);
    x[0] = 1.0f;
    cindral::IrDisplay display;
    analyse (bufferOf ({ x, x }), 48000.0, display);
    EXPECT_EQ (display.numChannels, 2);
    EXPECT_DOUBLE_EQ (display.lengthSeconds, 0.1);
    EXPECT_DOUBLE_EQ (display.decaySeconds, 1.0 / 48000.0);
    EXPECT_FALSE (display.longTail);
    EXPECT_EQ (display.envelopeDb.size(), 256u);
    EXPECT_EQ (display.waveform.size(), 320u);
    EXPECT_EQ (display.responseDb.size(), 96u);
}

TEST (IrShaping, TrimKeepsFourSamplesBeforeTheOnset)
{
    // 1e-4 is -80 dB: below the per-build -60 dB threshold, at the factory -80 dB one.
    auto b = bufferOf ({ { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0e-4f, 0.0f, 0.0f, 1.0f, 0.5f } });
    auto factory = b;
    trimStart (b, -60.0, 4);
    EXPECT_EQ (b.getNumSamples(), 6);
    EXPECT_FLOAT_EQ (b.getSample (0, 4), 1.0f);

    trimStart (factory, -80.0, 0);
    EXPECT_EQ (factory.getNumSamples(), 5);
    EXPECT_FLOAT_EQ (factory.getSample (0, 0), 2.0e-4f);

    // An onset within the margin removes nothing; the earliest channel counts.
    auto early =
        bufferOf ({ { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f } });
    trimStart (early, -60.0, 4);
    EXPECT_EQ (early.getNumSamples(), 7);
}

TEST (IrShaping, LengthKeepsAFloorOfSixtyFourSamples)
{
    struct Case
    {
        int length;
        float fraction;
        int kept;
    };
    for (const auto& c : { Case{ 100, 0.05f, 64 }, Case{ 40, 0.05f, 40 }, Case{ 1000, 0.5f, 500 },
                           Case{ 1000, 1.0f, 1000 }, Case{ 1000, 0.0f, 64 }, Case{ 1000, 1.5f, 1000 } })
    {
        juce::AudioBuffer<float> b (1, c.length);
        for (int i = 0; i < c.length; ++i)
            b.setSample (0, i, 1.0f);
        applyLength (b, c.fraction, 48000.0);
        EXPECT_EQ (b.getNumSamples(), c.kept) << c.length << " x " << c.fraction;
    }
}

TEST (IrShaping, ShortenedResponseEndsInARaisedCosine)
{
    // 500 kept at 48 kHz: the fade is min(500, max(32, min(50, 2400))) = 50.
    juce::AudioBuffer<float> b (2, 1000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            b.setSample (ch, i, 1.0f);
    applyLength (b, 0.5f, 48000.0);
    ASSERT_EQ (b.getNumSamples(), 500);
    EXPECT_EQ (b.getSample (1, 449), 1.0f);
    EXPECT_NEAR (b.getSample (1, 450), (std::cos (cindral::dsp::pi / 50.0) + 1.0) / 2.0, 1.0e-6);
    EXPECT_NEAR (b.getSample (1, 474), 0.5f, 1.0e-6f);
    EXPECT_NEAR (b.getSample (0, 499), 0.0f, 1.0e-7f);

    // A short response still fades over at least 32 samples: 40 kept, 32 faded.
    juce::AudioBuffer<float> shortOne (1, 40);
    for (int i = 0; i < 40; ++i)
        shortOne.setSample (0, i, 1.0f);
    applyLength (shortOne, 0.05f, 48000.0);
    EXPECT_EQ (shortOne.getSample (0, 7), 1.0f);
    EXPECT_LT (shortOne.getSample (0, 8), 1.0f);
}

TEST (IrShaping, NormaliseModes)
{
    const auto make = [] { return bufferOf ({ { 0.5f, -0.25f, 0.1f }, { 0.2f, 0.0f, 0.0f } }); };
    const auto energyPerChannel = [] (const juce::AudioBuffer<float>& b)
    {
        double e = 0.0;
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                e += static_cast<double> (b.getSample (ch, i)) * static_cast<double> (b.getSample (ch, i));
        return e / b.getNumChannels();
    };

    auto energy = make();
    normalise (energy, Normalise::energy, 96000.0, 96000.0);
    EXPECT_NEAR (energyPerChannel (energy), 0.5, 1.0e-6);

    auto peak = make();
    normalise (peak, Normalise::peak, 44100.0, 44100.0);
    EXPECT_NEAR (peakMagnitude (peak), 48000.0 / 44100.0, 1.0e-6);

    // Off: a user IR recorded at 44.1 kHz played at 48 kHz keeps its level.
    auto off = make();
    normalise (off, Normalise::off, 48000.0, 44100.0);
    EXPECT_NEAR (off.getSample (0, 0), 0.5 * 44100.0 / 48000.0, 1.0e-7);
    auto factoryOff = make();
    normalise (factoryOff, Normalise::off, 48000.0, 0.0);
    EXPECT_EQ (factoryOff.getSample (0, 0), 0.5f);

    // Silence stays silence in every mode.
    for (const auto mode : { Normalise::energy, Normalise::peak, Normalise::off })
    {
        juce::AudioBuffer<float> silent (1, 8);
        silent.clear();
        normalise (silent, mode, 48000.0, 48000.0);
        EXPECT_FALSE (isPlayable (silent));
    }
    EXPECT_EQ (normaliseModeFromIndex (7), Normalise::off);
}

TEST (IrShaping, PlayableMeansFiniteAndNotSilent)
{
    EXPECT_TRUE (isPlayable (bufferOf ({ { 0.0f, 1.0e-30f } })));
    EXPECT_FALSE (isPlayable (bufferOf ({ { 0.0f, 0.0f } })));
    EXPECT_FALSE (isPlayable (bufferOf ({ { 1.0f, std::nanf ("") } })));
    EXPECT_FALSE (isPlayable (bufferOf ({ { 1.0f }, { std::numeric_limits<float>::infinity() } })));
}
} // namespace
