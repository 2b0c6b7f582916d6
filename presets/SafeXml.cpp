#include "presets/SafeXml.h"

#include "presets/Base64.h"

#include <filesystem>

namespace qrl::presets
{
namespace
{
    // Strict UTF-8: no NUL, no overlong forms, no surrogates, nothing above U+10FFFF.
    bool isValidUtf8Text (const juce::uint8* bytes, size_t size, juce::String& error)
    {
        for (size_t i = 0; i < size;)
        {
            const auto lead = bytes[i];
            if (lead == 0)
            {
                error = "the file contains binary data";
                return false;
            }

            size_t extra = 0;
            juce::uint32 codePoint = 0;
            if (lead < 0x80)
            {
                ++i;
                continue;
            }
            if ((lead & 0xe0) == 0xc0)
            {
                extra = 1;
                codePoint = lead & 0x1fu;
            }
            else if ((lead & 0xf0) == 0xe0)
            {
                extra = 2;
                codePoint = lead & 0x0fu;
            }
            else if ((lead & 0xf8) == 0xf0)
            {
                extra = 3;
                codePoint = lead & 0x07u;
            }
            else
            {
                error = "the text is not valid UTF-8";
                return false;
            }

            if (i + extra >= size)
            {
                error = "the text is not valid UTF-8";
                return false;
            }

            for (size_t k = 1; k <= extra; ++k)
            {
                const auto next = bytes[i + k];
                if ((next & 0xc0) != 0x80)
                {
                    error = "the text is not valid UTF-8";
                    return false;
                }
                codePoint = (codePoint << 6) | (next & 0x3fu);
            }

            static constexpr juce::uint32 smallest[] = { 0, 0x80, 0x800, 0x10000 };
            if (codePoint < smallest[extra] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            {
                error = "the text is not valid UTF-8";
                return false;
            }

            i += extra + 1;
        }
        return true;
    }

    bool startsWith (juce::String::CharPointerType p, const char* literal) noexcept
    {
        return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (literal),
                                                      static_cast<int> (std::strlen (literal))) == 0;
    }

    bool skipPast (juce::String::CharPointerType& p, const char* terminator) noexcept
    {
        const auto found = juce::CharacterFunctions::find (p, juce::CharPointer_ASCII (terminator));
        if (found.isEmpty())
            return false;
        p = found + static_cast<int> (std::strlen (terminator));
        return true;
    }

    // The framework's parser loops forever on a processing instruction followed by text inside an
    // element, and where it sees one depends on how it recovers from broken tags. This system writes
    // them only before the root element, and its writer escapes every '<' in text and attributes, so
    // a "<?" anywhere after the prolog is refused outright.
    bool hasNoInstructionAfterProlog (const juce::String& text, juce::String& error)
    {
        auto p = text.getCharPointer();
        for (;;)
        {
            p.incrementToEndOfWhitespace();
            if (startsWith (p, "<?"))
            {
                if (!skipPast (p, "?>"))
                    return true; // unterminated: the parser reports it
            }
            else if (startsWith (p, "<!--"))
            {
                if (!skipPast (p, "-->"))
                    return true;
            }
            else
            {
                break;
            }
        }

        if (juce::CharacterFunctions::find (p, juce::CharPointer_ASCII ("<?")).isEmpty())
            return true;
        error = "processing instructions are not supported inside elements";
        return false;
    }

