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

// The font drawTrackedText uses: shrunk so that the text fits maxWidth, else unchanged.
juce::Font fitTrackedFont (const juce::String& text, float maxWidth, const juce::Font& font);

// Draws one line of text in area, shrinking the font when the text is too wide.
// Only the horizontal part of justification counts; the text is always centred vertically.
void drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                      juce::Justification justification);
} // namespace qrl::tarn
