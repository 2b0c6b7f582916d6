/*
 * Reads XML into the framework's element tree, and element trees into value trees, under limits on
 * size, depth and attribute count. A file passes through readTextFile, which yields UTF-8, then
 * parseXmlSafely, which replaces illegal character references and feeds a TreeBuilder used for
 * that one text. The builder's expat callbacks share a stack of open elements and record a refusal
 * or an exception, which parse turns into a message or rethrows. treeFromXml is a separate step
 * that callers run on the finished element.
 */
#include "presets/SafeXml.h"

#include "presets/Base64.h"
#include "presets/XmlText.h"

#include <expat.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <vector>

namespace qrl::presets
{
namespace
{
    // Builds the element tree from expat's callbacks, one open element per level, so that no depth
    // of nesting reaches the call stack.
    class TreeBuilder
    {
    public:
        // Naming UTF-8 here overrides the encoding in the XML declaration. That matters for a file
        // converted from UTF-16, whose declaration may still say UTF-16.
        TreeBuilder()
            : parser (XML_ParserCreate ("UTF-8"))
        {
            if (parser == nullptr)
                throw std::bad_alloc();
            // The callbacks find the builder through this pointer, so it must stay at the same
            // address while parsing.
            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, startElement, endElement);
            XML_SetStartDoctypeDeclHandler (parser, startDoctype);
            XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
        }

        ~TreeBuilder() { XML_ParserFree (parser); }

        // Good for one call per builder: expat accepts no more text after the last piece, and the
        // root is moved out to the caller.
        std::unique_ptr<juce::XmlElement> parse (const std::string& utf8, juce::String& error)
        {
            // Whole megabytes at a time: expat takes an int length, the files may be larger.
            constexpr std::size_t piece = 1 << 20;
            // For example, 2.5 MiB goes in as pieces of 1, 1 and 0.5 MiB, and only the third is
            // flagged as last. Text of exactly 1 MiB takes a single call.
            for (std::size_t offset = 0;;)
            {
                const auto length = std::min (piece, utf8.size() - offset);
                const bool last = offset + length == utf8.size();
                const auto status = XML_Parse (parser, utf8.data() + offset, static_cast<int> (length), last);
                // Checked before the status, because guarded stops the parse with an empty
                // refusal; the exception would otherwise be reported as an ordinary expat error.
                if (failure != nullptr)
                    std::rethrow_exception (failure);
                if (status != XML_STATUS_OK)
                {
                    // After a stop expat's own error only says that parsing was aborted, so the
                    // recorded refusal takes precedence.
                    error = refusal.isNotEmpty()
                                ? refusal
                                : juce::String (XML_ErrorString (XML_GetErrorCode (parser))) + " on line " +
                                      juce::String (static_cast<juce::uint64> (XML_GetCurrentLineNumber (parser)));
                    return nullptr;
                }
                offset += length;
                if (last)
                    return std::move (root);
            }
        }

    private:
        static TreeBuilder& of (void* user) { return *static_cast<TreeBuilder*> (user); }

        // Stops the parse with the refusal as its message.
        void stop (const juce::String& message)
        {
            // XML_FALSE makes the stop final rather than a pause, and XML_Parse then returns an
            // error status. The flag is needed because a callback can still arrive after this.
            stopped = true;
            refusal = message;
            XML_StopParser (parser, XML_FALSE);
        }

        static void XMLCALL startElement (void* user, const XML_Char* name, const XML_Char** attributes)
        {
            auto& builder = of (user);
            // Tested before the push: with 64 elements open, the next would be at depth 65 and is
            // refused, while depth 64 itself passes.
            if (builder.open.size() >= static_cast<std::size_t> (maxXmlDepth))
                return builder.stop ("the elements are nested too deeply");

            // Expat passes names and values alternately, ending with a null name. 512 attributes
            // pass; the 513th stops the parse before a single one is copied.
            int count = 0;
            while (attributes[2 * count] != nullptr)
                if (++count > maxXmlAttributes)
                    return builder.stop ("an element has too many attributes");

            // These allocations may throw, and an exception must not unwind through expat's C
            // frames.
            builder.guarded (
                [&]
                {
                    auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
                    for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
                        element->setAttribute (juce::String::fromUTF8 (attribute[0]),
                                               juce::String::fromUTF8 (attribute[1]));
                    builder.open.push_back ({ std::move (element), {} });
                });
        }

        // Expat may still report the end of an empty element whose start stopped the parse.
        static void XMLCALL endElement (void* user, const XML_Char*)
        {
            auto& builder = of (user);
            // A refused start pushed nothing, so popping here would close its parent instead, or
            // read from an empty stack if the root itself was refused.
            if (builder.stopped)
                return;

            builder.guarded (
                [&]
                {
                    // Expat has already matched the end tag with its start tag, so the element
                    // being closed is the last one on the stack.
                    auto closed = std::move (builder.open.back());
                    builder.open.pop_back();
                    // The framework appends by walking its list of children; prepending from the
                    // last keeps a long run of siblings linear.
                    for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
                        closed.element->prependChildElement (child->release());

                    // Children wait in their parent's list until the parent closes. For
                    // <a><b/><c/></a>, b and c are collected under a; at its end c is prepended
                    // and then b, which restores the order b, c. The element that empties the
                    // stack is the root.
                    if (builder.open.empty())
                        builder.root = std::move (closed.element);
                    else
                        builder.open.back().children.push_back (std::move (closed.element));
                });
        }

