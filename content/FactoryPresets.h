#pragma once

#include "presets/PresetTypes.h"

#include <vector>

namespace cindral
{
// The compiled-in presets in factory-index order (the index is the host's program number). Built once, on
// the first call from any thread, and kept until the module unloads; every call returns the same vector.
const std::vector<qrl::presets::FactoryPreset>& factoryPresets();

// The ten preset categories in the order the browser presents them.
const juce::StringArray& factoryCategoryOrder();
} // namespace cindral
