#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrl::tarn
{
// The value read-out under every knob: the slider's text box, editable in place.
class TarnlightParameterDisplay : public juce::Label
{
public:
    TarnlightParameterDisplay();

    void paint (juce::Graphics& g) override;
};
} // namespace qrl::tarn
