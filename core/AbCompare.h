#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace cindral
{
// Two complete settings snapshots, A and B. The current settings always belong
// to the selected one; the other is kept in the plug-in state as an "ABCompare"
// section (attribute "selected", "A" or "B", and the other snapshot as its
// child), which readers that do not know it pass over. Without the section the
// processor is on A and B has never been set: B starts as a copy of A the first
// time it is selected. Message thread.
class AbCompare
{
public:
    // Capture returns the current settings as a snapshot tree, apply makes them current.
    using Capture = std::function<juce::ValueTree()>;
    using Apply = std::function<void (const juce::ValueTree&)>;

    AbCompare (juce::AudioProcessorValueTreeState& parameters, Capture capture, Apply apply);

    // 0 for A, 1 for B.
    int selected() const;
    // Keeps the current settings as the selected snapshot and recalls the other one.
    void select (int slot);
    // Copies snapshot `from` onto the other one; copied onto the selected one it becomes current.
    void copy (int from);

    // The section as it is in the state (invalid when there is none), and putting one back (for undo).
    juce::ValueTree section() const;
    void restoreSection (const juce::ValueTree& stored);

private:
    juce::ValueTree stored() const;
    void write (int selectedSlot, const juce::ValueTree& other);

    juce::AudioProcessorValueTreeState& parameters;
    Capture capture;
    Apply apply;
};
} // namespace cindral
