/*
 * Turns per-tick peaks into a bar that rises at once and falls at a fixed rate, with a marker that
 * waits at the highest peak before falling. The ballistics count calls rather than time, so
 * setLevel must be called for each channel at a steady tick, in silence too. Painting only reads
 * the stored state, and a repaint is requested when the rounded pixel rows change.
 */
#include "editor/displays/LevelMeter.h"

#include "ui_kit/TarnlightPalette.h"

#include <algorithm>
#include <cmath>

namespace cindral::ui
{
namespace
{
    namespace palette = qrl::tarn::palette;
    constexpr float barGap = 6.0f;
    constexpr float clipMarkDb = -0.5f;
} // namespace

// Any count other than 2 becomes a single channel, which keeps later indexing inside the two
// stored meters.
LevelMeter::LevelMeter (int numChannels)
    : channels (numChannels == 2 ? 2 : 1)
{
    // Clicks on the meter go to whatever lies behind it.
    setInterceptsMouseClicks (false, false);
}

void LevelMeter::setLevel (int channel, float peak)
{
    if (channel < 0 || channel >= channels)
        return;
    auto& meter = meters[static_cast<size_t> (channel)];
    const auto before = drawnState (meter);
    // Zero and negative peaks skip the logarithm and take the floor directly.
    const auto db = peak > 0.0f ? std::max (20.0f * std::log10 (peak), floorDb) : floorDb;

    // A louder peak wins immediately, while a quieter one lets the bar drop by at most 1.2 dB:
    // from -10 dB, a -30 dB peak gives -11.2 dB.
    meter.level = std::max (meter.level - fallPerUpdateDb, db);
    // An equal peak also restarts the wait. After 45 quieter updates, about 1.5 s at 33 ms, the
    // marker falls 1 dB per update.
    if (db >= meter.hold)
    {
        meter.hold = db;
        meter.holdCounter = holdUpdates;
    }
    else if (meter.holdCounter > 0)
    {
        --meter.holdCounter;
    }
    else
    {
        meter.hold = std::max (meter.hold - holdFallPerUpdateDb, floorDb);
    }
    if (drawnState (meter) != before)
        repaint();
}

float LevelMeter::yOf (float db) const noexcept
{
    const auto height = static_cast<float> (getHeight());
    // The floor maps to the bottom row and 0 dB to row 0; -30 dB lies halfway.
    return height - height * juce::jlimit (0.0f, 1.0f, (db - floorDb) / -floorDb);
}

// What a channel looks like in whole pixels: the bar's top row, the hold
// marker's row and whether the marker is the clip mark.
std::array<int, 3> LevelMeter::drawnState (const Channel& meter) const noexcept
{
    return { juce::roundToInt (yOf (meter.level)), juce::roundToInt (yOf (meter.hold)),
             meter.hold > clipMarkDb ? 1 : 0 };
}

float LevelMeter::barLevelDb (int channel) const noexcept
{
    // An out-of-range channel is clamped to 0 or 1. On a one-channel meter, channel 1 stays at the
    // floor because setLevel rejects it.
    return meters[static_cast<size_t> (juce::jlimit (0, 1, channel))].level;
}

float LevelMeter::holdLevelDb (int channel) const noexcept
{
    return meters[static_cast<size_t> (juce::jlimit (0, 1, channel))].hold;
}

void LevelMeter::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    // Two channels share the width left after one gap: 30 px gives two bars of 12 px.
    const auto barWidth =
        std::max ((width - static_cast<float> (channels - 1) * barGap) / static_cast<float> (channels), 0.0f);

    for (int c = 0; c < channels; ++c)
    {
        const auto& meter = meters[static_cast<size_t> (c)];
        const auto x = static_cast<float> (c) * (barWidth + barGap);
        const juce::Rectangle<float> bar (x, 0.0f, barWidth, height);

        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x59)));
        g.fillRoundedRectangle (bar, std::min (2.0f, barWidth * 0.5f));

        // The gradient spans the full height rather than the bar, so a given level has the same
        // colour however high the bar reaches.
        g.setGradientFill (
            juce::ColourGradient (palette::accentDeep, 0.0f, height, palette::accentLight, 0.0f, 0.0f, false));
        const auto top = yOf (meter.level);
        g.fillRect (juce::Rectangle<float> (x, top, barWidth, height - top));

        g.setColour (meter.hold > clipMarkDb ? juce::Colours::white
                                             : palette::textPrimary.withAlpha (static_cast<juce::uint8> (0xCC)));
        g.fillRect (juce::Rectangle<float> (x, yOf (meter.hold), barWidth, 1.5f));
    }

    g.setColour (palette::divider);
    // The scale lines are drawn last so that they stay visible over the bars.
    for (const auto db : { -6.0f, -12.0f, -24.0f, -48.0f })
        g.fillRect (juce::Rectangle<float> (0.0f, yOf (db), width, 0.6f));
}
} // namespace cindral::ui
