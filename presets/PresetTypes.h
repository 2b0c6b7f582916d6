#pragma once

#include "presets/PresetKey.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace qrl::presets
{
// Identity of the product that owns a preset manager.
struct ProductInfo
{
    juce::String id;          // written into presets and favourites; required when reading them
    juce::String name;        // short product name; names the user preset folder
    juce::String displayName; // written as "productName" into presets
    juce::String company;     // author of the factory presets; names the folder above the product's
    juce::String version;     // written as "pluginVersion" into presets
};

// One compiled-in preset: metadata and (parameter ID, value) pairs in real units (dB, Hz, ms, percent,
// choice index), in the order they were added.
struct FactoryPreset
{
    FactoryPreset (juce::String presetName, juce::String presetCategory, juce::String presetDescription,
                   juce::String presetIntendedUse);

    juce::String name;
    juce::String category;
    juce::String description;
    juce::String intendedUse;
    std::vector<std::pair<juce::String, float>> values;

    FactoryPreset& withValue (const juce::String& id, float value);

    // The first listed value for the parameter's ID, else the parameter's default in real units.
    float valueFor (const juce::RangedAudioParameter& parameter) const;
};

// The product's adapters. Every member may be empty.
struct Hooks
{
    std::function<bool (const juce::String& parameterId, bool forFactory)> isPresetParameter;
    std::function<juce::ValueTree()> captureExtras;
    std::function<bool (const juce::ValueTree& extras, juce::String& message)> validateExtras;
    std::function<void (const juce::ValueTree& extras)> applyExtras;
    std::function<juce::String()> extrasFingerprint;
    std::function<juce::StringArray()> loadNotes;
    std::function<void()> beforeApply;
    // Called once a load that called beforeApply has set everything, preset identity included.
    std::function<void()> afterApply;
    juce::StringArray categoryOrder;
};

// The predicate used when a product gives none: every parameter except "bypass".
std::function<bool (const juce::String&, bool)> defaultPresetParameterPredicate();

// One listed preset.
struct PresetEntry
{
    PresetKind kind = PresetKind::factory;
    int factoryIndex = -1;
    juce::String file; // full path of a user preset; empty for factory presets
    juce::String name;
    juce::String category;
    juce::String description;
    juce::String intendedUse;
    juce::String author;
    juce::String key; // PresetKey text
};

// Parameter ID -> normalised value (0 ... 1).
using NormalisedValues = std::map<juce::String, float>;

// The preset the user is on.
struct CurrentPreset
{
    juce::String key; // PresetKey text; empty when there is no current preset
    juce::String name;
    PresetKind kind = PresetKind::factory;
    int factoryIndex = -1;
    NormalisedValues baseline;
    juce::String extrasFingerprint;
};

// A modified preset that was left by loading another one.
struct UnsavedEdits
{
    CurrentPreset preset;
    NormalisedValues values;
    juce::ValueTree extras;
};

// Metadata given to save-as.
struct PresetInfo
{
    juce::String name;
    juce::String category;
    juce::String description;
    juce::String intendedUse;
    juce::String author;
};

// Outcome of a preset or file operation; the message is a complete sentence shown unchanged.
struct PresetResult
{
    enum Code : int
    {
        ok = 0,
        invalid = 1,
        nameTaken = 2,
        readOnly = 3,
        notFound = 4,
        writeFailed = 5
    };

    Code code = ok;
    juce::String message;
    juce::String key;

    bool succeeded() const noexcept { return code == ok; }
};

// Which presets a search admits.
enum class ListFilter : int
{
    all = 0,
    factory = 1,
    user = 2,
    favourites = 3
};
} // namespace qrl::presets
