/*
 * Draws the row of stage tiles and maps mouse positions back to them. Painting and hit testing
 * share tileWidth and tileX, so both follow the current width without a stored layout. The owner
 * pushes records in through setStage, which repaints only on a visible change, and clicks leave
 * through onToggle or onSelect. The strip changes neither its records nor its selection on a
 * click; the owner does that in response.
 */
#include "editor/ChainStrip.h"

#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>
#include <cmath>

namespace cindral::ui
{
namespace palette = qrl::tarn::palette;

namespace
{
    // withAlpha has a float and an 8-bit overload, and a plain int would be ambiguous between
    // them. Expects 0 to 255; larger values wrap.
    juce::uint8 byte (int alpha) { return static_cast<juce::uint8> (alpha); }
} // namespace

// The level tolerance absorbs small meter movement; texts and flag must match exactly.
bool StageRecord::sameAs (const StageRecord& other) const noexcept
{
    return title == other.title && detail == other.detail && active == other.active &&
           inactiveText == other.inactiveText && std::abs (level - other.level) <= 0.003f;
}

ChainStrip::ChainStrip() { setTitle ("Signal chain"); }

void ChainStrip::setStage (int index, const StageRecord& record)
{
    if (index < 0 || index >= numStages)
        return;
    auto& stored = stages[static_cast<size_t> (index)];
    // A level change smaller than a pixel of the bar is not worth a repaint.
    auto withStoredLevel = record;
    // With the stored level copied in, sameAs compares only the texts and the flag, and the level
    // is judged in pixels instead. On a strip 968 wide the bar is about 115.7 pixels: going from
    // 0.500 to 0.503 stays at 58 and is skipped, while 0.510 gives 59 and repaints. A skipped
    // record is not stored, so a slow drift is still measured against the last accepted level and
    // shows up in the end.
    withStoredLevel.level = stored.level;
    if (stored.sameAs (withStoredLevel) && levelPixels (stored.level) == levelPixels (record.level))
        return;
    stored = record;
    repaint();
}

const StageRecord& ChainStrip::getStage (int index) const
{
    // Clamps where setStage ignores, because a reference must be returned: -3 gives the first
    // stage and 9 the last.
    return stages[static_cast<size_t> (juce::jlimit (0, numStages - 1, index))];
}

int ChainStrip::levelPixels (float level) const noexcept
{
    // "No bar" gets its own value, -1, so that a change between no bar and an empty bar of 0
    // pixels still counts as visible.
    return level < 0.0f ? -1 : juce::roundToInt (levelBarWidth() * juce::jlimit (0.0f, 1.0f, level));
}

// Leaves 12 pixels on either side, matching the x + 12 at which paintTile starts the bar.
float ChainStrip::levelBarWidth() const noexcept { return tileWidth() - 24.0f; }

// The 130 is the five gaps of 26 between six tiles, the same 26 that tileX adds. At width 968 a
// tile is about 139.7 wide, and the last one starts at about 828.3 and ends at 968. Change the gap
// in both places.
float ChainStrip::tileWidth() const noexcept { return (static_cast<float> (getWidth()) - 130.0f) / 6.0f; }

float ChainStrip::tileX (int index) const noexcept { return static_cast<float> (index) * (tileWidth() + 26.0f); }

int ChainStrip::switchAt (juce::Point<float> p) const noexcept
{
    const auto c = tileWidth();
    for (int i = 0; i < numStages; ++i)
    {
        const auto x = tileX (i);
        // A 22 by 22 pixel zone centred on the power dot, which paintTile draws 13 pixels from the
        // tile's right edge and 13 from the top. Move the two together, or clicks will miss the
        // dot.
        if (p.x >= x + c - 24.0f && p.x < x + c - 2.0f && p.y >= 2.0f && p.y < 24.0f)
            return i;
    }
    return -1;
}

int ChainStrip::tileAt (juce::Point<float> p) const noexcept
{
    const auto c = tileWidth();
    for (int i = 0; i < numStages; ++i)
    {
        const auto x = tileX (i);
        if (p.x >= x && p.x < x + c && p.y >= 0.0f && p.y < static_cast<float> (getHeight()))
            return i;
    }
    return -1;
}

void ChainStrip::paint (juce::Graphics& g)
{
    for (int i = 0; i < numStages; ++i)
    {
        paintTile (g, i);
        if (i < numStages - 1)
            paintArrow (g, i);
    }
}

void ChainStrip::paintTile (juce::Graphics& g, int index) const
{
    const auto& stage = stages[static_cast<size_t> (index)];
    const auto c = tileWidth();
    const auto x = tileX (index);
    const auto h = static_cast<float> (getHeight());
    const auto isSelected = index == selected;
    const auto isHovered = index == hovered;

    // Half a pixel of inset keeps the outline within the tile, and the size is held at zero or
    // more for very narrow strips.
    const juce::Rectangle<float> tile (x + 0.5f, 0.5f, std::max (0.0f, c - 1.0f), std::max (0.0f, h - 1.0f));
    g.setColour (isSelected ? palette::accent.withAlpha (byte (33))
                            : juce::Colours::black.withAlpha (isHovered ? 0.18f : 0.26f));
    g.fillRoundedRectangle (tile, 6.0f);
    if (isSelected)
    {
        g.setColour (palette::accent);
        g.drawRoundedRectangle (tile, 6.0f, 1.2f);
    }
    else
    {
        g.setColour (palette::outline.withAlpha (byte (isHovered ? 255 : 178)));
        g.drawRoundedRectangle (tile, 6.0f, 1.0f);
    }

    // Text starts at 12 and so ends 28 pixels before the right edge, 4 short of the switch zone.
    const auto textWidth = std::max (0.0f, c - 40.0f);
    g.setColour ((stage.active ? palette::textPrimary : palette::textMuted).withAlpha (isSelected ? 0.95f : 0.82f));
    qrl::tarn::drawTrackedText (g, stage.title, { x + 12.0f, 6.0f, textWidth, 18.0f },
                                qrl::tarn::withTracking (qrl::tarn::serifFont (12.5f), 0.3f),
                                juce::Justification::centredLeft);

    g.setColour (stage.active ? palette::textSecondary : palette::textMuted.withAlpha (byte (178)));
    qrl::tarn::drawTrackedText (
        g, (stage.active ? stage.detail : stage.inactiveText).toUpperCase(), { x + 12.0f, 25.0f, textWidth, 14.0f },
        qrl::tarn::withTracking (qrl::tarn::serifFont (9.0f), 0.12f), juce::Justification::centredLeft);

    const juce::Point<float> power (x + c - 13.0f, 13.0f);
    if (index == hoveredSwitch)
    {
        g.setColour (palette::accentLight.withAlpha (byte (150)));
        g.drawEllipse (juce::Rectangle<float> (19.0f, 19.0f).withCentre (power), 1.0f);
    }
    if (stage.active)
    {
        g.setColour (palette::accent.withAlpha (byte (64)));
        g.fillEllipse (juce::Rectangle<float> (18.0f, 18.0f).withCentre (power));
        g.setColour (palette::accentLight);
        g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (power));
    }
    else
    {
        g.setColour (palette::track);
        g.drawEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (power), 1.2f);
    }

    // A negative level means the stage has no bar, so not even the track is drawn.
    if (stage.level >= 0.0f)
    {
        const auto barWidth = levelBarWidth();
        g.setColour (palette::track.withAlpha (byte (153)));
        g.fillRect (juce::Rectangle<float> (x + 12.0f, h - 6.0f, barWidth, 2.0f));
        g.setColour (stage.level > 0.97f ? palette::accentLight : palette::accent);
        g.fillRect (juce::Rectangle<float> (x + 12.0f, h - 6.0f,
                                            std::max (0.0f, barWidth * juce::jlimit (0.0f, 1.0f, stage.level)), 2.0f));
    }
}

