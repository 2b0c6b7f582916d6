/*
 * Checks the smoothers that glide the oversampled section's float settings towards the engine
 * parameters. Both tests fill the parameters with distinct numbers, set them as targets and jump
 * there, then read the result back through the settings as a flat list. The second test also sets
 * new targets and skips forward, since it is skipping that moves the glide on.
 */
#include "dsp/SectionSmoothers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using cindral::EngineParams;
using cindral::dsp::SectionSmoothers;

// Every float the section reads from its settings, in one list.
std::vector<float> slotsOf (const cindral::dsp::OversampledSection::Settings& s)
{
    return { s.drive.drive,  s.drive.texture, s.drive.tone, s.drive.bias, s.drive.mix,
             s.drive.trim,   s.amp.gain,      s.amp.bass,   s.amp.mid,    s.amp.treble,
             s.amp.presence, s.amp.master,    s.boostDrive, s.boostLevel, s.tightFreq };
}

EngineParams distinctParams (float base)
{
    EngineParams p;
    float v = base;
    // The fields get base + 1 to base + 15 in this order, so a value found in a slot tells which
    // field it came from.
    for (float EngineParams::*field :
         { &EngineParams::drive, &EngineParams::texture, &EngineParams::tone, &EngineParams::bias,
           &EngineParams::driveMix, &EngineParams::driveTrim, &EngineParams::ampGain, &EngineParams::bass,
           &EngineParams::mid, &EngineParams::treble, &EngineParams::presence, &EngineParams::master,
           &EngineParams::boostDrive, &EngineParams::boostLevel, &EngineParams::tightFreq })
        p.*field = (v += 1.0f);
    p.driveMode = 3;
    p.ampModel = 2;
    return p;
}

// Each gliding field reaches exactly one slot and every slot is fed: a row
// that names a field or a slot twice leaves a value missing here.
TEST (SectionSmoothers, EveryFieldFeedsItsOwnSlot)
{
    SectionSmoothers smoothers;
    smoothers.prepare (48000.0);
    const auto params = distinctParams (100.0f);
    smoothers.setTargets (params);
    smoothers.jumpToTargets();
    const auto settings = smoothers.settings (params);

    auto slots = slotsOf (settings);
    // Sorting makes the check independent of which slot a field feeds: with a base of 100 the list
    // must be exactly 101 to 115, and a duplicate or a missing value breaks the run.
    std::sort (slots.begin(), slots.end());
    ASSERT_EQ (static_cast<int> (slots.size()), SectionSmoothers::count);
    for (size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ (slots[i], 101.0f + static_cast<float> (i));
    // Mode and model are whole-number choices, so they must arrive unchanged and are not part of
    // the sorted list.
    EXPECT_EQ (settings.drive.mode, 3);
    EXPECT_EQ (settings.amp.model, 2);
}

// A new target is reached after rampSeconds of chunks, and only then.
TEST (SectionSmoothers, EverySlotGlidesOverTheRampTime)
{
    constexpr double rate = 44100.0;
    const int rampLength = static_cast<int> (rate * SectionSmoothers::rampSeconds);
    // The two sets differ by 50 in each field, so one expected distance serves every slot. The
    // values are small whole numbers that floats hold exactly, which allows the equality test at
    // the end.
    const auto from = distinctParams (0.0f), to = distinctParams (50.0f);
    SectionSmoothers smoothers;
    smoothers.prepare (rate);
    smoothers.setTargets (from);
    smoothers.jumpToTargets();
    const auto start = slotsOf (smoothers.settings (from));

    smoothers.setTargets (to);
    // One step short of the ramp, each slot must have left its start without having arrived; the
    // single step after it must land exactly on the target.
    smoothers.skip (rampLength - 1);
    const auto before = slotsOf (smoothers.settings (to));
    smoothers.skip (1);
    const auto after = slotsOf (smoothers.settings (to));
    for (size_t i = 0; i < start.size(); ++i)
    {
        EXPECT_GT (before[i], start[i]);
        EXPECT_LT (before[i], start[i] + 50.0f);
        EXPECT_EQ (after[i], start[i] + 50.0f);
    }
}
} // namespace
