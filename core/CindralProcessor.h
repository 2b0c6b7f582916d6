#pragma once

#include "core/ProcessorBase.h"
#include "core/RawParameters.h"
#include "dsp/Engine.h"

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

    // For the editor's meters and status view.
    Engine& getEngine() noexcept { return engine; }

private:
    void reportLatency();

    RawParameters raw;
    Engine engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CindralProcessor)
};
} // namespace cindral
