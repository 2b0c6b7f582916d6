#include "core/CindralProcessor.h"

#include "content/FactoryPresets.h"
#include "core/HostChannels.h"
#include "editor/CindralEditor.h"
#include "presets/PresetManager.h"

namespace cindral
{
CindralProcessor::CindralProcessor()
    : qrl::ProcessorBase (createParameterLayout())
    , library (engine.irHandoff (0), engine.irHandoff (1), [this] (int slot) { return raw.irRequest (slot); })
{
    raw.lookUp (parameters);
    initialisePresets ("Cindral", factoryPresets(), presetHooks(), juce::File());
    engine.prepare (48000.0, 512);
    reportLatency();
}

CindralProcessor::~CindralProcessor() = default;

void CindralProcessor::reportLatency()
{
    if (engine.latencySamples() != getLatencySamples())
        setLatencySamples (engine.latencySamples());
}

qrl::presets::Hooks CindralProcessor::presetHooks()
{
    qrl::presets::Hooks hooks;
    hooks.captureExtras = [this] { return library.captureExtras(); };
    hooks.validateExtras = [] (const juce::ValueTree& extras, juce::String& message)
    { return IrLibrary::validateExtras (extras, message); };
    hooks.applyExtras = [this] (const juce::ValueTree& extras) { library.applyExtras (extras, parameters.state); };
    hooks.extrasFingerprint = [this] { return library.extrasFingerprint(); };
    hooks.loadNotes = [this] { return library.loadNotes(); };
    hooks.categoryOrder = factoryCategoryOrder();
    return hooks;
}

void CindralProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    library.setSampleRate (sampleRate);
    library.waitUntilIdle();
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

double CindralProcessor::getTailLengthSeconds() const { return library.tailLengthSeconds(); }

void CindralProcessor::setStateInformation (const void* data, int size)
{
    qrl::ProcessorBase::setStateInformation (data, size);
    library.readState (parameters.state);
}

bool CindralProcessor::loadUserIr (int slot, const juce::File& file, juce::String& error)
{
    if (!library.loadUserFile (slot, file, error))
        return false;
    library.writeState (parameters.state);
    if (auto* choice = parameters.getParameter (slot == 0 ? "irA" : "irB"))
    {
        choice->beginChangeGesture();
        choice->setValueNotifyingHost (choice->convertTo0to1 (static_cast<float> (userIrChoice)));
        choice->endChangeGesture();
    }
    return true;
}

juce::AudioProcessorEditor* CindralProcessor::createEditor() { return new CindralEditor (*this); }
} // namespace cindral
