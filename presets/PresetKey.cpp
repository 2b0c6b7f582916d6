/*
 * Turns preset keys into text and back; only the leading prefix is cut off, so the rest may hold
 * colons: "user:factory:A" is a user preset with the file name "factory:A".
 */
#include "presets/PresetKey.h"

namespace qrl::presets
{
namespace
{
    constexpr const char* factoryPrefix = "factory:";
    constexpr const char* userPrefix = "user:";
} // namespace

std::optional<PresetKey> PresetKey::parse (const juce::String& text)
{
    if (text.startsWith (factoryPrefix))
        return factory (text.substring (juce::String (factoryPrefix).length()));
    if (text.startsWith (userPrefix))
        return user (text.substring (juce::String (userPrefix).length()));
    return std::nullopt;
}

juce::String PresetKey::toString() const { return (isFactory() ? factoryPrefix : userPrefix) + presetName; }
} // namespace qrl::presets
