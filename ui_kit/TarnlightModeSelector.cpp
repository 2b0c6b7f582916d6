/*
 * Shows the choices of a parameter as a row of segments and keeps the selected one in step with
 * it. A click only asks the attachment to change the parameter; the attachment's callback then
 * updates the selection and repaints, so clicks, host automation and undo take the same path.
 * Geometry, hover and hit testing come from the base class.
 */
#include "ui_kit/TarnlightModeSelector.h"

#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>
#include <cmath>

namespace qrl::tarn
{
TarnlightModeSelector::TarnlightModeSelector (juce::AudioProcessorValueTreeState& state, const char* parameterID)
{
    // An unknown ID or a parameter of another type leaves the attachment null. The component can
    // still be painted, but mouseDown then does nothing.
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (parameterID));
    if (choice == nullptr)
        return;

    setItems (choice->choices);
    setTitle (choice->getName (1024));

    attachment = std::make_unique<juce::ParameterAttachment> (
        *choice,
        [this] (float value)
        {
            // The attachment passes the plain value, which for a choice parameter is the index as
            // a float.
            selected = juce::roundToInt (value);
            repaint();
        },
        state.undoManager);
    // Runs the callback once with the current value; until then the selection is 0 whatever the
    // parameter holds.
    attachment->sendInitialUpdate();
}

void TarnlightModeSelector::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const auto& items = getItems();
    const auto count = items.size();
    const auto columnWidth = segmentWidth();
    // The corner radius grows with the height up to 7: a row 21 high gets 6, one 30 high gets 7
    // instead of 8.7.
    const auto radius = std::min (std::max (0.0f, height - 1.0f) * 0.3f, 7.0f);
    const auto innerRadius = std::max (0.0f, radius - 1.0f);

    const auto frame = insetBounds (width, height);
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (71)));
    g.fillRoundedRectangle (frame, radius);
    g.setColour (palette::outline.withAlpha (static_cast<juce::uint8> (191)));
    g.drawRoundedRectangle (frame, radius, 1.0f);

    // Four or more names get tighter letter spacing, as each column is narrower.
    const auto font = withTracking (serifFont (fontHeight), count < 4 ? 0.24f : 0.1f);
    const auto enabled = isEnabled();

    for (int i = 0; i < count; ++i)
    {
        const auto left = static_cast<float> (i) * columnWidth;
        const auto x0 = left + 1.5f;
        const auto w = std::max (0.0f, columnWidth - 3.0f);
        const auto h = std::max (0.0f, height - 3.0f);
        const juce::Rectangle<float> segment{ x0, 1.5f, w, h };

        if (i == selected)
        {
            // The halo is 2 pixels larger than the segment on each side and must be drawn first,
            // so that only its rim shows around the gradient.
            g.setColour (palette::accent.withAlpha (static_cast<juce::uint8> (41)));
            g.fillRoundedRectangle ({ x0 - 2.0f, -0.5f, w + 4.0f, h + 4.0f }, radius + 1.0f);
            g.setGradientFill (juce::ColourGradient (palette::accent.withAlpha (static_cast<juce::uint8> (235)), 0.0f,
                                                     1.5f, palette::accentDeep, 0.0f, h + 1.5f, false));
            g.fillRoundedRectangle (segment, innerRadius);
            g.setColour (palette::accentLight.withAlpha (static_cast<juce::uint8> (140)));
            g.drawRoundedRectangle (segment, innerRadius, 1.0f);
        }
        else if (i == getHovered())
        {
            g.setColour (palette::textPrimary.withAlpha (static_cast<juce::uint8> (10)));
            g.fillRoundedRectangle (segment, innerRadius);
        }

        // The fills above changed the current colour, so it is set again for the text. The
        // selected name keeps its full colour even when the selector is disabled.
        if (i == selected)
            g.setColour (palette::textPrimary);
        else
            g.setColour (enabled ? palette::textSecondary
                                 : palette::textSecondary.withAlpha (static_cast<juce::uint8> (128)));
        drawTrackedText (g, items[i], { left + 4.0f, 0.0f, std::max (0.0f, columnWidth - 8.0f), height }, font,
                         juce::Justification::centred);
    }
}

void TarnlightModeSelector::mouseDown (const juce::MouseEvent& event)
{
    // A right click is the editor's (a context menu), not a choice.
    if (event.mods.isPopupMenu())
        return;
    // A negative index means no segment was hit. Clicking the current choice is ignored, so it
    // does not send the host an empty gesture.
    const auto segment = segmentAt (event.position);
    if (attachment != nullptr && segment >= 0 && segment != selected)
        attachment->setValueAsCompleteGesture (static_cast<float> (segment));
}
} // namespace qrl::tarn
