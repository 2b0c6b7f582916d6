/*
 * Creates a panel's controls, hands out references to them and keeps them alive. The helpers build
 * a component and pass it to add, which takes ownership and, when given a parameter ID, records it
 * in the map that controlFor searches. The order of these calls therefore fixes the order of
 * components() as well as the order of destruction, which is its reverse.
 */
#include "editor/EditorPanel.h"

namespace cindral::ui
{
EditorPanel::EditorPanel (juce::AudioProcessorValueTreeState& treeState)
    : state (treeState)
{
}

// Members go in reverse order of creation, so attachments never outlive what they drive.
EditorPanel::~EditorPanel()
{
    // A vector's own destructor promises no element order, so the back is popped one at a time.
    while (!owned.empty())
        owned.pop_back();
}

juce::Component* EditorPanel::controlFor (const juce::String& parameterID) const
{
    const auto found = bindings.find (parameterID);
    return found != bindings.end() ? found->second : nullptr;
}

qrl::tarn::TarnlightRotaryKnob& EditorPanel::knob (const char* parameterID, const juce::String& caption)
{
    return add (std::make_unique<qrl::tarn::TarnlightRotaryKnob> (state, parameterID, caption), parameterID);
}

qrl::tarn::TarnlightToggleButton& EditorPanel::toggle (const char* parameterID, const juce::String& caption)
{
    return add (std::make_unique<qrl::tarn::TarnlightToggleButton> (state, parameterID, caption), parameterID);
}

qrl::tarn::TarnlightModeSelector& EditorPanel::selector (const char* parameterID, float fontHeight)
{
    auto& added = add (std::make_unique<qrl::tarn::TarnlightModeSelector> (state, parameterID), parameterID);
    // Set after construction, hence the repaint that follows.
    added.fontHeight = fontHeight;
    added.repaint();
    return added;
}

qrl::tarn::TarnlightCaption& EditorPanel::caption (const juce::String& text)
{
    return add (std::make_unique<qrl::tarn::TarnlightCaption> (text, 9.0f, 0.3f));
}

std::vector<qrl::tarn::TarnlightRotaryKnob*>
EditorPanel::knobs (std::initializer_list<std::pair<const char*, const char*>> parameters)
{
    std::vector<qrl::tarn::TarnlightRotaryKnob*> made;
    for (const auto& [parameterID, text] : parameters)
        made.push_back (&knob (parameterID, text));
    return made;
}

void layoutKnobGrid (const std::vector<qrl::tarn::TarnlightRotaryKnob*>& knobs, int x0, int y0, int stepX, int stepY,
                     int columns, int width, int height)
{
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto index = static_cast<int> (i);
        // With 3 columns, knob 4 lands in column 1 (4 % 3) of row 1 (4 / 3). columns must not be
        // zero.
        knobs[i]->setBounds (x0 + stepX * (index % columns), y0 + stepY * (index / columns), width, height);
    }
}
} // namespace cindral::ui
