/*
 * Handles the plug-in duties around the audio: buses, name, bypass, factory presets as host
 * programs, and saved state. The constructor sets up the parameter tree only; the preset manager
 * stays null until initialisePresets runs, and the methods here that use it check for that. Saving
 * stamps a copy of the tree and writes it as a chunk. Restoring parses a chunk, migrates it, fills
 * its gaps, replaces the live tree and finally informs the preset manager.
 */
#include "core/ProcessorBase.h"

#include "core/OffGridValues.h"
#include "core/StateChunk.h"
#include "presets/PresetManager.h"
#include "presets/SafeXml.h"
#include "presets/StateNames.h"

namespace qrl
{
juce::AudioProcessor::BusesProperties ProcessorBase::stereoBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

// The tree is given no undo manager. Its root type is the name that setStateInformation expects at
// the top of a chunk.
ProcessorBase::ProcessorBase (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                              presets::ProductInfo productInfo)
    : juce::AudioProcessor (stereoBuses())
    , parameters (*this, nullptr, qrl::state::root, std::move (layout))
    , product (std::move (productInfo))
{
}

// Destroys the manager while the processor, tree and product details it was given still exist.
ProcessorBase::~ProcessorBase() { presets.reset(); }

const juce::String ProcessorBase::getName() const { return product.displayName; }

juce::AudioProcessorParameter* ProcessorBase::getBypassParameter() const { return parameters.getParameter ("bypass"); }

void ProcessorBase::initialisePresets (std::vector<presets::FactoryPreset> factory, presets::Hooks hooks,
                                       juce::File userFolder)
{
    // Without this reset the old manager would still exist while the new one is being built on the
    // same tree.
    presets.reset();
    presets = std::make_unique<presets::PresetManager> (*this, parameters, product, std::move (factory),
                                                        std::move (hooks), std::move (userFolder));
}

int ProcessorBase::getNumPrograms()
{
    if (presets == nullptr)
        return 1;
    // Some hosts cope badly with zero programs, so an empty bank still reports one.
    return juce::jmax (1, static_cast<int> (presets->factoryPresets().size()));
}

int ProcessorBase::getCurrentProgram() { return presets != nullptr ? presets->currentProgram() : 0; }

void ProcessorBase::setCurrentProgram (int index)
{
    if (presets == nullptr)
        return;
    const auto count = presets->factoryPresets().size();
    // The cast turns a negative index into a huge one, so -1 fails the same test as an index past
    // the end. Asking for the current program again does nothing, which keeps a host that repeats
    // its program number from reloading the preset over edits.
    if (static_cast<size_t> (static_cast<unsigned int> (index)) >= count || index == presets->currentProgram())
        return;
    presets->loadFactory (index);
}

const juce::String ProcessorBase::getProgramName (int index)
{
    if (presets == nullptr)
        return {};
    const auto& factory = presets->factoryPresets();
    if (static_cast<size_t> (static_cast<unsigned int> (index)) >= factory.size())
        return {};
    return factory[static_cast<size_t> (index)].name;
}

void ProcessorBase::getStateInformation (juce::MemoryBlock& dest)
{
    // The version stamps and off-grid notes go on this copy, not on the live tree.
    auto copy = parameters.copyState();
    copy.setProperty (qrl::state::stateVersion, stateVersion, nullptr);
    copy.setProperty (qrl::state::pluginVersion, product.version, nullptr);
    state::noteOffGridValues (copy, *this);
    state::writeChunk (copy, dest);
}

void ProcessorBase::setStateInformation (const void* data, int size)
{
    const auto xml = state::readChunk (data, size);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase (qrl::state::root.toString()))
        return;

    auto tree = presets::treeFromXml (*xml);
    if (!tree.isValid())
        return;
    // The framework matches the root type exactly; a differently cased root is
    // still ours.
    if (!tree.hasType (qrl::state::root))
    {
        // A ValueTree's type is fixed when it is made, so the contents are copied under a new
        // root.
        juce::ValueTree renamed (qrl::state::root);
        renamed.copyPropertiesAndChildrenFrom (tree, nullptr);
        tree = renamed;
    }
    // A state without a version counts as 0 and is migrated. One from a newer schema is applied
    // without migration.
    const int storedVersion = tree.getProperty (qrl::state::stateVersion, 0);
    if (storedVersion < stateVersion)
        migrateState (tree, storedVersion);
    // After the migration, so that a renamed ID keeps its migrated value
    // instead of meeting a default added under the new name.
    state::completeParameterChildren (tree, *this);

    parameters.replaceState (tree);
    // Has to follow replaceState, which sets the parameters from the tree and would overwrite
    // values put into them earlier.
    state::restoreOffGridValues (tree, *this);

    if (presets != nullptr)
        presets->restoreFromState();
}

// Does nothing by default. An override edits the tree in place and sees it before missing
// parameters are filled in.
void ProcessorBase::migrateState (juce::ValueTree&, int) {}

bool ProcessorBase::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& in = layouts.getMainInputChannelSet();
    const auto& out = layouts.getMainOutputChannelSet();
    // The output must be stereo, while the input may be mono or stereo; a disabled input matches
    // neither and is refused.
    if (out != juce::AudioChannelSet::stereo())
        return false;
    return in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
}
} // namespace qrl
