#include "ui_kit/TarnlightFieldLook.h"

#include "ui_kit/TarnlightPalette.h"

namespace qrl::tarn::detail
{
void FieldLook::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (palette::background.darker (0.2f));
    g.fillRect (0, 0, width, height);
}

void FieldLook::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.hasKeyboardFocus (true) ? palette::accent : palette::outline);
    g.drawRect (0, 0, width, height, 1);
}

FieldLook& fieldLook()
{
    // A function-local static: created once even if two editors race, destroyed at exit.
    static FieldLook instance;
    return instance;
}
} // namespace qrl::tarn::detail
