#pragma once

#include "presets/PresetTypes.h"

#include <juce_core/juce_core.h>

namespace qrl::tarn
{
// What the preset browser shows, shared with the preset bar so that its arrows step through the same list.
struct PresetView
{
    juce::String query;    // the browser's search text
    juce::String category; // empty: all categories
    int filter = 0;        // 0 all, 1 factory, 2 user, 3 favourites

    presets::ListFilter listFilter() const noexcept
    {
        return filter >= 0 && filter <= 3 ? static_cast<presets::ListFilter> (filter) : presets::ListFilter::all;
    }
};
} // namespace qrl::tarn
