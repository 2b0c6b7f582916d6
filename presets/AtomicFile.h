#pragma once

#include <juce_core/juce_core.h>

namespace qrl::presets
{
// Both writers go through a hidden temporary file beside the target that is then renamed over it,
// so a failure never leaves a half-written target. On failure they return false with a message.
bool writeTextFileAtomically (const juce::File& file, const juce::String& text, juce::String& error);
bool writeBinaryFileAtomically (const juce::File& file, const juce::MemoryBlock& bytes, juce::String& error);
} // namespace qrl::presets
