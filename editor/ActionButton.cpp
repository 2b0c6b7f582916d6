/*
 * Draws a labelled outline and turns a mouse release into the owner's callback. The hover flag
 * links the two halves: entering and leaving set it and ask for a repaint, and painting picks the
 * fill, outline and text colours from it.
 */
#include "editor/ActionButton.h"

#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>

namespace cindral::ui
{
namespace palette = qrl::tarn::palette;

ActionButton::ActionButton (const juce::String& givenText)
    : text (givenText)
{
    setTitle (text);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ActionButton::paint (juce::Graphics& g)
{
    const auto area = qrl::tarn::insetBounds (*this);
    g.setColour (juce::Colours::black.withAlpha (hover ? 0.12f : 0.25f));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (hover ? palette::accent : palette::outline);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    g.setColour (hover ? palette::accentLight : palette::textSecondary);
    // Upper case is for drawing only; getText and the title keep the text as given.
    qrl::tarn::drawTrackedText (g, text.toUpperCase(),
                                { 0.5f, 1.0f, std::max (0.0f, static_cast<float> (getWidth()) - 1.0f),
                                  std::max (0.0f, static_cast<float> (getHeight()) - 1.0f) },
                                qrl::tarn::withTracking (qrl::tarn::serifFont (9.5f), 0.22f),
                                juce::Justification::centred);
}

void ActionButton::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void ActionButton::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void ActionButton::mouseUp (const juce::MouseEvent& event)
{
    // JUCE sends the release to the component that took the press, even when the pointer has since
    // left it, so the position decides. The right and bottom edges count as outside: at width 84,
    // x = 83.9 is in and x = 84 is out.
    const auto inside = event.position.x >= 0.0f && event.position.x < static_cast<float> (getWidth()) &&
                        event.position.y >= 0.0f && event.position.y < static_cast<float> (getHeight());
    if (inside && onClick)
        onClick();
}
} // namespace cindral::ui
