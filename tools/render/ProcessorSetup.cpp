/*
 * Brings a processor into the setup the options ask for. Sources are applied from the broadest to
 * the narrowest: saved state, named preset, preset file, impulse response and capture files, then
 * single assignments, so a later step overrides what it shares with an earlier one. The first
 * failure stops the run with a message in error, and steps already done are not undone. Remarks
 * that do not stop it are collected in notes.
 */
#include "tools/render/ProcessorSetup.h"

#include "tools/render/ParameterText.h"
#include "tools/render/PresetFileLoader.h"

#include "core/StateChunk.h"
#include "presets/PresetManager.h"
#include "presets/StateNames.h"

namespace cindral::render
{
namespace
{
    const qrl::presets::PresetEntry* entryNamed (qrl::presets::PresetManager& manager, const juce::String& name)
    {
        manager.refresh();
        const auto& entries = manager.entries();
        // An exact match anywhere in the list beats one that differs in case, so Lead and LEAD can
        // each be reached, while lead gets whichever is listed first.
        for (const auto& entry : entries)
            if (entry.name == name)
                return &entry;
        for (const auto& entry : entries)
            if (entry.name.equalsIgnoreCase (name))
                return &entry;
        return nullptr;
    }

    bool loadUserIrFile (CindralProcessor& processor, int slot, const juce::String& path, juce::String& error)
    {
        // A relative path counts from the working directory; getChildFile takes an absolute path
        // as it is.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        juce::String message;
        if (processor.loadUserIr (slot, file, message))
            return true;
        error = juce::String ("Cannot load IR ") + (slot == 0 ? "A" : "B") + " from " + file.getFullPathName() + ": " +
                message;
        return false;
    }

    bool loadCaptureFile (CindralProcessor& processor, const juce::String& path, juce::String& error)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        juce::String message;
        if (processor.loadCapture (file, message))
            return true;
        error = "Cannot load the capture " + file.getFullPathName() + ": " + message;
        return false;
    }
} // namespace

bool loadPresetNamed (CindralProcessor& processor, const juce::String& name, juce::StringArray& notes,
                      juce::String& error)
{
    auto* manager = processor.presetManager();
    // A missing manager is reported like an unknown name, as both leave the entry null.
    const auto* entry = manager != nullptr ? entryNamed (*manager, name) : nullptr;
    if (entry == nullptr)
    {
        error = "Unknown preset: " + name + " (see --list-presets)";
        return false;
    }

    const auto result = manager->load (entry->key);
    if (!result.succeeded())
    {
        // The same message field carries the reason for a failure and, after a success, a remark
        // that becomes a note below.
        error = result.message.isNotEmpty() ? result.message : "Cannot load the preset " + entry->name;
        return false;
    }
    if (result.message.isNotEmpty())
        notes.add (result.message);
    return true;
}

bool loadStateFile (CindralProcessor& processor, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock chunk;
    if (!file.existsAsFile())
    {
        error = "State file not found: " + file.getFullPathName();
        return false;
    }
    if (!file.loadFileAsData (chunk))
    {
        error = "Cannot read " + file.getFullPathName();
        return false;
    }

    // The processor ignores a damaged state without a word; here the user asked
    // for this file, so say when it is not a state at all.
    const auto xml = qrl::state::readChunk (chunk.getData(), static_cast<int> (chunk.getSize()));
    // The XML serves only this check: null means the bytes could not be read as a chunk, and the
    // root tag tells a state from other XML. The processor is then given the raw bytes.
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase (qrl::state::root.toString()))
    {
        error = "Not a plug-in state: " + file.getFullPathName();
        return false;
    }
    processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    return true;
}

bool configureProcessor (CindralProcessor& processor, const Options& options, juce::StringArray& notes,
                         juce::String& error)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (options.stateFile.isNotEmpty())
    {
        if (!loadStateFile (processor, cwd.getChildFile (options.stateFile), error))
            return false;
        // setStateInformation returns nothing, so remarks from the load are fetched from the
        // library here.
        notes.addArray (processor.getLibrary().loadNotes());
    }
    if (options.presetName.isNotEmpty() && !loadPresetNamed (processor, options.presetName, notes, error))
        return false;
    if (options.presetFile.isNotEmpty() &&
        !applyPresetFile (processor, cwd.getChildFile (options.presetFile), notes, error))
        return false;

    // The files come after the presets, because a preset file replaces both user slots and would
    // drop them.
    if (options.irFileA.isNotEmpty() && !loadUserIrFile (processor, 0, options.irFileA, error))
        return false;
    if (options.irFileB.isNotEmpty() && !loadUserIrFile (processor, 1, options.irFileB, error))
        return false;
    if (options.captureFile.isNotEmpty() && !loadCaptureFile (processor, options.captureFile, error))
        return false;

    // Assignments come last, so they win over values from the state or a preset; when an ID is
    // repeated, the later value stays.
    for (const auto& [id, value] : options.assignments)
        if (!setParameterFromAssignment (processor, id, value, error))
            return false;
    return true;
}
} // namespace cindral::render
