/*
 * Paints a text pill from its enabled, selected, hover and flat states and reports clicks through
 * onClick. The mouse handlers and setters change one state each and ask for a repaint; paint then
 * derives every colour afresh from those states. Selection is set from outside through
 * setSelected, as a click does not change it here.
 */
#include "ui_kit/TarnlightTextButton.h"

#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>

namespace qrl::tarn
{
TarnlightTextButton::TarnlightTextButton (const juce::String& initialText, float height)
    : text (initialText)
    , fontHeight (height)
{
    setTitle (text);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
}

void TarnlightTextButton::setText (const juce::String& newText)
{
    if (newText == text)
        return;
    text = newText;
    // The title is what accessibility clients read, so it has to follow the text.
    setTitle (text);
    repaint();
}

void TarnlightTextButton::setSelected (bool shouldBeSelected)
{
    if (shouldBeSelected == selected)
        return;
    selected = shouldBeSelected;
    repaint();
}

void TarnlightTextButton::paint (juce::Graphics& g)
{
    const auto enabled = isEnabled();
    const auto byte = [] (int alpha) { return static_cast<juce::uint8> (alpha); };

    if (!flat)
    {
        const auto area = insetBounds (*this);
        g.setColour (selected ? palette::accent.withAlpha (byte (51))
                              : juce::Colours::black.withAlpha (byte (hover ? 38 : 64)));
        g.fillRoundedRectangle (area, 4.0f);

        // Selection outranks the disabled state for the frame, while the text below tests disabled
        // first: a selected button that is disabled keeps its accent frame but shows muted text.
        if (selected)
            g.setColour (palette::accent);
        else
            g.setColour (palette::outline.withAlpha (byte (!enabled ? 102 : (hover ? 255 : 217))));
        g.drawRoundedRectangle (area, 4.0f, 1.0f);
    }

    if (!enabled)
        g.setColour (palette::textMuted.withAlpha (byte (128)));
    else if (selected)
        g.setColour (palette::accentLight);
    else
        g.setColour (hover ? palette::textPrimary : palette::textSecondary);

    // The text area starts 1 pixel down and runs to the bottom edge, so its centre sits half a
    // pixel below the button's. The max calls keep a tiny button from giving a negative size.
    drawTrackedText (g, text,
                     { 3.5f, 1.0f, std::max (0.0f, static_cast<float> (getWidth()) - 7.0f),
                       std::max (0.0f, static_cast<float> (getHeight()) - 1.0f) },
                     withTracking (serifFont (fontHeight), 0.22f), juce::Justification::centred);
}

void TarnlightTextButton::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void TarnlightTextButton::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void TarnlightTextButton::mouseUp (const juce::MouseEvent& event)
{
    // JUCE sends the release to the component that was pressed, even when the mouse has left it,
    // so dragging off before letting go cancels the click.
    const auto inside = event.position.x >= 0.0f && event.position.x < static_cast<float> (getWidth()) &&
                        event.position.y >= 0.0f && event.position.y < static_cast<float> (getHeight());
    if (inside && isEnabled() && onClick)
        onClick();
}

void TarnlightTextButton::enablementChanged() { repaint(); }
} // namespace qrl::tarn
