#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace qrl::tarn
{
// An on/off pill bound to a boolean parameter; a click (released inside) flips it.
// Without a parameter (a null ID) it is the editor's own switch: a click flips
// it and calls onChange.
class TarnlightToggleButton : public juce::Component
{
public:
    // An empty caption shows the parameter's own name.
    TarnlightToggleButton (juce::AudioProcessorValueTreeState& state, const char* parameterID,
                           const juce::String& caption);

    float fontHeight = 9.5f;

    const juce::String& getCaption() const noexcept { return caption; }
    bool isOn() const noexcept { return on; }
    // An unbound switch only: sets the state without calling onChange.
    void setOn (bool shouldBeOn);
    std::function<void (bool)> onChange;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    juce::String caption;
    bool on = false;
    bool hover = false;
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnlightToggleButton)
};

// The global bypass switch: a toggle of its own type so that editors can find and style it.
class TarnlightBypassButton : public TarnlightToggleButton
{
public:
    using TarnlightToggleButton::TarnlightToggleButton;
};
} // namespace qrl::tarn
