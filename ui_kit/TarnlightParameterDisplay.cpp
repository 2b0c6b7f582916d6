/*
 * Sets up and paints a slider's value label. The colours are stored under the label's ids and read
 * back in paint, while the font and the text scaling are fixed there.
 */
#include "ui_kit/TarnlightParameterDisplay.h"

#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>
#include <cmath>

namespace qrl::tarn
{
TarnlightParameterDisplay::TarnlightParameterDisplay()
{
    setJustificationType (juce::Justification::centred);
    setColour (textColourId, palette::textPrimary);
    setColour (backgroundColourId, palette::background.withAlpha (static_cast<juce::uint8> (102)));
    setColour (outlineColourId, palette::outline.withAlpha (static_cast<juce::uint8> (191)));
    setColour (textWhenEditingColourId, palette::textPrimary);
    setColour (outlineWhenEditingColourId, palette::accent);
    setMinimumHorizontalScale (0.8f);
}

void TarnlightParameterDisplay::paint (juce::Graphics& g)
{
    const auto area = insetBounds (*this);
    g.setColour (findColour (backgroundColourId));
    g.fillRect (area);

    const auto editing = isBeingEdited();
    g.setColour (findColour (editing ? outlineWhenEditingColourId : outlineColourId));
    juce::Path frame;
    frame.addRectangle (area);
    g.strokePath (frame, juce::PathStrokeType (1.0f));
    // While editing, the label's child text editor shows the text, so painting it here as well
    // would double it.
    if (editing)
        return;

    const auto base = findColour (textColourId);
    const auto factor = isEnabled() ? 0.92f : 0.45f;
    // Scales the text colour's own alpha: 255 becomes 235 when enabled and 115 when disabled. The
    // limit is a long to match the type lround returns.
    const auto alpha = std::min (255L, std::lround (static_cast<float> (base.getAlpha()) * factor));
    g.setColour (base.withAlpha (static_cast<juce::uint8> (alpha)));
    g.setFont (withTracking (serifFont (13.0f), 0.08f));
    // The box starts at y 1 to set the text one pixel lower. The 0.8 repeats the constructor's
    // minimum scale, which this call does not read.
    g.drawFittedText (getText(), { 0, 1, getWidth(), getHeight() }, juce::Justification::centred, 1, 0.8f);
}
} // namespace qrl::tarn
