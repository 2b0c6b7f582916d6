#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace cindral
{
// Controller-to-parameter bindings made by MIDI learn. One controller (on one
// channel) moves one parameter and a parameter listens to one controller. A
// controller moves its parameter over the whole range as a host change would:
// a switch turns on from 64, a choice divides 0..127 into equal steps.
//
// The bindings live in the plugin state as a "MidiLearn" section (one
// "Binding" child each with parameter, channel 1..16 and controller); a state
// without the section has none. Message thread only.
class MidiLearn
{
public:
    struct Binding
    {
        int channel = 1;
        int controller = 1;
        juce::String parameterID;
    };

    explicit MidiLearn (juce::AudioProcessorValueTreeState& state);

    // The next controller message binds to this parameter (or stops waiting).
    void startLearning (const juce::String& parameterID);
    void cancelLearning() { learning.clear(); }
    const juce::String& learningParameter() const noexcept { return learning; }

    std::optional<Binding> bindingFor (const juce::String& parameterID) const;
    void forget (const juce::String& parameterID);

    // One controller message: completes a learn, or moves the bound parameter.
    void handleController (int channel, int controller, int value);

    // The normalised value a controller value gives a parameter.
    static float normalisedValue (const juce::RangedAudioParameter& parameter, int value);

    // Reads the bindings from the state's section (none without one), dropping
    // entries that name no parameter or carry an impossible channel or controller.
    void readState();

private:
    void bind (int channel, int controller, const juce::String& parameterID);
    // Replaces the state's section with the current bindings.
    void writeState();

    juce::AudioProcessorValueTreeState& state;
    std::vector<Binding> bindings;
    juce::String learning;
};
} // namespace cindral
