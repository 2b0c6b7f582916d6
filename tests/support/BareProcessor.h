/*
 * Supplies an inert audio processor and a subclass that attaches a parameter tree to it, so
 * parameters can be read and set with no audio, editor or saved state involved.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace cindraltest
{
// A processor that does nothing, for tests that only need a parameter tree
// attached to something.
class BareProcessor : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "Test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    // Leaves the buffer as it came, so input samples stay in place rather than being silenced.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // Writes nothing, even in LayoutProcessor: parameter values do not travel through the
    // processor's saved state.
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// The bare processor holding a given parameter layout.
class LayoutProcessor : public BareProcessor
{
public:
    // Building the tree hands the layout's parameters to this processor, which owns them from then
    // on. The null undo manager means changes are not undoable.
    explicit LayoutProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : state (*this, nullptr, "QRLState", std::move (layout))
    {
    }

    // The id must be one from the layout: getParameter gives null for an unknown id, and the
    // result is dereferenced unchecked.
    juce::RangedAudioParameter& get (const juce::String& id) { return *state.getParameter (id); }

    juce::AudioProcessorValueTreeState state;
};
} // namespace cindraltest
