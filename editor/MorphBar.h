#pragma once

#include "editor/CindralEditor.h"

namespace cindral
{
// A read-only indicator between the IR cards: where the morph stands and how
// strongly each slot is heard now. The editor's timer writes the values and
// repaints; it reads nothing itself. Message thread.
class CindralEditor::MorphBar : public juce::Component
{
public:
    MorphBar();

    float weightA = 0.0f; // slot A's current gain as the cabinet publishes it
    float weightB = 0.0f;
    float morph = 0.0f; // 0..1

    // Stores the three values and repaints when a weight moved by more than
    // 0.005 or the morph by more than 0.001; returns whether it did.
    bool update (float newWeightA, float newWeightB, float newMorph);

    void paint (juce::Graphics& g) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorphBar)
};
} // namespace cindral
