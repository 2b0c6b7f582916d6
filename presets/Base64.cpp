/*
 * Turns a byte count, a dot and a run of 6-bit characters back into bytes. The checks run from
 * cheap to costly, and the count is bounded and matched to the text length before any memory is
 * allocated for it.
 */
#include "presets/Base64.h"

namespace qrl::presets
{
namespace
{
    // A character's position is its value. The dot is also a digit, 0, so only the first dot
    // separates the count.
    constexpr char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

    int sixBitValue (juce::juce_wchar c) noexcept
    {
        for (int i = 0; i < 64; ++i)
            if (c == static_cast<juce::juce_wchar> (alphabet[i]))
                return i;
        return -1;
    }
} // namespace

bool decodeBase64Block (const juce::String& text, juce::MemoryBlock& out, juce::int64 maxBytes)
{
    const auto trimmed = text.trim();
    const int dot = trimmed.indexOfChar ('.');
    if (dot <= 0 || dot > 19)
        return false;

    const auto countText = trimmed.substring (0, dot);
    if (!countText.containsOnly ("0123456789"))
        return false;

    const auto byteCount = countText.getLargeIntValue();
    if (byteCount < 0 || byteCount > maxBytes)
        return false;

    const auto characters = trimmed.getCharPointer() + dot + 1;
    // Rounds up to whole characters: 1 byte needs 2, 3 bytes need 4.
    const auto expectedCharacters = (byteCount * 8 + 5) / 6;
    if (static_cast<juce::int64> (characters.length()) != expectedCharacters)
        return false;

    juce::MemoryBlock decoded (static_cast<size_t> (byteCount), true);
    auto* bytes = static_cast<juce::uint8*> (decoded.getData());

    // Six bits per character, least significant bits first, packed across byte boundaries.
    juce::uint32 accumulator = 0;
    int bitsHeld = 0;
    size_t written = 0;
    for (auto p = characters; !p.isEmpty();)
    {
        const int value = sixBitValue (p.getAndAdvance());
        if (value < 0)
            return false;

        accumulator |= static_cast<juce::uint32> (value) << bitsHeld;
        bitsHeld += 6;
        // Two characters hold 12 bits: one byte goes out and 4 bits wait for the next character.
        // Bits left at the end are padding and are dropped.
        while (bitsHeld >= 8 && written < decoded.getSize())
        {
            bytes[written++] = static_cast<juce::uint8> (accumulator & 0xffu);
            accumulator >>= 8;
            bitsHeld -= 8;
        }
    }

    out = std::move (decoded);
    return true;
}
} // namespace qrl::presets