void ChainStrip::paintArrow (juce::Graphics& g, int index) const
{
    const auto end = tileX (index) + tileWidth();
    const auto mid = static_cast<float> (getHeight()) / 2.0f;
    g.setColour (palette::outline);
    // The line and its tip take up 6 to 21 of the 26 pixel gap, clear of both tiles.
    g.drawLine (end + 6.0f, mid, end + 20.0f, mid, 1.0f);
    juce::Path tip;
    tip.addTriangle (end + 21.0f, mid, end + 16.0f, mid - 3.0f, end + 16.0f, mid + 3.0f);
    g.fillPath (tip);
}

void ChainStrip::mouseDown (const juce::MouseEvent& event)
{
    // Each switch zone lies inside its own tile and tiles never overlap, so the
    // zone test first, then the tile test, is the tile-by-tile order.
    if (const auto toggled = switchAt (event.position); toggled >= 0)
    {
        // A press in the zone is used up here even when no callback is set; it never falls through
        // to selecting the tile.
        if (onToggle)
            onToggle (toggled);
    }
    else if (const auto chosen = tileAt (event.position); chosen >= 0)
    {
        if (onSelect)
            onSelect (chosen);
    }
}

void ChainStrip::mouseMove (const juce::MouseEvent& event)
{
    const auto tile = tileAt (event.position);
    const auto powerSwitch = switchAt (event.position);
    setMouseCursor (tile >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    // Moves arrive far more often than the hovered tile or switch changes, so only a change
    // repaints.
    if (tile != hovered || powerSwitch != hoveredSwitch)
    {
        hovered = tile;
        hoveredSwitch = powerSwitch;
        repaint();
    }
}

void ChainStrip::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    if (hovered < 0 && hoveredSwitch < 0)
        return;
    hovered = -1;
    hoveredSwitch = -1;
    repaint();
}
} // namespace cindral::ui
