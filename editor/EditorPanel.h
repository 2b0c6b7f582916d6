#pragma once

#include "ui_kit/TarnlightCaption.h"
#include "ui_kit/TarnlightModeSelector.h"
#include "ui_kit/TarnlightRotaryKnob.h"
#include "ui_kit/TarnlightToggleButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <vector>

namespace cindral::ui
{
// The components of one of the editor's six panels. The panel owns them; the
// editor adds them as its own children, shows and hides them together and has
// them laid out in editor pixels. Message thread.
class EditorPanel
{
public:
    explicit EditorPanel (juce::AudioProcessorValueTreeState& state);
    virtual ~EditorPanel();

    // Sets every member's bounds (editor coordinates).
    virtual void layout() = 0;

    // The members in stacking order.
    const std::vector<juce::Component*>& components() const noexcept { return members; }
    // The control bound to a parameter, null when this panel has none.
    juce::Component* controlFor (const juce::String& parameterID) const;

protected:
    template <typename ComponentType>
    ComponentType& add (std::unique_ptr<ComponentType> component, const char* parameterID = nullptr)
    {
        auto& added = *component;
        if (parameterID != nullptr)
            bindings[parameterID] = &added;
        members.push_back (&added);
        owned.push_back (std::move (component));
        return added;
    }

    qrl::tarn::TarnlightRotaryKnob& knob (const char* parameterID, const juce::String& caption);
    qrl::tarn::TarnlightToggleButton& toggle (const char* parameterID, const juce::String& caption);
    qrl::tarn::TarnlightModeSelector& selector (const char* parameterID, float fontHeight);
    qrl::tarn::TarnlightCaption& caption (const juce::String& text);
    // Knobs for (parameter ID, caption) pairs, in order.
    std::vector<qrl::tarn::TarnlightRotaryKnob*>
    knobs (std::initializer_list<std::pair<const char*, const char*>> parameters);

    juce::AudioProcessorValueTreeState& state;

private:
    std::vector<std::unique_ptr<juce::Component>> owned;
    std::vector<juce::Component*> members;
    std::map<juce::String, juce::Component*> bindings;

    JUCE_DECLARE_NON_COPYABLE (EditorPanel)
};

// Places knobs on a grid: knob i at (x0 + stepX * (i mod columns), y0 + stepY * (i div columns)).
void layoutKnobGrid (const std::vector<qrl::tarn::TarnlightRotaryKnob*>& knobs, int x0, int y0, int stepX, int stepY,
                     int columns, int width, int height);
} // namespace cindral::ui
