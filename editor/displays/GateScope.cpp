/*
 * Draws the gate history as a level trace, a filled gain area along the bottom and a dashed
 * threshold line over a grid. The content key and the renderer place entries through the same
 * geometry helpers, so the key follows the pixels that would be drawn. Parameter values are read
 * afresh on each call, and the history is only borrowed, so both sources must outlive the scope.
 */
#include "editor/displays/GateScope.h"

#include "editor/displays/DisplayGrid.h"
#include "ui_kit/DisplayContentKey.h"
#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"

#include <algorithm>
#include <cmath>

namespace cindral::ui
{
namespace
{
    namespace palette = qrl::tarn::palette;
    // A fully open gate fills the lowest 22% of the box: at 100 px high, gain 1 reaches 22 px and
    // gain 0.5 reaches 11 px.
    constexpr float gainAreaHeight = 0.22f;

    juce::Rectangle<float> plotBox (juce::Rectangle<float> bounds)
    {
        // The origin is fixed, so the bounds are taken to start at 0, 0. The clamps keep a very
        // small component from giving a negative size.
        return { 14.0f, 22.0f, std::max (bounds.getWidth() - 28.0f, 0.0f),
                 std::max (bounds.getHeight() - 44.0f, 0.0f) };
    }

    float levelY (juce::Rectangle<float> box, float levelDb)
    {
        return box.getBottom() - box.getHeight() * GateScope::levelFraction (levelDb);
    }

    float gainY (juce::Rectangle<float> box, float gateGain)
    {
        return box.getBottom() - gainAreaHeight * box.getHeight() * juce::jlimit (0.0f, 1.0f, gateGain);
    }
} // namespace

GateScope::GateScope (juce::AudioProcessorValueTreeState& parameterState, const GateHistory& gateHistory)
    : state (parameterState)
    , history (gateHistory)
{
}

float GateScope::value (const char* parameterID) const
{
    // An unknown ID yields 0, which for the gate switch reads as off.
    const auto* raw = state.getRawParameterValue (parameterID);
    return raw != nullptr ? raw->load() : 0.0f;
}

float GateScope::levelFraction (float levelDb) noexcept
{
    // Maps -90 dB to 0, -45 dB to 0.5 and 0 dB to 1; louder levels stay at the top edge.
    return juce::jlimit (0.0f, 1.0f, (levelDb - GateHistory::floorDb) / -GateHistory::floorDb);
}

std::uint64_t GateScope::contentKey()
{
    const auto box = plotBox (getLocalBounds().toFloat());
    qrl::tarn::DisplayContentKey key;
    // The title shows the threshold to 0.1 dB.
    key.add ({ value ("gateOn") >= 0.5f ? 1.0 : 0.0, std::round (value ("gateThresh") * 10.0f) });
    for (int i = 0; i < GateHistory::size; ++i)
    {
        // Reading by age rather than by ring slot keeps the key unchanged when an append moves the
        // write index but the picture looks the same.
        const auto& entry = history.oldestFirst (i);
        key.add ({ std::round (levelY (box, entry.levelDb)), std::round (gainY (box, entry.gateGain)) });
    }
    return key.value();
}

void GateScope::render (juce::Graphics& g, juce::Rectangle<float> bounds, double)
{
    qrl::tarn::drawPanel (g, bounds, 1.0f);
    const auto box = plotBox (bounds);
    drawDisplayGrid (g, box, 8, 3);

    juce::Path level, gain;
    // The gain outline starts and ends on the box's bottom edge so that it closes into a fillable
    // area, while the level path stays open for stroking.
    gain.startNewSubPath (box.getX(), box.getBottom());
    for (int i = 0; i < GateHistory::size; ++i)
    {
        const auto& entry = history.oldestFirst (i);
        // Dividing by size - 1 puts the oldest entry on the left edge and the newest exactly on
        // the right.
        const auto x =
            box.getX() + static_cast<float> (i) * box.getWidth() / static_cast<float> (GateHistory::size - 1);
        const auto y = levelY (box, entry.levelDb);
        if (i == 0)
            level.startNewSubPath (x, y);
        else
            level.lineTo (x, y);
        gain.lineTo (x, gainY (box, entry.gateGain));
    }
    gain.lineTo (box.getRight(), box.getBottom());
    gain.closeSubPath();

    g.setColour (palette::accentDeep.withAlpha (static_cast<juce::uint8> (0x40)));
    g.fillPath (gain);
    qrl::tarn::strokeWithGlow (g, level, palette::accent, 1.3f, 0.8f);

    const bool gateOn = value ("gateOn") >= 0.5f;
    const auto threshold = value ("gateThresh");
    const auto thresholdY = box.getBottom() - box.getHeight() * levelFraction (threshold);
    const float dashes[] = { 4.0f, 4.0f };
    g.setColour (gateOn ? palette::accentLight.withAlpha (0.9f) : palette::textMuted.withAlpha (0.5f));
    g.drawDashedLine (juce::Line<float> (box.getX(), thresholdY, box.getRight(), thresholdY), dashes, 2, 1.0f);

    const auto title = gateOn ? "Gate threshold " + juce::String (threshold, 1) + " dB" : juce::String ("Gate off");
    qrl::tarn::drawSectionLabel (g, title, { box.getX(), 4.0f, 300.0f, 16.0f }, juce::Justification::centredLeft, 0.7f);
    qrl::tarn::drawSectionLabel (g, "Input level  /  gate gain  (last 4 s)",
                                 { bounds.getWidth() - 314.0f, 4.0f, 300.0f, 16.0f }, juce::Justification::centredRight,
                                 0.7f);
    qrl::tarn::drawSectionLabel (g, "0 dB", { box.getX() + 4.0f, box.getY() + 3.0f, 60.0f, 12.0f },
                                 juce::Justification::centredLeft, 0.7f);
    qrl::tarn::drawSectionLabel (g, "-90 dB", { box.getX() + 4.0f, box.getBottom() - 15.0f, 60.0f, 12.0f },
                                 juce::Justification::centredLeft, 0.7f);
}
} // namespace cindral::ui
