/*
 * Runs a stereo sine through the input stage, then sample by sample through drive, boost, tight
 * and amp, while settings change and the stages are reset along the way. Preparation comes first
 * and may allocate; the 400 chunks after it must leave both heap counters at zero.
 */
#include "AllocationCounter.h"

#include "dsp/AmpModel.h"
#include "dsp/BoostTight.h"
#include "dsp/DrivePedal.h"
#include "dsp/InputStage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace cindral::dsp;
using cindral::enginetest::ScopedAllocationCount;

// Everything the audio thread calls on the stages, including mode and model
// changes and resets, runs without touching the heap.
TEST (StageRealTime, AudioPathNeverAllocates)
{
    constexpr double rate = 96000.0;
    InputStage input;
    DrivePedal drive;
    BoostTight boostTight;
    AmpModel amp;
    input.prepare (rate);
    drive.prepare (rate);
    boostTight.prepare (rate);
    amp.prepare (rate);

    cindral::EngineParams params;
    params.gateOn = true;
    float left[InputStage::maxChunk], right[InputStage::maxChunk];
    float* channels[] = { left, right };

    // Counting starts here, after the prepare calls, so their setup is not held against the audio
    // path.
    ScopedAllocationCount count;
    for (int block = 0; block < 400; ++block)
    {
        for (int i = 0; i < InputStage::maxChunk; ++i)
            left[i] = right[i] = 0.3f * std::sin (0.05f * static_cast<float> (block * InputStage::maxChunk + i));
        input.process (channels, 2, InputStage::maxChunk, params);

        DrivePedal::Parameters driveSettings;
        // The mode moves on every 40 chunks and the model every 50, so they change apart at first
        // and together at chunk 200.
        driveSettings.mode = (block / 40) % DrivePedal::numModes;
        AmpModel::Parameters ampSettings;
        ampSettings.model = (block / 50) % AmpModel::numModels;
        drive.update (driveSettings, InputStage::maxChunk);
        boostTight.update (0.5f, 3.0f, 120.0f);
        amp.update (ampSettings, InputStage::maxChunk);
        for (int i = 0; i < InputStage::maxChunk; ++i)
        {
            for (int c = 0; c < 2; ++c)
                channels[c][i] =
                    amp.process (c, boostTight.tight (c, boostTight.boost (c, drive.process (c, channels[c][i]))));
            // One step per sample, after both channels; inside the channel loop it would step
            // twice per sample.
            drive.advance();
            amp.advance();
        }
        // Resets follow chunks 0, 97, 194, 291 and 388, at varying distances from the last change.
        if (block % 97 == 0)
        {
            input.reset();
            drive.reset();
            boostTight.reset();
            amp.reset();
        }
    }
    EXPECT_EQ (count.allocations(), 0);
    EXPECT_EQ (count.releases(), 0);
}
} // namespace
