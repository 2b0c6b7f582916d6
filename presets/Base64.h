#pragma once

#include <juce_core/juce_core.h>

namespace qrl::presets
{
// Decodes the framework's memory-block text encoding ("<byte count>.<6-bit characters>") without
// trusting the byte count: the count must be plain decimal digits, no larger than `maxBytes`, and
// match the number of characters exactly; every character must belong to the alphabet. On failure
// `out` is left untouched.
bool decodeBase64Block (const juce::String& text, juce::MemoryBlock& out,
                        juce::int64 maxBytes = std::numeric_limits<int>::max());
} // namespace qrl::presets
