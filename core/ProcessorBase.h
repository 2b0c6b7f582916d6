#pragma once

#include "core/PresetHost.h"
#include "presets/PresetTypes.h"
#include "presets/StateNames.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace qrl
{
// The maker's processor base: buses, parameter tree, host bypass, presets as
// host programs and the state chunk. The product's identity comes from the
// subclass: its display name is the plug-in name, its version stamps the state.
class ProcessorBase : public juce::AudioProcessor, public presets::PresetHost
{
public:
    ProcessorBase (juce::AudioProcessorValueTreeState::ParameterLayout layout, presets::ProductInfo product);
    ~ProcessorBase() override;

    const juce::String getName() const override;
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    bool hasEditor() const override { return true; }

    // Host programs are the factory presets. Message thread.
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    // Message thread.
    void getStateInformation (juce::MemoryBlock& dest) override;
    void setStateInformation (const void* data, int size) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Brings a state written by an older schema up to date before it is applied.
    virtual void migrateState (juce::ValueTree& state, int fromVersion);

    presets::PresetManager* presetManager() override { return presets.get(); }

    juce::AudioProcessorValueTreeState parameters;

    // What editors remember between openings (browser view, chooser folders): lives as long as the
    // processor and is never written into the plug-in state. Message thread.
    juce::ValueTree editorSession{ state::editor::session };

protected:
    void initialisePresets (std::vector<presets::FactoryPreset> factory, presets::Hooks hooks, juce::File userFolder);

    const presets::ProductInfo product;

    std::unique_ptr<presets::PresetManager> presets;
    int stateVersion = 1;

private:
    static BusesProperties stereoBuses();
};
} // namespace qrl
