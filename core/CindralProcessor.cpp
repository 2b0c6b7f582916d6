#include "core/CindralProcessor.h"

#include "content/FactoryPresets.h"
#include "core/HostChannels.h"
#include "presets/PresetManager.h"

namespace cindral
{
CindralProcessor::CindralProcessor()
    : qrl::ProcessorBase (createParameterLayout())
{
    raw.lookUp (parameters);
    initialisePresets ("Cindral", factoryPresets(), qrl::presets::Hooks{}, juce::File());
    engine.prepare (48000.0, 512);
    reportLatency();
}

CindralProcessor::~CindralProcessor() = default;

void CindralProcessor::reportLatency()
{
    if (engine.latencySamples() != getLatencySamples())
        setLatencySamples (engine.latencySamples());
}

void CindralProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    engine.setParameters (raw.snapshot());
    engine.prepare (sampleRate, maximumBlockSize);
    reportLatency();
}

void CindralProcessor::reset() { engine.reset(); }

void CindralProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const int ins = getTotalNumInputChannels();
    prepareHostChannels (buffer, ins, getTotalNumOutputChannels());

    engine.setParameters (raw.snapshot());
    engine.process (buffer, ins == 1);
}

juce::AudioProcessorEditor* CindralProcessor::createEditor() { return new juce::GenericAudioProcessorEditor (*this); }
} // namespace cindral
