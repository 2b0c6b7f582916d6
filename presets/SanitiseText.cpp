/*
 * Reduces text to one trimmed line of limited length. Control characters are dropped, not replaced
 * by spaces, so "a", tab, "b" becomes "ab".
 */
#include "presets/PresetFile.h"

namespace qrl::presets
{
juce::String sanitiseText (const juce::String& text)
{
    juce::String cleaned;
    cleaned.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c >= 32 && c != 127)
            cleaned += c;
    }

    cleaned = cleaned.trim();
    while (cleaned.contains ("  "))
        cleaned = cleaned.replace ("  ", " ");

    // The cut can leave a space at the end, hence the second trim.
    return cleaned.substring (0, maxShortTextLength).trim();
}
} // namespace qrl::presets
