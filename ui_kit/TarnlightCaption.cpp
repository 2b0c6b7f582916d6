/*
 * Paints one centred line of letter-spaced serif text from public fields that are read afresh at
 * each paint; assigning to one does not repaint, so the caller must call repaint() afterwards.
 */
#include "ui_kit/TarnlightCaption.h"

#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

namespace qrl::tarn
{
TarnlightCaption::TarnlightCaption (const juce::String& initialText, float height, float letterSpacing)
    : text (initialText)
    , fontHeight (height)
    , tracking (letterSpacing)
    , colour (palette::textPrimary.withAlpha (static_cast<juce::uint8> (219)))
{
    setInterceptsMouseClicks (false, false);
}

void TarnlightCaption::paint (juce::Graphics& g)
{
    g.setColour (colour);
    drawTrackedText (g, text, getLocalBounds().toFloat(), withTracking (serifFont (fontHeight), tracking),
                     juce::Justification::centred);
}
} // namespace qrl::tarn
