#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace cindral::bench
{
// Loads LV2 plug-ins through JUCE's LV2 hosting, as a host would: the default
// locations plus one extra folder of bundles. Message thread only; the format
// outlives the instances it makes.
class HostedLv2
{
public:
    explicit HostedLv2 (const juce::File& extraBundleFolder);

    // An instance at the bench rate and block size, not yet prepared. Null with the reason in `error`.
    std::unique_ptr<juce::AudioPluginInstance> create (const juce::String& uri, juce::String& error);

private:
    juce::LV2PluginFormat format;
};

// Loads the program (LV2 preset) with this label; false when there is none.
bool selectProgram (juce::AudioPluginInstance& plugin, const juce::String& label);

// Sets the parameter whose port symbol (or name) is `symbol` to a value in the
// port's own units (for a port designated lv2:enabled, 1 is active); false when
// there is none or it did not take the value.
bool setPortValue (juce::AudioPluginInstance& plugin, const juce::String& symbol, float value);

// The port's value as text in its own units, or empty when there is no such parameter.
juce::String portText (juce::AudioPluginInstance& plugin, const juce::String& symbol);

// Prepares at the bench rate and block size (for LV2 this makes a new instance and restores its state).
void prepareHosted (juce::AudioPluginInstance& plugin);
} // namespace cindral::bench
