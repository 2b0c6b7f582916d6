#pragma once

#include "ui_kit/TarnlightSegmentRow.h"

#include <functional>

namespace cindral::ui
{
// A row of labelled segments that reports clicks; the owner decides what is
// selected and repaints after changing it.
class SegmentPicker : public qrl::tarn::TarnlightSegmentRow
{
public:
    explicit SegmentPicker (const juce::StringArray& items);

    int selected = 0;
    // Called on every press of a segment, also the selected one.
    std::function<void (int)> onSelect;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentPicker)
};
} // namespace cindral::ui
