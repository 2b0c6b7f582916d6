#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace cindral::ui
{
// A row of labelled segments that reports clicks; the owner decides what is
// selected and repaints after changing it.
class SegmentPicker : public juce::Component
{
public:
    explicit SegmentPicker (const juce::StringArray& items);

    int selected = 0;
    // Called on every press of a segment, also the selected one.
    std::function<void (int)> onSelect;

    const juce::StringArray& getItems() const noexcept { return items; }
    int getHovered() const noexcept { return hovered; }
    int segmentAt (juce::Point<float> position) const noexcept;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    float segmentWidth() const noexcept;

    juce::StringArray items;
    int hovered = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentPicker)
};
} // namespace cindral::ui
