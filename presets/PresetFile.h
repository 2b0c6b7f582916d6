#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>

namespace qrl::presets
{
// The in-memory form of one ".tlpreset" file. Values are real units, ordered by parameter ID.
struct PresetData
{
    juce::String name;
    juce::String category;
    juce::String description;
    juce::String intendedUse;
    juce::String author;
    std::map<juce::String, float> values;
    juce::ValueTree extras{ "Extras" };
    juce::ValueTree resources{ "Resources" };
    juce::String product;
    juce::String productName;
    juce::String pluginVersion;
    int format = 1;
};

// What a preset file must satisfy to be loaded by one product.
struct Expectation
{
    juce::String product;
    juce::AudioProcessor* processor = nullptr;
    std::function<bool (const juce::String& parameterId)> acceptsParameter;
    std::function<bool (const juce::ValueTree& extras, juce::String& message)> validateExtras;
};

// Limits of the file format.
constexpr juce::int64 maxPresetFileBytes = 167772160; // 160 MiB
constexpr juce::int64 maxResourceBytes = 100663296;   // 96 MiB
constexpr int maxShortTextLength = 64;
constexpr int maxDescriptionLength = 600;
constexpr int maxIntendedUseLength = 300;

// Removes control characters, trims, collapses repeated spaces and keeps 64 characters.
juce::String sanitiseText (const juce::String& text);

// Reads and validates a preset file. On failure `out` is untouched and `error` holds the message.
// Message thread (or any thread that owns the processor's parameter list for reading).
bool readPresetFile (const juce::File& file, const Expectation& expectation, PresetData& out, juce::String& error);

// Validates an already parsed document.
bool readPreset (const juce::XmlElement& root, const Expectation& expectation, PresetData& out, juce::String& error);

std::unique_ptr<juce::XmlElement> presetToXml (const PresetData& data);

// The file text: UTF-8, LF line ends.
juce::String presetToText (const PresetData& data);

// Elements of `tree` (itself first, then depth first) that carry "tlResourceId".
juce::Array<juce::ValueTree> resourceNodes (const juce::ValueTree& tree);

// Embeds the files the extras refer to; returns the names of those that could not be embedded.
juce::StringArray embedResources (PresetData& data);

// Writes embedded files into `folder` and points the references at them.
bool extractResources (PresetData& data, const juce::File& folder, juce::String& error);
} // namespace qrl::presets
