#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace cindral::ui
{
// The order the IR cards' previous/next buttons walk in.

// The factory choice `direction` steps (-1 or +1) from `choice` in the picker's
// family order (Real, Impossible, Otherworld; list order inside each), wrapping.
// A choice that is not a factory one steps to the first or last factory choice.
int steppedFactoryChoice (int choice, int direction) noexcept;

// The supported audio files (WAV, AIFF, FLAC by extension) directly in folder,
// sorted by name as a file browser sorts them.
std::vector<juce::File> steppableFiles (const juce::File& folder);

// The file `direction` steps from `from` among the steppable files of its folder,
// wrapping; `from` itself need not be there any more. None when the folder holds
// no steppable file.
juce::File steppedFile (const juce::File& from, int direction);
} // namespace cindral::ui
