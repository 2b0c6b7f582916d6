/*
 * Gives the PresetManager operations fixed answers that depend on no argument. Lookups report
 * nothing found, with a null pointer, -1, false or an empty list, and operations that would change
 * a preset return a PresetResult with a failure code and empty texts. The members touched are
 * listBuilt, which refresh sets without filling the list, and listed, which entries returns by
 * reference as it stands. No body reads or writes a file, so callers get their error paths and no
 * side effects on disk.
 */
#include "presets/PresetManager.h"

namespace qrl::presets
{
// Temporary: these operations are being written.
void PresetManager::refresh() { listBuilt = true; }
const std::vector<PresetEntry>& PresetManager::entries() { return listed; }
const PresetEntry* PresetManager::findEntry (const juce::String&) { return nullptr; }
int PresetManager::indexOfKey (const juce::String&) { return -1; }
juce::StringArray PresetManager::categories() { return {}; }
std::vector<int> PresetManager::search (const juce::String&, const juce::String&, ListFilter) { return {}; }
PresetResult PresetManager::load (const juce::String&) { return { PresetResult::notFound, {}, {} }; }
PresetResult PresetManager::save() { return { PresetResult::readOnly, {}, {} }; }
PresetResult PresetManager::saveAs (const PresetInfo&, bool) { return { PresetResult::writeFailed, {}, {} }; }
PresetResult PresetManager::rename (const juce::String&, const juce::String&)
{
    return { PresetResult::notFound, {}, {} };
}
PresetResult PresetManager::remove (const juce::String&) { return { PresetResult::notFound, {}, {} }; }
PresetResult PresetManager::importPreset (const juce::File&) { return { PresetResult::invalid, {}, {} }; }
PresetResult PresetManager::exportPreset (const juce::String&, const juce::File&)
{
    return { PresetResult::notFound, {}, {} };
}
bool PresetManager::getPresetData (const juce::String&, PresetData&, juce::String&) { return false; }
void PresetManager::setFavourite (const juce::String&, bool) {}
bool PresetManager::isFavourite (const juce::String&) const { return false; }
} // namespace qrl::presets
