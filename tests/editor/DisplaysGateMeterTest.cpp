#include "DisplaysTestSupport.h"

#include "editor/displays/GateHistory.h"
#include "editor/displays/GateScope.h"
#include "editor/displays/LevelMeter.h"
#include "ui_kit/TarnlightPalette.h"

namespace
{
using cindral::ui::GateHistory;
using cindral::ui::GateScope;
using cindral::ui::LevelMeter;
namespace palette = qrl::tarn::palette;

TEST (GateHistory, KeepsTheLastHundredAndTwentyTicksOldestFirst)
{
    GateHistory history;
    for (int i = 0; i < GateHistory::size; ++i)
    {
        EXPECT_FLOAT_EQ (history.oldestFirst (i).levelDb, -90.0f);
        EXPECT_FLOAT_EQ (history.oldestFirst (i).gateGain, 1.0f);
    }

    EXPECT_FLOAT_EQ (GateHistory::peakToDb (0.0f), -90.0f);
    EXPECT_FLOAT_EQ (GateHistory::peakToDb (1.0e-6f), -90.0f);
    EXPECT_NEAR (GateHistory::peakToDb (0.5f), -6.0206f, 1e-3f);
    EXPECT_FLOAT_EQ (GateHistory::peakToDb (1.0f), 0.0f);

    // 130 ticks: the ring wraps and the oldest ten are gone.
    for (int tick = 0; tick < 130; ++tick)
        history.append (std::pow (10.0f, -static_cast<float> (tick) / 200.0f), static_cast<float> (tick) / 130.0f);
    EXPECT_EQ (history.writeIndex(), 10);
    EXPECT_NEAR (history.oldestFirst (0).levelDb, -10.0f * 20.0f / 200.0f, 1e-3f);
    EXPECT_NEAR (history.oldestFirst (119).levelDb, -129.0f * 20.0f / 200.0f, 1e-3f);
    EXPECT_FLOAT_EQ (history.oldestFirst (119).gateGain, 129.0f / 130.0f);
}

struct GateScopeFixture : ::testing::Test
{
    displaytest::ProductParameters params;
    GateHistory history;
    GateScope scope{ params.state, history };

