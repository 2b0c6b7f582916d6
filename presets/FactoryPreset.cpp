/*
 * Builds factory presets as chained lists of parameter IDs with real-unit values, and answers for
 * a parameter a preset leaves out with that parameter's default.
 */
#include "presets/PresetTypes.h"

namespace qrl::presets
{
FactoryPreset::FactoryPreset (juce::String presetName, juce::String presetCategory, juce::String presetDescription,
                              juce::String presetIntendedUse)
    : name (std::move (presetName))
    , category (std::move (presetCategory))
    , description (std::move (presetDescription))
    , intendedUse (std::move (presetIntendedUse))
{
}

FactoryPreset& FactoryPreset::withValue (const juce::String& id, float value)
{
    values.emplace_back (id, value);
    return *this;
}

float FactoryPreset::valueFor (const juce::RangedAudioParameter& parameter) const
{
    const auto id = parameter.getParameterID();
    // The first match wins, so a second value added for the same ID has no effect.
    for (const auto& [valueId, value] : values)
        if (valueId == id)
            return value;

    return parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue()));
}

std::function<bool (const juce::String&, bool)> defaultPresetParameterPredicate()
{
    // The flag is ignored, so bypass stays out of factory and user presets alike.
    return [] (const juce::String& id, bool) { return id != "bypass"; };
}
} // namespace qrl::presets
