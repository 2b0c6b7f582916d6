#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace qrl::presets
{
enum class PresetKind : int
{
    factory = 0,
    user = 1
};

// Names one listed preset: a factory row by its name, or a user preset by its file name (extension
// included) in the user folder. Its text, "factory:<name>" or "user:<file name>", is the form states,
// A/B slots, favourites and the listing keep.
class PresetKey
{
public:
    static PresetKey factory (const juce::String& name) { return { PresetKind::factory, name }; }
    static PresetKey user (const juce::String& fileName) { return { PresetKind::user, fileName }; }
    static PresetKey userFile (const juce::File& file) { return user (file.getFileName()); }

    // The key a text names; nothing for a text in neither form.
    static std::optional<PresetKey> parse (const juce::String& text);

    PresetKind kind() const noexcept { return presetKind; }
    bool isFactory() const noexcept { return presetKind == PresetKind::factory; }
    // The factory row's name or the user preset's file name.
    const juce::String& name() const noexcept { return presetName; }
    juce::String toString() const;

    bool operator== (const PresetKey& other) const
    {
        return presetKind == other.presetKind && presetName == other.presetName;
    }
    bool operator!= (const PresetKey& other) const { return !(*this == other); }

private:
    PresetKey (PresetKind kind, juce::String name)
        : presetKind (kind)
        , presetName (std::move (name))
    {
    }

    PresetKind presetKind;
    juce::String presetName;
};
} // namespace qrl::presets
