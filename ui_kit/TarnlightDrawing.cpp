/*
 * Shared drawing helpers that give panels, curves, accent lines, labels and text fields a common
 * look. The drawing functions keep no state of their own and work directly on the Graphics passed
 * in, leaving its colour or gradient fill changed. Colours come from the palette, apart from the
 * black panel fill and the colour a caller passes for a glow.
 */
#include "ui_kit/TarnlightDrawing.h"

#include "ui_kit/TarnlightFieldLook.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>
#include <cmath>

namespace qrl::tarn
{
namespace
{
    // Scales the colour's existing alpha instead of replacing it, so a half-transparent curve gets
    // a fainter glow. Clamping before the cast keeps a large factor from wrapping round to a small
    // alpha.
    juce::uint8 scaledAlpha (juce::Colour colour, float factor)
    {
        const auto scaled = std::lround (factor * static_cast<float> (colour.getAlpha()));
        return static_cast<juce::uint8> (std::clamp (scaled, 0L, 255L));
    }
} // namespace

juce::Rectangle<float> insetBounds (float width, float height)
{
    // A width of 10 gives 0.5 to 9.5; a width of 0 stays 0 instead of turning negative.
    return { 0.5f, 0.5f, std::max (0.0f, width - 1.0f), std::max (0.0f, height - 1.0f) };
}

juce::Rectangle<float> insetBounds (const juce::Component& component)
{
    return insetBounds (static_cast<float> (component.getWidth()), static_cast<float> (component.getHeight()));
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float intensity)
{
    constexpr float radius = 6.0f;
    g.setColour (juce::Colours::black.withAlpha (intensity * 0.22f));
    g.fillRoundedRectangle (area, radius);

    // The fill takes the whole area, but the outline moves in by half its thickness so that the
    // stroke does not spill over the edge.
    const juce::Rectangle<float> outlineArea{ area.getX() + 0.5f, area.getY() + 0.5f,
                                              std::max (0.0f, area.getWidth() - 1.0f),
                                              std::max (0.0f, area.getHeight() - 1.0f) };
    // withAlpha replaces the palette colour's own alpha, so intensity is the outline's final
    // opacity and belongs in 0 to 1.
    g.setColour (palette::divider.withAlpha (intensity));
    g.drawRoundedRectangle (outlineArea, radius, 1.0f);
}

void strokeWithGlow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width, float intensity)
{
    const auto stroke = [&] (float strokeWidth, juce::Colour strokeColour)
    {
        g.setColour (strokeColour);
        g.strokePath (path,
                      juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // The thin stroke must come last to stay crisp on top. For an opaque colour, width 1.5 and
    // intensity 1, the strokes are 10.5 wide at alpha 18, 4.5 at alpha 41 and 1.5 at full alpha;
    // intensity does not affect the last.
    stroke (width * 7.0f, colour.withAlpha (scaledAlpha (colour, intensity * 0.07f)));
    stroke (width * 3.0f, colour.withAlpha (scaledAlpha (colour, intensity * 0.16f)));
    stroke (width, colour);
}

void drawAccentLine (juce::Graphics& g, juce::Rectangle<float> area, float y, float intensity)
{
    // Accent with zero alpha, not transparent black, so that the hue stays the same along the
    // fade.
    const auto transparent = palette::accent.withAlpha (static_cast<juce::uint8> (0));
    const auto gradient = [&] (std::initializer_list<std::pair<double, float>> stops)
    {
        juce::ColourGradient result (transparent, area.getX(), y, transparent, area.getRight(), y, false);
        for (const auto& [position, alpha] : stops)
            result.addColour (position, palette::accent.withAlpha (alpha));
        return result;
    };

    // Brightest at 12 % of the width, then a long fade to the right.
    g.setGradientFill (
        gradient ({ { 0.12, intensity * 0.55f }, { 0.55, intensity * 0.35f }, { 0.9, intensity * 0.08f } }));
    // One pixel high and centred on y, so a y such as 10.5 fills exactly one row at scale 1. The
    // bloom below reaches 4 to either side.
    g.fillRect (juce::Rectangle<float>{ area.getX(), y - 0.5f, area.getWidth(), 1.0f });

    g.setGradientFill (gradient ({ { 0.15, intensity * 0.1f }, { 0.6, intensity * 0.05f } }));
    g.fillRect (juce::Rectangle<float>{ area.getX(), y - 4.0f, area.getWidth(), 8.0f });
}

void drawSectionLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       juce::Justification justification, float alpha)
{
    g.setColour (palette::textSecondary.withAlpha (alpha));
    drawTrackedText (g, text.toUpperCase(), area, withTracking (serifFont (9.0f), 0.25f), justification);
}

void styleTextField (juce::TextEditor& editor, float fontHeight)
{
    // The editor does not own the look it is given, so that shared object has to outlive its use
    // here.
    editor.setLookAndFeel (&detail::fieldLook());
    // The true also makes this the font for text typed later.
    editor.applyFontToAllText (serifFont (fontHeight), true);
    editor.setColour (juce::TextEditor::backgroundColourId, palette::background.darker (0.2f));
    editor.setColour (juce::TextEditor::outlineColourId, palette::outline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, palette::accent);
    editor.setColour (juce::TextEditor::textColourId, palette::textPrimary);

    // setIndents always relays out and repaints; only call it for a real change.
    if (editor.getLeftIndent() != 8 || editor.getTopIndent() != 4)
        editor.setIndents (8, 4);
}
} // namespace qrl::tarn
