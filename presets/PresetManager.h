#pragma once

#include "presets/PresetFile.h"
#include "presets/PresetTypes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <optional>
#include <vector>

namespace qrl::presets
{
// The shared preset engine of one processor: factory and user presets, favourites, the modified mark,
// unsaved edits and the preset identity in the plug-in state.
//
// Every operation runs on the message thread, except currentProgram(), which any thread may call.
// The lock guards the current-preset record only and is never held across file access, parameter
// changes or hook calls. No change notifications are sent: views poll.
class PresetManager
{
public:
    PresetManager (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters, ProductInfo product,
                   std::vector<FactoryPreset> factory, Hooks hooks, juce::File userFolder);
    ~PresetManager();

    PresetManager (const PresetManager&) = delete;
    PresetManager& operator= (const PresetManager&) = delete;

    // The folder used when a product passes none.
    static juce::File defaultUserFolder (const ProductInfo& product);

    // A file name (without extension) that is legal everywhere for a preset called `name`.
    static juce::String safeFileName (const juce::String& name);

    // Listing. refresh reads the user folder again only when a preset file was
    // added, removed or changed (name, size or modification time) since the last read.
    void refresh();
    const std::vector<PresetEntry>& entries();
    const PresetEntry* findEntry (const juce::String& key);
    int indexOfKey (const juce::String& key);
    juce::StringArray categories();
    std::vector<int> search (const juce::String& query, const juce::String& category,
                             ListFilter filter = ListFilter::all);

    // Operations.
    PresetResult load (const juce::String& key);
    PresetResult loadFactory (int index);
    PresetResult save();
    PresetResult saveAs (const PresetInfo& info, bool overwrite);
    PresetResult rename (const juce::String& key, const juce::String& newName);
    PresetResult remove (const juce::String& key);
    PresetResult importPreset (const juce::File& file);
    PresetResult exportPreset (const juce::String& key, const juce::File& file);

    // The data a preset key stands for: a user file as read, or a factory preset's full value set.
    bool getPresetData (const juce::String& key, PresetData& out, juce::String& error);

    // Favourites, kept in "favourites.xml" in the user folder.
    void setFavourite (const juce::String& key, bool on);
    bool isFavourite (const juce::String& key) const;
    const juce::StringArray& favourites() const noexcept { return favouriteKeys; }

    // The current preset.
    bool isModified() const;
    bool isCurrentUser() const;
    juce::String currentKey() const;
    juce::String currentName() const;
    CurrentPreset currentPreset() const;
    // Makes preset the current one as it was captured (name, baseline and so the modified mark), for undo.
    void restoreCurrent (CurrentPreset preset);

    // Any thread.
    int currentProgram() const noexcept { return program.load(); }

    bool hasUnsavedEdits() const noexcept { return unsavedEdits.has_value(); }
    void restoreUnsavedEdits();

    juce::String lastMessage() const { return message; }

    Expectation expectation() const;

    // Plug-in state: read the preset identity and baseline from, or write them into, the live tree.
    void restoreFromState();
    void writeToState();

    const std::vector<FactoryPreset>& factoryPresets() const noexcept { return factory; }
    const ProductInfo& productInfo() const noexcept { return product; }
    const juce::File& userFolder() const noexcept { return folder; }

private:
    juce::Array<juce::RangedAudioParameter*> presetParameters (bool forFactory) const;
    NormalisedValues normalisedValues (bool forFactory) const;
    void setParameter (juce::RangedAudioParameter& parameter, float realValue) const;
    void setNormalised (juce::RangedAudioParameter& parameter, float normalised) const;
    static float defaultRealValue (const juce::RangedAudioParameter& parameter);

    void setCurrent (const PresetKey& key, int factoryIndex, const juce::String& name);
    // Sets the kind and factory index the preset's key names; false when it names no preset (a text in
    // neither key form, or a factory row that no longer exists).
    bool identify (CurrentPreset& preset) const;
    void storeCurrent (CurrentPreset preset);
    void captureBaseline();
    void rememberUnsavedEdits();
    juce::String joinedLoadNotes() const;

    PresetData captureCurrent (const PresetInfo& info) const;
    PresetData stamped (PresetData data) const;
    PresetResult saveTo (const PresetInfo& info, const juce::File& file);
    juce::File newPresetFile (const juce::String& name, const juce::File& currentFile) const;
    juce::String uniqueImportName (const juce::String& name) const;
    const PresetEntry* findUserEntryNamed (const juce::String& name, const juce::String& exceptKey) const;
    bool isDirectlyInUserFolder (const juce::File& file) const;
    int factoryIndexOfName (const juce::String& name) const;

    void loadFavourites();
    void saveFavourites();
    // Reads every user preset file again.
    void rescan();
    juce::String userFolderFingerprint() const;

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    ProductInfo product;
    std::vector<FactoryPreset> factory;
    Hooks hooks;
    juce::File folder;

    std::vector<PresetEntry> listed;
    bool listBuilt = false;
    juce::String listedFingerprint;
    juce::StringArray favouriteKeys;

    mutable juce::CriticalSection lock;
    CurrentPreset current;
    std::atomic<int> program{ 0 }; // hosts may ask for the program from any thread
    static_assert (std::atomic<int>::is_always_lock_free);

    std::optional<UnsavedEdits> unsavedEdits;
    juce::String message;
};
} // namespace qrl::presets