        // Runs a step of the build; an exception (out of memory) stops the parse and is rethrown
        // once expat has returned.
        template <typename Step>
        void guarded (Step&& step)
        {
            try
            {
                step();
            }
            catch (...)
            {
                failure = std::current_exception();
                stop ({});
            }
        }

        static void XMLCALL startDoctype (void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            // Expat calls this before reading the declaration's internal subset, so the parse
            // stops before entities defined there could be expanded.
            of (user).stop ("document type declarations are not supported");
        }

        XML_Parser parser;
        // An element whose end has not been read yet, with the children read so far.
        struct OpenElement
        {
            std::unique_ptr<juce::XmlElement> element;
            std::vector<std::unique_ptr<juce::XmlElement>> children;
        };

        std::unique_ptr<juce::XmlElement> root;
        std::vector<OpenElement> open;
        bool stopped = false;
        juce::String refusal;
        // Carries an exception from a callback across expat to parse, which rethrows it.
        std::exception_ptr failure;
    };

    bool isXmlWhiteSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
} // namespace

TextFileStatus readTextFile (const juce::File& file, juce::int64 maxBytes, std::string& utf8, juce::String& error)
{
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
        return TextFileStatus::missing;

    // A pipe or device would block the read or never end; only plain files hold presets.
    std::error_code failure;
    // With the error code argument a failed lookup returns false instead of throwing, and so also
    // counts as missing.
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
    // With a limit of 100 bytes up to 101 are requested: 100 is accepted, 101 proves the file too
    // large.
    if (static_cast<juce::int64> (bytes.getSize()) > maxBytes)
        return TextFileStatus::tooLarge;

    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    auto size = bytes.getSize();

    // Either UTF-16 byte-order mark, big-endian or little-endian. This is tested before the UTF-8
    // repair, which would turn the mark's bytes into replacement characters.
    if (size >= 2 && ((data[0] == 0xfe && data[1] == 0xff) || (data[0] == 0xff && data[1] == 0xfe)))
    {
        utf8 = juce::String::createStringFromData (data, static_cast<int> (size)).toStdString();
        return TextFileStatus::ok;
    }

    if (size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf)
    {
        data += 3;
        size -= 3;
    }

    utf8 = repairUtf8 (data, size);
    return TextFileStatus::ok;
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const std::string& utf8, juce::String& error)
{
    error.clear();
    // True for an empty string as well, so empty and blank text both return null with no message.
    if (std::all_of (utf8.begin(), utf8.end(), isXmlWhiteSpace))
        return nullptr;

    // Expat rejects a whole document over one reference such as &#1;, so these are replaced first.
    return TreeBuilder().parse (replaceIllegalCharacterReferences (utf8), error);
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text, juce::String& error)
{
    return parseXmlSafely (text.toStdString(), error);
}

std::unique_ptr<juce::XmlElement> parseXmlFileSafely (const juce::File& file, juce::int64 maxBytes, juce::String& error)
{
    std::string text;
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
        // readTextFile has already set the message for this case.
        case TextFileStatus::unreadable:
            return nullptr;
    }
    return nullptr;
}

juce::ValueTree treeFromXml (const juce::XmlElement& element)
{
    const auto convert = [] (const juce::XmlElement& source)
    {
        juce::ValueTree tree (source.getTagName());
        for (int i = 0; i < source.getNumAttributes(); ++i)
        {
            const auto name = source.getAttributeName (i);
            const auto& value = source.getAttributeValue (i);

            if (name.startsWith ("base64:"))
            {
                juce::MemoryBlock block;
                // "base64:data" becomes a binary property "data". A bare "base64:" would leave an
                // empty property name, so it falls through and is kept as text, as does a value
                // that fails to decode.
                if (name.length() > 7 && decodeBase64Block (value, block))
                {
                    tree.setProperty (name.substring (7), juce::var (std::move (block)), nullptr);
                    continue;
                }
            }
            tree.setProperty (name, value, nullptr);
        }
        return tree;
    };

    // Each converted element waits on the stack with the tree its children go into.
    auto root = convert (element);
    // A ValueTree is a shared handle, so filling the copy on the stack fills the node already
    // attached to its parent. Subtrees are visited last sibling first, but order is kept because
    // each node appends its children in one pass. The element pointers are borrowed from the
    // argument.
    std::vector<std::pair<const juce::XmlElement*, juce::ValueTree>> pending{ { &element, root } };
    while (!pending.empty())
    {
        // Moved out before the pop, which destroys the entry; the pushes below may also reallocate
        // the vector.
        auto [source, tree] = std::move (pending.back());
        pending.pop_back();
        for (auto* child : source->getChildIterator())
        {
            if (child->isTextElement())
                continue;
            auto converted = convert (*child);
            tree.appendChild (converted, nullptr);
            pending.emplace_back (child, converted);
        }
    }
    return root;
}
} // namespace qrl::presets
