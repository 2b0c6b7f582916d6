/*
 * Declares a button whose label is fixed at construction and whose callback the owner assigns
 * afterwards; while that callback is empty, a click does nothing.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace cindral::ui
{
// A small outlined action button ("Load"); a click released inside runs onClick.
class ActionButton : public juce::Component
{
public:
    explicit ActionButton (const juce::String& text);

    std::function<void()> onClick;

    const juce::String& getText() const noexcept { return text; }
    bool isHovered() const noexcept { return hover; }

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    juce::String text;
    // Written only by mouseEnter and mouseExit; paint takes its colours from it.
    bool hover = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActionButton)
};
} // namespace cindral::ui