    // 440 x 408: box (14, 22, 412, 364), bottom 386.
    GateScopeFixture() { scope.setSize (440, 408); }
};

TEST_F (GateScopeFixture, FreshScopeShowsTheFloorAndFullGain)
{
    EXPECT_FALSE (scope.isAnimated());
    const auto image = displaytest::snapshot (scope);
    // Level trace along the bottom at -90 dB.
    EXPECT_NEAR (displaytest::brightestRow (image, 200, 22, 400), 386, 1);
    EXPECT_TRUE (displaytest::rowClosestTo (image, 200, palette::accent, 380, 390, 60).has_value());
    // Gain area at full height: 0.22 x 364 = 80 pixels above the bottom, nothing just above it.
    const auto gainTop = 386.0f - 0.22f * 364.0f;
    EXPECT_TRUE (kittest::hasInk (image, { 100, juce::roundToInt (gainTop) + 2, 4, 4 }, juce::Colours::black, 4));
    EXPECT_FALSE (kittest::hasInk (image, { 100, juce::roundToInt (gainTop) - 8, 4, 4 }, juce::Colours::black, 4));
}

TEST_F (GateScopeFixture, ThresholdLineSitsAtItsLevel)
{
    // -20 dB: 70/90 of the box height above the bottom.
    params.set ("gateOn", 1.0f);
    params.set ("gateThresh", -20.0f);
    const auto expected = 386.0f - 364.0f * 70.0f / 90.0f;
    const auto image = displaytest::snapshot (scope);
    // The first dash runs from the box's left edge for 4 pixels.
    EXPECT_NEAR (static_cast<float> (displaytest::brightestRow (image, 16, 30, 300)), expected, 1.0f);
    const auto onBrightness = image.getPixelAt (16, displaytest::brightestRow (image, 16, 30, 300)).getBrightness();

    // Off: the line turns muted and faint, in the same place.
    params.set ("gateOn", 0.0f);
    const auto off = displaytest::snapshot (scope);
    const auto offRow = displaytest::brightestRow (off, 16, 30, 300);
    EXPECT_NEAR (static_cast<float> (offRow), expected, 1.0f);
    EXPECT_LT (off.getPixelAt (16, offRow).getBrightness(), onBrightness * 0.7f);
}

TEST_F (GateScopeFixture, HistoryShowsOldestAtTheLeft)
{
    // A loud burst then silence: the burst moves left as ticks pass.
    for (int tick = 0; tick < 10; ++tick)
        history.append (1.0f, 0.0f);
    for (int tick = 0; tick < 60; ++tick)
        history.append (0.0f, 1.0f);
    const auto image = displaytest::snapshot (scope);
    // Entry i is at x = 14 + i * 412 / 119; the burst is entries 50..59 (top of the box), silence after.
    const auto burstX = juce::roundToInt (14.0f + 55.0f * 412.0f / 119.0f);
    const auto quietX = juce::roundToInt (14.0f + 100.0f * 412.0f / 119.0f);
    EXPECT_NEAR (displaytest::brightestRow (image, burstX, 20, 400), 22, 1);
    EXPECT_NEAR (displaytest::brightestRow (image, quietX, 20, 400), 386, 1);
}

TEST (LevelMeter, BarFallsAndHoldWaitsFortyFiveTicks)
{
    LevelMeter meter (1);
    EXPECT_FLOAT_EQ (meter.barLevelDb (0), -60.0f);
    EXPECT_FLOAT_EQ (meter.holdLevelDb (0), -60.0f);

    meter.setLevel (0, 1.0f); // one loud peak lifts the bar at once
    EXPECT_FLOAT_EQ (meter.barLevelDb (0), 0.0f);
    EXPECT_FLOAT_EQ (meter.holdLevelDb (0), 0.0f);

    for (int tick = 1; tick <= 45; ++tick)
    {
        meter.setLevel (0, 0.0f);
        EXPECT_NEAR (meter.barLevelDb (0), std::max (-1.2f * static_cast<float> (tick), -60.0f), 1e-3f) << tick;
        EXPECT_FLOAT_EQ (meter.holdLevelDb (0), 0.0f) << tick;
    }
    for (int tick = 1; tick <= 70; ++tick)
    {
        meter.setLevel (0, 0.0f);
        EXPECT_FLOAT_EQ (meter.holdLevelDb (0), std::max (-static_cast<float> (tick), -60.0f)) << tick;
    }
    EXPECT_FLOAT_EQ (meter.barLevelDb (0), -60.0f);

    // A level at or above the hold restarts it; a lower one lets the bar fall to it only.
    meter.setLevel (0, 0.1f);
    EXPECT_NEAR (meter.holdLevelDb (0), -20.0f, 1e-4f);
    meter.setLevel (0, 0.01f);
    EXPECT_NEAR (meter.barLevelDb (0), -21.2f, 1e-4f);
    EXPECT_NEAR (meter.holdLevelDb (0), -20.0f, 1e-4f);
}

TEST (LevelMeter, HoldNearFullScaleDrawsTheClipMark)
{
    // Two channels of 36 pixels: bars of 15 with a 6 pixel gap.
    LevelMeter meter (2);
    meter.setSize (36, 300);
    EXPECT_EQ (meter.numChannels(), 2);
    meter.setLevel (0, 0.99f); // -0.09 dB: clip mark
    meter.setLevel (1, 0.5f);  // -6 dB: ordinary hold
    meter.setLevel (2, 1.0f);  // no such channel: ignored
    const auto image = displaytest::snapshot (meter);
    // The 1.5 pixel strip at y covers the row below y fully.
    const auto clipRow = static_cast<int> (300.0f - 300.0f * (60.0f - 0.0873f) / 60.0f) + 1;
    EXPECT_LT (kittest::channelDistance (image.getPixelAt (7, clipRow), juce::Colours::white), 10);
    // -6 dB: the strip from y 30.1 stands out above the bar in the primary text colour, not white.
    const auto hold = image.getPixelAt (28, 31);
    const auto bar = image.getPixelAt (28, 40);
    EXPECT_GT (hold.getPerceivedBrightness(), bar.getPerceivedBrightness() + 0.05f);
    EXPECT_LT (kittest::channelDistance (hold, palette::textPrimary),
               kittest::channelDistance (bar, palette::textPrimary));
    EXPECT_GT (kittest::channelDistance (hold, juce::Colours::white), 20);
    // The gap between the bars stays empty.
    EXPECT_FALSE (kittest::hasInk (image, { 16, 0, 4, 30 }, juce::Colours::black, 4));
}
} // namespace
