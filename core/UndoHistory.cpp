/*
 * Turns finished parameter gestures and wrapped whole changes into undo steps. A gesture's start
 * value waits in gestureStarts until its end arrives, and a whole change keeps the captured
 * settings in wholeBefore until the outermost endWhole(); both then go through push(). Undoing or
 * redoing sets parameters again, which would itself look like a change to record, so both run
 * under a Suspension that recording() checks.
 */
#include "core/UndoHistory.h"

#include "presets/ParameterGesture.h"

namespace cindral
{
namespace
{
    // Every step costs one unit, so the manager's unit limit is a step limit.
    constexpr int unitsPerStep = 1;
} // namespace

// One parameter gesture: the normalised value before and after it.
class UndoHistory::ParameterStep : public juce::UndoableAction
{
public:
    ParameterStep (juce::AudioProcessorParameter& changed, float valueBefore, float valueAfter)
        : parameter (changed)
        , before (valueBefore)
        , after (valueAfter)
    {
    }

    bool perform() override { return set (after); }
    bool undo() override { return set (before); }
    int getSizeInUnits() override { return unitsPerStep; }

private:
    bool set (float value)
    {
        // push() performs a step right after its gesture has ended, when the parameter already
        // holds the value, so this check avoids a second gesture.
        if (parameter.getValue() != value)
            qrl::setAsGesture (parameter, value);
        return true;
    }

    juce::AudioProcessorParameter& parameter;
    float before, after;
};

// A whole change: the complete settings before and after it. The first perform
// happens when the change has already been made, so it does nothing.
class UndoHistory::WholeStep : public juce::UndoableAction
{
public:
    WholeStep (const Apply& applyFunction, juce::ValueTree settingsBefore, juce::ValueTree settingsAfter)
        : apply (applyFunction)
        , before (std::move (settingsBefore))
        , after (std::move (settingsAfter))
    {
    }

    bool perform() override
    {
        if (std::exchange (alreadyDone, false))
            return true;
        apply (after);
        return true;
    }

    bool undo() override
    {
        apply (before);
        return true;
    }

    int getSizeInUnits() override { return unitsPerStep; }

private:
    // Refers to the history's own function, which is declared before the manager and so outlives
    // the steps the manager owns.
    const Apply& apply;
    juce::ValueTree before, after;
    bool alreadyDone = true;
};

UndoHistory::UndoHistory (juce::AudioProcessor& owner, Capture captureFunction, Apply applyFunction)
    : processor (owner)
    , capture (std::move (captureFunction))
    , apply (std::move (applyFunction))
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

UndoHistory::~UndoHistory()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

bool UndoHistory::recording() const { return suspended == 0 && juce::MessageManager::existsAndIsCurrentThread(); }

void UndoHistory::push (juce::UndoableAction* step)
{
    // A transaction is opened on both sides, so one undo takes back one step and nothing performed
    // later joins it. The manager owns the step from here on.
    manager.beginNewTransaction();
    manager.perform (step);
    manager.beginNewTransaction();
}

void UndoHistory::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (!recording() || wholeDepth > 0)
        return;
    auto* parameter = processor.getParameters()[parameterIndex];
    if (parameter == nullptr)
        return;

    if (gestureIsStarting)
    {
        // A repeated start keeps the first value.
        gestureStarts.try_emplace (parameterIndex, parameter->getValue());
        return;
    }

    const auto started = gestureStarts.find (parameterIndex);
    if (started == gestureStarts.end())
        return;
    const auto before = started->second;
    gestureStarts.erase (started);
    if (parameter->getValue() != before)
        push (new ParameterStep (*parameter, before, parameter->getValue()));
}

bool UndoHistory::undo()
{
    const Suspension quiet (*this);
    // A drag still under way loses its start value, so its end records nothing.
    gestureStarts.clear();
    return manager.undo();
}

bool UndoHistory::redo()
{
    const Suspension quiet (*this);
    gestureStarts.clear();
    return manager.redo();
}

void UndoHistory::recordWhole (const std::function<void()>& change)
{
    beginWhole();
    change();
    endWhole();
}

void UndoHistory::beginWhole()
{
    // The depth is counted even while suspended, so pairs stay matched; without a capture,
    // endWhole() records nothing.
    if (wholeDepth++ == 0 && recording())
        wholeBefore = capture();
}

void UndoHistory::endWhole()
{
    // An end without a begin is ignored, and an inner end only lowers the depth.
    if (wholeDepth == 0 || --wholeDepth > 0)
        return;
    auto before = std::exchange (wholeBefore, {});
    if (!before.isValid() || !recording())
        return;
    auto after = capture();
    if (!after.isEquivalentTo (before))
        push (new WholeStep (apply, std::move (before), std::move (after)));
}

UndoHistory::Suspension::Suspension (UndoHistory& owner)
    : history (owner)
{
    ++history.suspended;
}

UndoHistory::Suspension::~Suspension() { --history.suspended; }
} // namespace cindral
