#pragma once

#include "tools/render/CommandLine.h"

#include "core/CindralProcessor.h"

namespace cindral::render
{
// Brings a fresh processor to the sound the options ask for, in this order:
// the state or preset, then the user impulse responses, then every --set in
// the order given. Notes the user should see on success (a preset's load
// notes, user impulse responses a state names but could not find) are added
// to `notes`. Message thread.
bool configureProcessor (CindralProcessor& processor, const Options& options, juce::StringArray& notes,
                         juce::String& error);

// Loads the factory or user preset whose name matches (exactly, else ignoring
// case; the first in listing order) through the preset manager.
bool loadPresetNamed (CindralProcessor& processor, const juce::String& name, juce::StringArray& notes,
                      juce::String& error);

// Restores a plug-in state chunk from a file.
bool loadStateFile (CindralProcessor& processor, const juce::File& file, juce::String& error);
} // namespace cindral::render
