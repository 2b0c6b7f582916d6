#pragma once

#include "core/CindralProcessor.h"

namespace cindral::render
{
// Applies a ".tlpreset" file from anywhere, without copying it into the user
// presets: every preset parameter takes the file's value or its default, and
// the file's user impulse responses replace both user slots (a preset without
// any empties them), as when the preset manager loads a user preset. The
// current preset of the manager stays as it was. The IR library's notes about
// missing user files are added to `notes`. Message thread.
bool applyPresetFile (CindralProcessor& processor, const juce::File& file, juce::StringArray& notes,
                      juce::String& error);
} // namespace cindral::render
