#pragma once

namespace qrl::presets
{
class PresetManager;

// How editors reach the preset manager without knowing the product class.
class PresetHost
{
public:
    virtual ~PresetHost() = default;

    // Null before presets are initialised. Message thread.
    virtual PresetManager* presetManager() = 0;
};
} // namespace qrl::presets
