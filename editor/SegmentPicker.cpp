/*
 * Paints a row of equally wide segments, marking the selected and the hovered one, and reports
 * presses on them. A press only calls onSelect; the selection is not changed here, so the
 * highlight moves once selected is set elsewhere and the picker is repainted.
 */
#include "editor/SegmentPicker.h"

#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>

namespace cindral::ui
{
namespace palette = qrl::tarn::palette;

SegmentPicker::SegmentPicker (const juce::StringArray& givenItems)
{
    setItems (givenItems);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SegmentPicker::paint (juce::Graphics& g)
{
    // Colour::withAlpha takes either a uint8 from 0 to 255 or a float from 0 to 1; the cast picks
    // the first, so 71 means roughly 28 percent.
    const auto byte = [] (int alpha) { return static_cast<juce::uint8> (alpha); };
    const auto area = qrl::tarn::insetBounds (*this);
    const auto height = static_cast<float> (getHeight());

    g.setColour (juce::Colours::black.withAlpha (byte (71)));
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (palette::outline.withAlpha (byte (191)));
    g.drawRoundedRectangle (area, 5.0f, 1.0f);

    const auto font = qrl::tarn::withTracking (qrl::tarn::serifFont (9.5f), 0.14f);
    const auto& items = getItems();
    const auto sw = segmentWidth();
    for (int i = 0; i < items.size(); ++i)
    {
        const auto x = static_cast<float> (i) * sw;
        // The inset leaves 3 pixels between neighbours: with sw = 60, the second fill runs from
        // 61.5 to 118.5. The limits stop a very small picker from producing negative sizes.
        const juce::Rectangle<float> segment (x + 1.5f, 1.5f, std::max (0.0f, sw - 3.0f),
                                              std::max (0.0f, height - 3.0f));
        // Selection is tested first, so hovering over the selected segment does not alter its
        // fill.
        if (i == selected)
        {
            g.setGradientFill (juce::ColourGradient (palette::accent.withAlpha (byte (217)), 0.0f, 0.0f,
                                                     palette::accentDeep, 0.0f, height, false));
            g.fillRoundedRectangle (segment, 4.0f);
        }
        else if (i == getHovered())
        {
            g.setColour (palette::textPrimary.withAlpha (byte (13)));
            g.fillRoundedRectangle (segment, 4.0f);
        }

        g.setColour (i == selected ? palette::textPrimary : palette::textSecondary);
        qrl::tarn::drawTrackedText (g, items[i], { x + 4.0f, 0.0f, std::max (0.0f, sw - 8.0f), height }, font,
                                    juce::Justification::centred);
    }
}

void SegmentPicker::mouseDown (const juce::MouseEvent& event)
{
    const auto segment = segmentAt (event.position);
    // Pressing the segment that is already selected calls onSelect too, so the handler must cope
    // with repeats.
    if (segment >= 0 && onSelect)
        onSelect (segment);
}
} // namespace cindral::ui
