#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qrl::tarn
{
// A captioned rotary knob bound to one parameter, with its value read-out below.
class TarnlightRotaryKnob : public juce::Component
{
public:
    // An empty caption shows the parameter's own name. An identifier that names
    // no parameter gives an unbound knob that still shows its caption.
    TarnlightRotaryKnob (juce::AudioProcessorValueTreeState& state, const char* parameterID,
                         const juce::String& caption);

    const juce::String& getCaption() const noexcept { return caption; }
    juce::Slider& getSlider() noexcept { return slider; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String caption;
    juce::Slider slider;
    // Declared after the slider, so it goes first and no callback reaches a destroyed slider.
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnlightRotaryKnob)
};
} // namespace qrl::tarn
