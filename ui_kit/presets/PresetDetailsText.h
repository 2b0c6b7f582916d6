#pragma once

#include "presets/PresetTypes.h"

#include <juce_graphics/juce_graphics.h>

namespace qrl::tarn
{
// The word-wrapped block under a preset's name in the browser's details column: description, intended use
// and, for user presets, the author; a short stand-in when there is neither description nor intended use.
juce::AttributedString presetDetailsText (const presets::PresetEntry& entry);
} // namespace qrl::tarn
