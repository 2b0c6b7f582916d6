#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrl::tarn
{
// A static tracked caption; clicks pass through to what lies below.
class TarnlightCaption : public juce::Component
{
public:
    TarnlightCaption (const juce::String& text, float fontHeight, float tracking);

    juce::String text;
    float fontHeight;
    float tracking;
    juce::Colour colour;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnlightCaption)
};
} // namespace qrl::tarn
