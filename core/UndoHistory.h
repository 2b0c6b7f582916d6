#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>

namespace cindral
{
// The undo history of one processor: a juce::UndoManager of 100 steps that
// outlives every editor. Two kinds of step are recorded:
// - a parameter gesture made on the message thread (a knob drag from press to
//   release, a click on a switch or a choice), recorded when it ends with the
//   value changed;
// - a whole change the processor wraps (a preset load, a user IR load, an A/B
//   switch or copy), recorded as the settings before and after it.
// Host automation makes no gestures and state restores run suspended, so
// neither is recorded. Message thread only; gestures from other threads are ignored.
class UndoHistory : private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int maxSteps = 100;

    // Capture returns the processor's complete settings as a tree, apply sets them from one.
    using Capture = std::function<juce::ValueTree()>;
    using Apply = std::function<void (const juce::ValueTree&)>;

    UndoHistory (juce::AudioProcessor& processor, Capture capture, Apply apply);
    ~UndoHistory() override;

    bool canUndo() const { return manager.canUndo(); }
    bool canRedo() const { return manager.canRedo(); }
    bool undo();
    bool redo();

    // Broadcasts a change message whenever the history changes (for the editor's buttons).
    juce::UndoManager& getManager() noexcept { return manager; }

    // Runs change and records what it did to the settings as one step (nothing
    // when it changed nothing). Gestures inside it are part of the step; a whole
    // change inside another joins the outer one.
    void recordWhole (const std::function<void()>& change);

    // The same as a pair, for callers that only get told before and after.
    void beginWhole();
    void endWhole();

    // While one exists nothing is recorded.
    class Suspension
    {
    public:
        explicit Suspension (UndoHistory& history);
        ~Suspension();

    private:
        UndoHistory& history;
        JUCE_DECLARE_NON_COPYABLE (Suspension)
    };

private:
    class ParameterStep;
    class WholeStep;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    bool recording() const;
    void push (juce::UndoableAction* step);

    juce::AudioProcessor& processor;
    Capture capture;
    Apply apply;
    juce::UndoManager manager{ maxSteps, maxSteps };

    std::map<int, float> gestureStarts; // parameter index -> value when its gesture began
    int suspended = 0;
    int wholeDepth = 0;
    juce::ValueTree wholeBefore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoHistory)
};
} // namespace cindral
