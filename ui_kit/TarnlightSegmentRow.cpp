/*
 * Turns mouse positions into segment indices by dividing the row's width equally, and repaints
 * when the hovered segment changes.
 */
#include "ui_kit/TarnlightSegmentRow.h"

#include <algorithm>

namespace qrl::tarn
{
void TarnlightSegmentRow::setItems (const juce::StringArray& names)
{
    labels.clear();
    for (const auto& name : names)
        labels.add (name.toUpperCase());
}

float TarnlightSegmentRow::segmentWidth() const noexcept
{
    // Counting at least one segment avoids a division by zero in an empty row.
    return static_cast<float> (getWidth()) / static_cast<float> (std::max (1, labels.size()));
}

int TarnlightSegmentRow::segmentAt (juce::Point<float> position) const noexcept
{
    if (labels.isEmpty() || position.x < 0.0f || position.x >= static_cast<float> (getWidth()) || position.y < 0.0f ||
        position.y >= static_cast<float> (getHeight()))
        return -1;
    // With 3 items over 90 pixels, x = 65 gives 65 / 30, so segment 2. The cap catches a quotient
    // rounded up to the item count at the right edge.
    return std::min (labels.size() - 1, static_cast<int> (position.x / segmentWidth()));
}

void TarnlightSegmentRow::mouseMove (const juce::MouseEvent& event)
{
    const auto segment = segmentAt (event.position);
    if (segment != hovered)
    {
        hovered = segment;
        repaint();
    }
}

void TarnlightSegmentRow::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    repaint();
}
} // namespace qrl::tarn
