/*
 * Chooses the kit's serif family and measures, fits, elides, wraps and draws text with letter
 * spacing. drawTrackedText is the single-line path: it fits the font, elides what still does not
 * fit, then places the line itself. drawTrackedLines wraps first and sends each line down that
 * path, falling back to one line when the block is too tall. All widths come from
 * trackedTextWidth, so fitting, eliding and alignment agree with one another.
 */
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>
#include <cmath>

namespace qrl::tarn
{
namespace
{
    const juce::String lastResortSerif{ "Times New Roman" };
}

const juce::StringArray& preferredSerifFamilies()
{
    static const juce::StringArray families{ "Palatino Linotype", "Book Antiqua", "Georgia", "Constantia", "P052",
                                             "TeX Gyre Pagella",  "DejaVu Serif" };
    return families;
}

juce::String chooseSerifFamily (const juce::StringArray& installedNames)
{
    // The preference order decides, not the installed order: with Constantia and Georgia both
    // installed, Georgia wins.
    for (const auto& family : preferredSerifFamilies())
        if (installedNames.contains (family, true))
            return family;
    return lastResortSerif;
}

const juce::String& serifFamily()
{
    // A function-local static: initialised exactly once even when two editors race.
    static const juce::String family = chooseSerifFamily (juce::Font::findAllTypefaceNames());
    return family;
}

juce::Font serifFont (float height, int styleFlags) { return juce::Font (serifFamily(), height, styleFlags); }

juce::Font withTracking (juce::Font font, float kerning)
{
    font.setExtraKerningFactor (kerning);
    return font;
}

float trackedTextWidth (const juce::String& text, const juce::Font& font)
{
    if (text.isEmpty())
        return 0.0f;
    // Tracking is a fraction of the height, so at height 10 and tracking 0.2 the gap after the
    // last glyph is 2 pixels. Leaving it in would push centred text to the left.
    return font.getStringWidthFloat (text) - font.getExtraKerningFactor() * font.getHeight();
}

juce::Font fitTrackedFont (const juce::String& text, float maxWidth, const juce::Font& font)
{
    auto fitted = font;
    if (fitted.getHeight() < readableTextHeight)
        fitted.setHeight (readableTextHeight);

    const auto width = trackedTextWidth (text, fitted);
    // Text that fits is never enlarged beyond the floor. The test for a positive width protects
    // the division below.
    if (!(width > maxWidth && width > 0.0f))
        return fitted;

    // Glyphs and tracking both scale with height, so one proportion is enough: text 150 wide at
    // height 12 needs height 8 to fit 100, which is raised to the floor of 9.
    const auto height = juce::jlimit (readableTextHeight, 10000.0f, maxWidth * fitted.getHeight() / width);
    if (!juce::approximatelyEqual (height, fitted.getHeight()))
        fitted.setHeight (height);

    // At the floor: take tracking out of the gaps, as far as tightestTracking.
    const auto gaps = static_cast<float> (text.length() - 1);
    const auto kerning = fitted.getExtraKerningFactor();
    const auto excess = trackedTextWidth (text, fitted) - maxWidth;
    // In that example the text is 112.5 wide at height 9. With 11 characters the excess of 12.5 is
    // spread over 10 gaps, so tracking of 0.22 drops to about 0.08. A font already at or below the
    // limit keeps its tracking.
    if (excess > 0.0f && gaps > 0.0f && kerning > tightestTracking)
        fitted.setExtraKerningFactor (std::max (tightestTracking, kerning - excess / (gaps * fitted.getHeight())));
    return fitted;
}

juce::String elideTrackedText (const juce::String& text, float maxWidth, const juce::Font& font)
{
    // The tolerance absorbs rounding: a font fitted to exactly maxWidth could otherwise lose
    // letters.
    if (trackedTextWidth (text, font) <= maxWidth + 0.01f)
        return text;
    const auto ellipsis = juce::String::charToString (static_cast<juce::juce_wchar> (0x2026));
    for (auto length = text.length() - 1; length > 0; --length)
    {
        // Trimming avoids a space before the ellipsis, so "GAIN STAGE" cut after five characters
        // reads "GAIN" and then the ellipsis.
        const auto candidate = text.substring (0, length).trimEnd() + ellipsis;
        if (trackedTextWidth (candidate, font) <= maxWidth + 0.01f)
            return candidate;
    }
    // Returned even when the ellipsis alone is wider than maxWidth.
    return ellipsis;
}

void drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                      juce::Justification justification)
{
    if (text.isEmpty())
        return;

    const auto fitted = fitTrackedFont (text, area.getWidth(), font);
    const auto shown = elideTrackedText (text, area.getWidth(), fitted);
    const auto width = trackedTextWidth (shown, fitted);

    auto x = area.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getCentreX() - width / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - width;

    // Centres the span from ascent to descent: with ascent 9, descent 3 and centre 20 the baseline
    // is 23, and the text covers 14 to 26.
    const auto baseline = area.getCentreY() + (fitted.getAscent() - fitted.getDescent()) / 2.0f;

    g.setFont (fitted);
    // x already includes the justification, so the line is drawn from its left end.
    g.drawSingleLineText (shown, juce::roundToInt (x), juce::roundToInt (baseline), juce::Justification::left);
}

