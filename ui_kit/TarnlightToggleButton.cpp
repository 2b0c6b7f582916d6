/*
 * Shows an on/off pill whose state comes either from a parameter or from the button itself. When
 * bound, a click only writes to the parameter, and the attachment's callback then updates the
 * state and repaints, so host automation and clicks take the same path. When unbound, mouseUp
 * flips the state through setOn and reports it through onChange.
 */
#include "ui_kit/TarnlightToggleButton.h"

#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightParameterHelpers.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>

namespace qrl::tarn
{
TarnlightToggleButton::TarnlightToggleButton (juce::AudioProcessorValueTreeState& state, const char* parameterID,
                                              const juce::String& givenCaption)
{
    // A null ID is never looked up; like an ID that names no parameter, it leaves the button
    // unbound.
    auto* parameter = parameterID != nullptr ? state.getParameter (parameterID) : nullptr;
    caption = controlCaption (givenCaption, parameter);
    setTitle (caption);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    if (parameter == nullptr)
        return;

    // The callback captures this. The attachment is the last member declared and so the first
    // destroyed, which ends the callbacks before the state they write goes away.
    attachment = std::make_unique<juce::ParameterAttachment> (
        *parameter,
        [this] (float value)
        {
            on = value >= 0.5f;
            repaint();
        },
        state.undoManager);
    // Creating the attachment does not run the callback, so without this call the pill would show
    // off until the parameter next changed.
    attachment->sendInitialUpdate();
}

void TarnlightToggleButton::paint (juce::Graphics& g)
{
    const auto area = insetBounds (*this);
    const auto byte = [] (int alpha) { return static_cast<juce::uint8> (alpha); };

    g.setColour (on ? palette::accent.withAlpha (byte (51)) : juce::Colours::black.withAlpha (byte (hover ? 38 : 64)));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (on ? palette::accent : palette::outline.withAlpha (byte (hover ? 255 : 217)));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    g.setColour (on ? palette::accentLight : palette::textSecondary);
    drawTrackedText (g, caption,
                     { 0.5f, 1.0f, std::max (0.0f, static_cast<float> (getWidth()) - 1.0f),
                       std::max (0.0f, static_cast<float> (getHeight()) - 1.0f) },
                     withTracking (serifFont (fontHeight), 0.22f), juce::Justification::centred);
}

void TarnlightToggleButton::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void TarnlightToggleButton::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void TarnlightToggleButton::mouseUp (const juce::MouseEvent& event)
{
    // The release arrives here even when the mouse was dragged off the button, so the position
    // decides whether it counts as a click.
    const auto inside = event.position.x >= 0.0f && event.position.x < static_cast<float> (getWidth()) &&
                        event.position.y >= 0.0f && event.position.y < static_cast<float> (getHeight());
    // A right click is the editor's (a context menu), not a flip.
    if (!inside || event.mods.isPopupMenu())
        return;
    if (attachment != nullptr)
    {
        // The state is not touched here: it changes when the parameter reports back. onChange is
        // not called for a bound button.
        attachment->setValueAsCompleteGesture (on ? 0.0f : 1.0f);
        return;
    }
    setOn (!on);
    if (onChange)
        onChange (on);
}

void TarnlightToggleButton::setOn (bool shouldBeOn)
{
    // A bound button ignores this call, since the parameter owns its state and the two could
    // otherwise disagree.
    if (attachment != nullptr || on == shouldBeOn)
        return;
    on = shouldBeOn;
    repaint();
}
} // namespace qrl::tarn
