#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrl::tarn
{
// A row of equal segments, one per item, that follows the mouse: the hit test and
// the hovered segment. What a segment looks like and what a click does are the
// subclass's.
class TarnlightSegmentRow : public juce::Component
{
public:
    const juce::StringArray& getItems() const noexcept { return labels; }
    int getHovered() const noexcept { return hovered; }

    // Segment index under the position, or -1 outside the row.
    int segmentAt (juce::Point<float> position) const noexcept;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

protected:
    // The segments' names, shown in capitals.
    void setItems (const juce::StringArray& names);
    float segmentWidth() const noexcept;

private:
    juce::StringArray labels;
    int hovered = -1;
};
} // namespace qrl::tarn
