#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qrl::tarn
{
// A clickable text pill for actions (not bound to a parameter).
class TarnlightTextButton : public juce::Component
{
public:
    TarnlightTextButton (const juce::String& text, float fontHeight);

    std::function<void()> onClick;
    // A flat button draws only its text.
    bool flat = false;

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void enablementChanged() override;

private:
    juce::String text;
    float fontHeight;
    bool hover = false;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnlightTextButton)
};
} // namespace qrl::tarn
