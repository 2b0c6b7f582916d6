/*
 * Keeps a one-to-one list of controller bindings and mirrors it into the plugin state.
 * startLearning arms a parameter, and the next learnable message in handleController binds it;
 * with nothing armed, the message moves the bound parameter. bind and forget write the whole list
 * back through writeState, while readState goes the other way and must run after the state tree
 * was replaced, or the list keeps the old bindings.
 */
#include "core/MidiLearn.h"

#include "presets/StateNames.h"

#include <algorithm>

namespace cindral
{
namespace
{
    namespace names = qrl::state::midiLearn;

    // Bank select is never learned.
    bool learnable (int controller) noexcept { return controller > 0 && controller < 128 && controller != 32; }
} // namespace

MidiLearn::MidiLearn (juce::AudioProcessorValueTreeState& parameterState)
    : state (parameterState)
{
}

void MidiLearn::startLearning (const juce::String& parameterID)
{
    // An unknown ID is ignored and leaves an earlier wait in place.
    if (state.getParameter (parameterID) != nullptr)
        learning = parameterID;
}

std::optional<MidiLearn::Binding> MidiLearn::bindingFor (const juce::String& parameterID) const
{
    for (const auto& binding : bindings)
        if (binding.parameterID == parameterID)
            return binding;
    return std::nullopt;
}

void MidiLearn::forget (const juce::String& parameterID)
{
    // The size tells whether anything was erased, so the state is rewritten only for a real
    // change.
    const auto before = bindings.size();
    bindings.erase (std::remove_if (bindings.begin(), bindings.end(),
                                    [&] (const Binding& b) { return b.parameterID == parameterID; }),
                    bindings.end());
    if (bindings.size() != before)
        writeState();
}

void MidiLearn::bind (int channel, int controller, const juce::String& parameterID)
{
    // Both sides of the pair are freed first. If CC 7 moved "bass" and CC 8 moved "mid", binding
    // CC 7 to "mid" drops both old entries and leaves one.
    bindings.erase (std::remove_if (bindings.begin(), bindings.end(),
                                    [&] (const Binding& b) {
                                        return b.parameterID == parameterID ||
                                               (b.channel == channel && b.controller == controller);
                                    }),
                    bindings.end());
    bindings.push_back ({ channel, controller, parameterID });
    writeState();
}

void MidiLearn::handleController (int channel, int controller, int value)
{
    // Controllers 0 and 32 stop here, so a bank select sent while learning does not end the wait.
    if (!learnable (controller) || channel < 1 || channel > 16)
        return;
    if (learning.isNotEmpty())
    {
        // bind receives learning by reference, so it may be cleared only afterwards. The message
        // that completes a learn does not move the parameter.
        bind (channel, controller, learning);
        learning.clear();
        return;
    }
    for (const auto& binding : bindings)
        if (binding.channel == channel && binding.controller == controller)
            if (auto* parameter = state.getParameter (binding.parameterID))
            {
                const auto target = normalisedValue (*parameter, value);
                // Repeated controller values that change nothing do not notify the host.
                if (parameter->getValue() != target)
                    parameter->setValueNotifyingHost (target);
            }
}

float MidiLearn::normalisedValue (const juce::RangedAudioParameter& parameter, int value)
{
    value = juce::jlimit (0, 127, value);
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return value >= 64 ? 1.0f : 0.0f;
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        const int count = std::max (1, choice->choices.size());
        // The integer division gives equal steps: with 3 choices, 0..42 selects entry 0, 43..85
        // entry 1 and 86..127 entry 2.
        const int index = std::min (count - 1, value * count / 128);
        return choice->convertTo0to1 (static_cast<float> (index));
    }
    return static_cast<float> (value) / 127.0f;
}

void MidiLearn::writeState()
{
    // A ValueTree is a handle to shared data, so edits to section reach the plugin state directly.
    auto section = state.state.getChildWithName (names::section);
    if (!section.isValid())
    {
        section = juce::ValueTree (names::section);
        state.state.appendChild (section, nullptr);
    }
    // Rebuilding from the list also removes entries that readState rejected. The null undo manager
    // keeps these edits out of any undo transaction.
    section.removeAllChildren (nullptr);
    for (const auto& binding : bindings)
    {
        juce::ValueTree child (names::binding);
        child.setProperty (names::parameter, binding.parameterID, nullptr);
        child.setProperty (names::channel, binding.channel, nullptr);
        child.setProperty (names::controller, binding.controller, nullptr);
        section.appendChild (child, nullptr);
    }
}

void MidiLearn::readState()
{
    // Cleared before the section is looked up, so a state without one ends with no bindings and no
    // pending learn.
    bindings.clear();
    learning.clear();
    const auto section = state.state.getChildWithName (names::section);
    for (const auto& child : section)
    {
        if (!child.hasType (names::binding))
            continue;
        const auto id = child.getProperty (names::parameter).toString();
        const auto channelText = child.getProperty (names::channel).toString().trim();
        const auto controllerText = child.getProperty (names::controller).toString().trim();
        // Digits only, so "-1" and "1.5" are refused instead of being cut to a number, and three
        // digits cannot overflow an int.
        const auto wholeNumber = [] (const juce::String& text)
        { return text.isNotEmpty() && text.length() <= 3 && text.containsOnly ("0123456789"); };
        if (state.getParameter (id) == nullptr || !wholeNumber (channelText) || !wholeNumber (controllerText))
            continue;
        const int c = channelText.getIntValue();
        const int cc = controllerText.getIntValue();
        // When entries repeat a parameter or a controller, the first one wins, which keeps the
        // list one-to-one as bind does.
        if (c < 1 || c > 16 || !learnable (cc) || bindingFor (id).has_value())
            continue;
        if (std::any_of (bindings.begin(), bindings.end(),
                         [&] (const Binding& b) { return b.channel == c && b.controller == cc; }))
            continue;
        bindings.push_back ({ c, cc, id });
    }
}
} // namespace cindral