juce::StringArray wrapTrackedText (const juce::String& text, float maxWidth, const juce::Font& font, int maxLines)
{
    auto readable = font;
    if (readable.getHeight() < readableTextHeight)
        readable.setHeight (readableTextHeight);
    // With a limit of one line the text comes back whole even when too wide; drawTrackedLines
    // leaves the shrinking to drawTrackedText.
    if (maxLines <= 1 || trackedTextWidth (text, readable) <= maxWidth)
        return { text };

    juce::StringArray words;
    words.addTokens (text, " ", {});
    words.removeEmptyStrings();

    juce::StringArray lines;
    juce::String line;
    for (int i = 0; i < words.size(); ++i)
    {
        const auto longer = line.isEmpty() ? words[i] : line + " " + words[i];
        // An empty line takes its word whatever the width. A word too wide for a line therefore
        // gets one to itself and is elided at the end.
        if (line.isEmpty() || trackedTextWidth (longer, readable) <= maxWidth)
        {
            line = longer;
            continue;
        }
        if (lines.size() == maxLines - 1)
        {
            // The last line takes the rest and is elided where it runs out.
            for (int j = i; j < words.size(); ++j)
                line << " " << words[j];
            break;
        }
        lines.add (line);
        line = words[i];
    }
    lines.add (line);
    for (auto& each : lines)
        each = elideTrackedText (each, maxWidth, readable);
    return lines;
}

void drawTrackedLines (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                       juce::Justification justification, int maxLines)
{
    if (text.isEmpty())
        return;

    auto readable = font;
    if (readable.getHeight() < readableTextHeight)
        readable.setHeight (readableTextHeight);
    const auto lines = wrapTrackedText (text, area.getWidth(), readable, maxLines);
    const auto lineHeight = readable.getHeight() * 1.15f;
    // Three lines at height 10 need 34.5 pixels, so an area 30 high gets one fitted line instead.
    if (lines.size() <= 1 || lineHeight * static_cast<float> (lines.size()) > area.getHeight() + 0.5f)
    {
        drawTrackedText (g, text, area, font, justification);
        return;
    }

    // Two lines at height 10 in an area from 0 to 40 start at 8.5 and 20.
    auto y = area.getCentreY() - lineHeight * static_cast<float> (lines.size()) / 2.0f;
    for (const auto& line : lines)
    {
        drawTrackedText (g, line, { area.getX(), y, area.getWidth(), lineHeight }, readable, justification);
        y += lineHeight;
    }
}
} // namespace qrl::tarn