    // "&#...;" must name a character a string can hold: the parser would store anything it is given.
    bool hasOnlyValidCharacterReferences (const juce::String& text, juce::String& error)
    {
        for (auto p = text.getCharPointer(); !p.isEmpty();)
        {
            if (p.getAndAdvance() != '&' || *p != '#')
                continue;

            ++p;
            const bool hex = (*p == 'x' || *p == 'X');
            if (hex)
                ++p;

            juce::uint64 value = 0;
            int digits = 0;
            for (;; ++p, ++digits)
            {
                const auto c = *p;
                const int digit = (c >= '0' && c <= '9')          ? static_cast<int> (c - '0')
                                  : (hex && c >= 'a' && c <= 'f') ? static_cast<int> (c - 'a' + 10)
                                  : (hex && c >= 'A' && c <= 'F') ? static_cast<int> (c - 'A' + 10)
                                                                  : -1;
                if (digit < 0)
                    break;
                value =
                    std::min<juce::uint64> (0x110000, value * (hex ? 16u : 10u) + static_cast<juce::uint64> (digit));
            }

            if (digits == 0 || value == 0 || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            {
                error = "the file contains an invalid character reference";
                return false;
            }
        }
        return true;
    }

    // A light scan over the markup before the real parser sees it: refuses declarations that can
    // pull in other files or expand entities, and nesting deep enough to exhaust the stack.
    bool passesStructureScan (const juce::String& text, juce::String& error)
    {
        int depth = 0;
        auto p = text.getCharPointer();

        while (!p.isEmpty())
        {
            if (*p != '<')
            {
                ++p;
                continue;
            }

            if (startsWith (p, "<!--"))
            {
                if (!skipPast (p, "-->"))
                    return true; // unterminated: the parser reports it
                continue;
            }
            if (startsWith (p, "<![CDATA["))
            {
                if (!skipPast (p, "]]>"))
                    return true;
                continue;
            }
            if (startsWith (p, "<?"))
            {
                if (!skipPast (p, "?>"))
                    return true;
                continue;
            }
            if (startsWith (p, "<!"))
            {
                error = "document type declarations are not supported";
                return false;
            }
            if (startsWith (p, "</"))
            {
                --depth;
                if (!skipPast (p, ">"))
                    return true;
                continue;
            }

            // An opening tag: find its end, honouring quoted attribute values.
            ++p;
            juce::juce_wchar quote = 0;
            juce::juce_wchar previous = 0;
            while (!p.isEmpty())
            {
                const auto c = *p;
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    break;
                }
                else if (c == '<')
                {
                    // The framework's parser would take it for a comment or processing instruction
                    // in the middle of the tag and skip it.
                    error = "the file contains a malformed tag";
                    return false;
                }
                previous = c;
                ++p;
            }

            if (p.isEmpty())
                return true;

            ++p;
            if (previous != '/' && ++depth > maxXmlDepth)
            {
                error = "the elements are nested too deeply";
                return false;
            }
        }
        return true;
    }
} // namespace

TextFileStatus readTextFile (const juce::File& file, juce::int64 maxBytes, juce::String& text, juce::String& error)
{
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
        return TextFileStatus::missing;

    // A pipe or device would block the read or never end; only plain files hold presets.
    std::error_code failure;
    if (!std::filesystem::is_regular_file (std::filesystem::u8path (file.getFullPathName().toStdString()), failure))
        return TextFileStatus::missing;

    if (file.getSize() > maxBytes)
        return TextFileStatus::tooLarge;

    juce::FileInputStream stream (file);
    if (!stream.openedOk())
    {
        error = "the file cannot be opened";
        return TextFileStatus::unreadable;
    }

    // Read one byte beyond the limit so a file that grew since the size check is still refused.
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, static_cast<ssize_t> (maxBytes + 1));
    if (static_cast<juce::int64> (bytes.getSize()) > maxBytes)
        return TextFileStatus::tooLarge;

    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    auto size = bytes.getSize();

    if (size >= 2 && ((data[0] == 0xfe && data[1] == 0xff) || (data[0] == 0xff && data[1] == 0xfe)))
    {
        text = juce::String::createStringFromData (data, static_cast<int> (size));
        return TextFileStatus::ok;
    }

    if (size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf)
    {
        data += 3;
        size -= 3;
    }

    if (!isValidUtf8Text (data, size, error))
        return TextFileStatus::unreadable;

    text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
    return TextFileStatus::ok;
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text, juce::String& error)
{
    error.clear();
    if (text.trim().isEmpty())
        return nullptr;

    if (!hasNoInstructionAfterProlog (text, error) || !passesStructureScan (text, error) ||
        !hasOnlyValidCharacterReferences (text, error))
        return nullptr;

    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();
    if (root == nullptr)
        error = document.getLastParseError();
    return root;
}

std::unique_ptr<juce::XmlElement> parseXmlFileSafely (const juce::File& file, juce::int64 maxBytes, juce::String& error)
{
    juce::String text;
    error.clear();
    switch (readTextFile (file, maxBytes, text, error))
    {
        case TextFileStatus::ok:
            return parseXmlSafely (text, error);
        case TextFileStatus::missing:
            error = "the file does not exist";
            return nullptr;
        case TextFileStatus::tooLarge:
            error = "the file is too large";
            return nullptr;
        case TextFileStatus::unreadable:
            return nullptr;
    }
    return nullptr;
}

juce::ValueTree treeFromXml (const juce::XmlElement& element)
{
    juce::ValueTree tree (element.getTagName());

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto name = element.getAttributeName (i);
        const auto& value = element.getAttributeValue (i);

        if (name.startsWith ("base64:"))
        {
            juce::MemoryBlock block;
            if (name.length() > 7 && decodeBase64Block (value, block))
            {
                tree.setProperty (name.substring (7), juce::var (std::move (block)), nullptr);
                continue;
            }
        }
        tree.setProperty (name, value, nullptr);
    }

    for (auto* child : element.getChildIterator())
        if (!child->isTextElement())
            tree.appendChild (treeFromXml (*child), nullptr);

    return tree;
}
} // namespace qrl::presets
