#pragma once

#include "core/ProcessorBase.h"
#include "core/RawParameters.h"
#include "dsp/Engine.h"
#include "ir/IrLibrary.h"

namespace cindral
{
class CindralProcessor : public qrl::ProcessorBase
{
public:
    CindralProcessor();
    ~CindralProcessor() override;

    // Host preparation thread, audio stopped.
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void reset() override;

    // Audio thread.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using qrl::ProcessorBase::processBlock;

    juce::AudioProcessorEditor* createEditor() override;

    // Any thread: the longer of the two built responses.
    double getTailLengthSeconds() const override;

    // Message thread: the base restore, then the user IRs of the restored tree
    // (also when the base ignored the chunk).
    void setStateInformation (const void* data, int size) override;

    // Message thread, the IR slot cards' load path: loads the file into slot 0
    // (IR A) or 1 (IR B) and selects "User File" there as one host gesture. On
    // failure returns false with the library's message and changes nothing.
    bool loadUserIr (int slot, const juce::File& file, juce::String& error);

    // Any thread: what the IR builder is asked to play in slot 0 or 1.
    IrRequest irRequest (int slot) const noexcept { return raw.irRequest (slot); }

    // For the editor's meters, status view and IR displays.
    Engine& getEngine() noexcept { return engine; }
    IrLibrary& getLibrary() noexcept { return library; }

private:
    void reportLatency();
    qrl::presets::Hooks presetHooks();

    RawParameters raw;
    Engine engine;
    IrLibrary library;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CindralProcessor)
};
} // namespace cindral
