#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrl::tarn
{
// The inset rectangle of a component: half a pixel in on every side, so that
// one-pixel outlines fall exactly on pixel rows and columns.
juce::Rectangle<float> insetBounds (float width, float height);
juce::Rectangle<float> insetBounds (const juce::Component& component);

// The card and display frame: a faint black fill and a divider outline, both
// scaled by intensity (1 for the normal state).
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float intensity);

// Strokes path three times, wide and faint to thin and full, for a soft glow.
void strokeWithGlow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width, float intensity);

// A horizontal accent hairline at y that fades out to both ends, with a faint bloom.
void drawAccentLine (juce::Graphics& g, juce::Rectangle<float> area, float y, float intensity);

// A small tracked, upper-cased section title.
void drawSectionLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       juce::Justification justification, float alpha);

// Gives a text field the kit's field look and serif font.
void styleTextField (juce::TextEditor& editor, float fontHeight);
} // namespace qrl::tarn
