#pragma once

#include "core/CindralProcessor.h"

namespace cindral::render
{
// One line per preset in listing order: index, name, category ("user" marks user presets).
juce::String presetListing (CindralProcessor& processor);

// One line per choice of IR A and IR B: index, name, group.
juce::String irListing (CindralProcessor& processor);

// A preset file's metadata and values; false with the reader's message when it does not read.
bool presetFileInfo (CindralProcessor& processor, const juce::File& file, juce::String& text, juce::String& error);
} // namespace cindral::render
