#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qrl::tarn
{
// Serif families in order of preference. The first four are the house faces;
// the next three are their closest free relatives, present on Linux machines
// that have none of the house faces. "Times New Roman" is the last resort and
// is not in this list.
const juce::StringArray& preferredSerifFamilies();

// Picks the first preferred family whose name appears in installedNames
// (compared case-insensitively), else "Times New Roman".
juce::String chooseSerifFamily (const juce::StringArray& installedNames);

// The family every kit text uses, chosen once per process on first use.
const juce::String& serifFamily();

// The serif family at this height; styleFlags are juce::Font's (0 plain, 1 bold, 2 italic).
juce::Font serifFont (float height, int styleFlags = juce::Font::plain);

// A copy of font with extra letter spacing, as a fraction of its height.
juce::Font withTracking (juce::Font font, float kerning);

// Width of text on one line, without the tracking after its last glyph; 0 when empty.
float trackedTextWidth (const juce::String& text, const juce::Font& font);

// No kit text is drawn smaller than this (pixels at scale 1). Text that would
// need less is tightened, then elided with an ellipsis or wrapped instead.
constexpr float readableTextHeight = 9.0f;
// How far tracking may be tightened to make a line at the floor fit.
constexpr float tightestTracking = 0.04f;

// The font drawTrackedText uses: never below readableTextHeight; shrunk towards
// it, then its tracking tightened, so that the text fits maxWidth where it can.
juce::Font fitTrackedFont (const juce::String& text, float maxWidth, const juce::Font& font);

// text, cut at the end and closed with an ellipsis so that it fits maxWidth in
// font; unchanged when it fits.
juce::String elideTrackedText (const juce::String& text, float maxWidth, const juce::Font& font);

// Draws one line of text in area: fitted as fitTrackedFont does, elided when it
// still does not fit. Only the horizontal part of justification counts; the text
// is always centred vertically.
void drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                      juce::Justification justification);

// The lines drawTrackedLines puts text on: word-wrapped to maxWidth, at most
// maxLines (the last one elided); one line when it fits without shrinking.
juce::StringArray wrapTrackedText (const juce::String& text, float maxWidth, const juce::Font& font, int maxLines);

// Draws text on as many lines (up to maxLines) as it needs in area, the block
// centred vertically; where the lines do not fit the area's height, one fitted line.
void drawTrackedLines (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                       juce::Justification justification, int maxLines);
} // namespace qrl::tarn
