#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrl::tarn::detail
{
// The look of the kit's text fields: a darker ground and an outline that lights
// up while the field (or a child) has keyboard focus.
class FieldLook : public juce::LookAndFeel_V4
{
public:
    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
};

// The one instance shared by every styled field of the process, created on first use.
FieldLook& fieldLook();
} // namespace qrl::tarn::detail
