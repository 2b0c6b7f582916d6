/*
 * Paints an editor's fixed top and bottom bands from strings given at construction. Both painters
 * share one wordmark and lay their own alpha over palette colours. The header works at fixed pixel
 * offsets and ignores its own size, while the footer measures itself on each paint. Whatever
 * follows the wordmark is placed by its measured width, so it must be measured in the font it is
 * drawn in.
 */
#include "ui_kit/TarnlightHeader.h"

#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>

namespace qrl::tarn
{
namespace
{
    const juce::String wordmark{ "TARNLIGHT" };

    // Replaces the colour's alpha with a byte from 0 to 255. The cast selects JUCE's uint8
    // overload rather than the float one, so 209 means about 82% opaque.
    juce::Colour alphaByte (juce::Colour colour, int alpha)
    {
        return colour.withAlpha (static_cast<juce::uint8> (alpha));
    }
} // namespace

TarnlightHeader::TarnlightHeader (const juce::String& name, const juce::String& line)
    : productName (name)
    , tagline (line)
{
    setInterceptsMouseClicks (false, false);
}

void TarnlightHeader::setDividers (std::vector<float> xPositions)
{
    dividers = std::move (xPositions);
    repaint();
}

void TarnlightHeader::paint (juce::Graphics& g)
{
    const auto left = juce::Justification::centredLeft;

    const auto wordmarkFont = withTracking (serifFont (10.5f), 0.5f);
    g.setColour (alphaByte (palette::textPrimary, 209));
    drawTrackedText (g, wordmark, { 34.0f, 10.0f, 200.0f, 16.0f }, wordmarkFont, left);

    g.setColour (palette::outline);
    // The wordmark starts at 34, so 48 leaves a gap of 14 after it. At 17.5 the 1 pixel rule is
    // centred in the wordmark's box, which runs from 10 to 26.
    g.fillRect (juce::Rectangle<float>{ 48.0f + trackedTextWidth (wordmark, wordmarkFont), 17.5f, 38.0f, 1.0f });

    g.setColour (alphaByte (palette::textPrimary, 235));
    drawTrackedText (g, productName.toUpperCase(), { 33.0f, 29.0f, textWidth, 34.0f },
                     withTracking (serifFont (33.0f, juce::Font::bold), 0.04f), left);

    g.setColour (alphaByte (palette::textSecondary, 230));
    drawTrackedText (g, tagline.toUpperCase(), { 34.0f, 61.0f, textWidth, 13.0f },
                     withTracking (serifFont (9.0f), 0.27f), left);

    g.setColour (alphaByte (palette::outline, 178));
    for (const auto x : dividers)
        g.fillRect (juce::Rectangle<float>{ x, 40.0f, 1.0f, 23.0f });
}

TarnlightFooter::TarnlightFooter (const juce::String& versionText)
    : version (versionText)
{
    setInterceptsMouseClicks (false, false);
}

void TarnlightFooter::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto textHeight = std::max (0.0f, static_cast<float> (getHeight()) - 4.0f);

    g.setColour (palette::divider);
    g.fillRect (juce::Rectangle<float>{ 0.0f, 0.0f, width, 1.0f });

    const auto muted = alphaByte (palette::textMuted, 217);
    g.setColour (muted);
    drawTrackedText (g, "v" + version, { 0.0f, 4.0f, width, textHeight }, withTracking (serifFont (10.0f), 0.2f),
                     juce::Justification::centredRight);

    const auto brandFont = withTracking (serifFont (9.0f), 0.5f);
    // drawSingleLineText takes a baseline, not a box, so half the difference of ascent and descent
    // is added to the middle of the text area. For a footer 24 high, textHeight is 20 and that
    // middle is 14.
    const auto baseline =
        juce::roundToInt (4.0f + textHeight / 2.0f + (brandFont.getAscent() - brandFont.getDescent()) / 2.0f);
    g.setFont (brandFont);
    g.drawSingleLineText (wordmark, 0, baseline);

    g.setColour (alphaByte (palette::textMuted, 153));
    g.setFont (withTracking (serifFont (9.5f, juce::Font::italic), 0.04f));
    g.drawSingleLineText ("by Quorrel", juce::roundToInt (trackedTextWidth (wordmark, brandFont) + 7.0f), baseline);
}
} // namespace qrl::tarn
