/*
 * Drives a CaptureStage with constant ones through one-tap captures, so each output sample
 * directly shows the gain in force at that moment. A model is offered after prepare(), then every
 * block calls beginBlock() before process(). Levels are read from the last sample, once ramps are
 * over, and fades from the steps between samples.
 */
#include "dsp/CaptureStage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using cindral::dsp::CaptureModel;
using cindral::dsp::CaptureStage;

// A one-tap Linear capture: the input times `factor`.
std::unique_ptr<CaptureModel> scaling (float factor, float loudnessDb)
{
    cindral::dsp::capture::CaptureSpec spec;
    spec.architecture = cindral::dsp::capture::Architecture::linear;
    spec.linearTaps = 1;
    spec.weights = { factor };
    auto model = std::make_unique<CaptureModel>();
    // One network for each channel, since a network keeps its own history.
    for (auto& network : model->channels)
        network = cindral::dsp::capture::buildNetwork (spec);
    model->loudnessDb = loudnessDb;
    return model;
}

// Ones through the stage in blocks; the output of every sample, left channel.
std::vector<float> run (CaptureStage& stage, int blocks, bool on, float gain, bool normalise)
{
    std::vector<float> out;
    std::vector<float> left (64), right (64);
    for (int b = 0; b < blocks; ++b)
    {
        // process() works in place, so the ones must be written again before each block.
        std::fill (left.begin(), left.end(), 1.0f);
        std::fill (right.begin(), right.end(), 1.0f);
        stage.beginBlock (on);
        stage.process (left.data(), right.data(), 64, false, gain, normalise);
        out.insert (out.end(), left.begin(), left.end());
    }
    return out;
}

TEST (CaptureStage, NormaliseLevelsTheCaptureToMinus18)
{
    CaptureStage stage;
    stage.prepare (48000.0, 64);
    stage.offer (scaling (1.0f, -6.0f));
    // The capture states -6 dB, so reaching -18 takes -12 dB, a factor of about 0.251. 40 blocks
    // of 64 frames give the ramps 53 ms to finish.
    EXPECT_NEAR (run (stage, 40, true, 1.0f, true).back(), std::pow (10.0f, -12.0f / 20.0f), 1e-6f);
    EXPECT_NEAR (run (stage, 4, true, 2.0f, false).back(), 2.0f, 1e-6f);

    CaptureStage unknownLoudness;
    unknownLoudness.prepare (48000.0, 64);
    // NaN stands for an unknown loudness: normalise then changes nothing and the factor 0.5 comes
    // through as it is.
    unknownLoudness.offer (scaling (0.5f, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_NEAR (run (unknownLoudness, 40, true, 1.0f, true).back(), 0.5f, 1e-6f);
}

// A replacement crossfades over its fixed time: no step beyond the fade's own slope,
// and afterwards only the new capture plays.
TEST (CaptureStage, AReplacementCrossfadesWithoutASteppedJump)
{
    CaptureStage stage;
    stage.prepare (48000.0, 64);
    stage.offer (scaling (1.0f, 0.0f));
    run (stage, 40, true, 1.0f, false);
    stage.offer (scaling (0.25f, 0.0f));
    const auto out = run (stage, 60, true, 1.0f, false);
    // The level falls by 1 - 0.25 = 0.75 over the fade, so a linear fade moves this much per
    // sample. It must end within 60 * 64 = 3840 frames, 80 ms, for the last check to hold.
    const float fadeSlope = 0.75f / static_cast<float> (CaptureStage::replaceSeconds * 48000.0);
    float largestStep = 0.0f;
    for (size_t i = 1; i < out.size(); ++i)
        largestStep = std::max (largestStep, std::abs (out[i] - out[i - 1]));
    EXPECT_LE (largestStep, fadeSlope * 1.01f);
    EXPECT_GT (largestStep, fadeSlope * 0.5f); // it did fade, not jump or stay
    EXPECT_FLOAT_EQ (out.back(), 0.25f);
    stage.collectRetired();
}

TEST (CaptureStage, SwitchingOffRampsBackToTheDrySignal)
{
    CaptureStage stage;
    stage.prepare (48000.0, 64);
    stage.offer (scaling (0.5f, 0.0f));
    run (stage, 20, true, 1.0f, false);
    const auto out = run (stage, 20, false, 1.0f, false);
    // The first sample has already left 0.5 but covered under 0.01 of the way to the dry 1.0, so
    // the switch is a ramp and not a step.
    EXPECT_GT (out.front(), 0.5f);
    EXPECT_LT (out.front(), 0.51f);
    EXPECT_FLOAT_EQ (out.back(), 1.0f);
}
} // namespace
