/*
 * Prepares text for an XML parser that would reject a document over a single bad byte or
 * reference. repairUtf8 works on bytes, using shapeFor to tell which may follow a lead byte;
 * replaceIllegalCharacterReferences works on the markup and leaves comments, CDATA and processing
 * instructions as they are. Each makes one pass from left to right into a new string and does not
 * rescan its own output.
 */
#include "presets/XmlText.h"

#include <algorithm>
#include <cstdint>

namespace qrl::presets
{
namespace
{
    constexpr const char* replacementCharacter = "\xef\xbf\xbd";

    // Well-formed UTF-8: the lead byte fixes the length and the second byte's range, which rules out
    // overlong forms, surrogates and values past U+10FFFF; every later byte is 80..BF.
    struct SequenceShape
    {
        std::size_t length; // 0: the byte cannot start a character
        std::uint8_t secondLow, secondHigh;
    };

    // The special leads come before the general range E1..EF, which includes ED. E0 needs a second
    // byte from A0, since lower ones are overlong; ED stops at 9F, since A0 would begin the
    // surrogates; F4 stops at 8F, the end of Unicode. Continuation bytes, C0, C1 and F5..FF get
    // length 0.
    SequenceShape shapeFor (std::uint8_t lead)
    {
        if (lead < 0x80)
            return { 1, 0, 0 };
        if (lead >= 0xc2 && lead <= 0xdf)
            return { 2, 0x80, 0xbf };
        if (lead == 0xe0)
            return { 3, 0xa0, 0xbf };
        if (lead == 0xed)
            return { 3, 0x80, 0x9f };
        if (lead >= 0xe1 && lead <= 0xef)
            return { 3, 0x80, 0xbf };
        if (lead == 0xf0)
            return { 4, 0x90, 0xbf };
        if (lead >= 0xf1 && lead <= 0xf3)
            return { 4, 0x80, 0xbf };
        if (lead == 0xf4)
            return { 4, 0x80, 0x8f };
        return { 0, 0, 0 };
    }

    bool startsAt (const std::string& text, std::size_t i, const char* literal)
    {
        // The index must not exceed the text's size, or compare throws. A remainder shorter than
        // the literal simply does not match.
        return text.compare (i, std::char_traits<char>::length (literal), literal) == 0;
    }

    int digitValue (char c, bool hex)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (hex && c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool isXmlCharacter (std::uint32_t c)
    {
        return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) ||
               (c >= 0x10000 && c <= 0x10ffff);
    }

    // The length of a character reference at `i` ("&#...;") to a code point XML does not allow, or 0.
    std::size_t illegalReferenceLength (const std::string& text, std::size_t i)
    {
        // The caller has already matched "&#", so the digits, or a lower-case x, begin two
        // characters on.
        auto p = i + 2;
        const bool hex = p < text.size() && text[p] == 'x';
        if (hex)
            ++p;

        std::uint32_t value = 0;
        const auto firstDigit = p;
        for (; p < text.size(); ++p)
        {
            const auto digit = digitValue (text[p], hex);
            if (digit < 0)
                break;
            // The clamp to one past the last code point keeps a long run of digits from wrapping
            // round to a legal value; the product still fits 32 bits.
            value = std::min<std::uint32_t> (0x110000, value * (hex ? 16u : 10u) + static_cast<std::uint32_t> (digit));
        }

        // "&#x1F;" has value 31 and gives length 6; "&#65;" is legal and gives 0. Malformed
        // references also give 0 and stay for the parser to judge.
        if (p == firstDigit || p >= text.size() || text[p] != ';' || isXmlCharacter (value))
            return 0;
        return p + 1 - i;
    }
} // namespace

std::string repairUtf8 (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    std::string text;
    text.reserve (size);

    for (std::size_t i = 0; i < size;)
    {
        const auto shape = shapeFor (bytes[i]);
        if (shape.length == 1)
        {
            text.push_back (static_cast<char> (bytes[i++]));
            continue;
        }
        if (shape.length == 0)
        {
            text += replacementCharacter;
            ++i;
            continue;
        }

        // Takes the longest valid start of a character. E2 82 41 stops at 41 with two bytes taken:
        // they become one U+FFFD, and 41 is then read afresh as "A".
        std::size_t taken = 1;
        while (taken < shape.length && i + taken < size)
        {
            const auto next = bytes[i + taken];
            const auto low = taken == 1 ? shape.secondLow : std::uint8_t{ 0x80 };
            const auto high = taken == 1 ? shape.secondHigh : std::uint8_t{ 0xbf };
            if (next < low || next > high)
                break;
            ++taken;
        }

        if (taken == shape.length)
            text.append (reinterpret_cast<const char*> (bytes + i), taken);
        else if (i + taken < size)
            text += replacementCharacter;
        // else: cut off by the end of the data, dropped
        i += taken;
    }
    return text;
}

std::string replaceIllegalCharacterReferences (std::string text)
{
    if (text.find ("&#") == std::string::npos)
        return text;

    // Within these sections "&#" is plain text and not a reference, so they are copied unchanged.
    static constexpr struct
    {
        const char* opening;
        const char* closing;
    } verbatim[] = { { "<!--", "-->" }, { "<![CDATA[", "]]>" }, { "<?", "?>" } };

    std::string result;
    result.reserve (text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        bool skipped = false;
        for (const auto& section : verbatim)
        {
            if (!startsAt (text, i, section.opening))
                continue;
            // The search starts after the opening, so the dashes of "<!-->" do not also serve as
            // its close. An unclosed section runs to the end of the text.
            const auto close = text.find (section.closing, i + std::char_traits<char>::length (section.opening));
            const auto end =
                close == std::string::npos ? text.size() : close + std::char_traits<char>::length (section.closing);
            result.append (text, i, end - i);
            i = end;
            skipped = true;
            break;
        }
        if (skipped)
            continue;

        if (startsAt (text, i, "&#"))
            if (const auto length = illegalReferenceLength (text, i); length > 0)
            {
                // Written as a reference itself, and the index skips the whole original, so the
                // scan goes on after its semicolon.
                result += "&#xFFFD;";
                i += length;
                continue;
            }
        result.push_back (text[i++]);
    }
    return result;
}
} // namespace qrl::presets
