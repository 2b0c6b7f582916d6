#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <string>

namespace qrl::presets
{
// Most attributes one element may carry. The framework adds each attribute by searching the ones
// before it, to the element and again to its value tree, so the time a file takes grows with the
// number of attributes per element: one element with 200000 of them took minutes. At this limit a
// file takes about twice as long as an ordinary one of its size. The writers write the attributes
// they read, and this product's largest element (the state's preset baseline) holds one per parameter.
constexpr int maxXmlAttributes = 512;

// Deepest element nesting accepted from any XML text: the number of elements on the path from the
// root element (depth 1) to the deepest one. The reader refuses deeper documents, and the writers
// write every tree they read at the depth it was read, so whatever is read can be written and read
// again. The framework's writer and tree conversion recurse once per level.
constexpr int maxXmlDepth = 64;

// What reading a file as text gave.
enum class TextFileStatus
{
    ok,
    missing,
    tooLarge,
    unreadable
};

// Reads a whole file, refusing anything larger than `maxBytes` before reading it, and gives its text
// as UTF-8 ready for the parser: a UTF-16 file (with byte-order mark) converted, a UTF-8 byte-order
// mark removed, and bytes that are not UTF-8 repaired (repairUtf8). `error` is set when unreadable.
TextFileStatus readTextFile (const juce::File& file, juce::int64 maxBytes, std::string& utf8, juce::String& error);

// Parses untrusted XML with expat into the framework's element tree, iteratively, never deeper
// than maxXmlDepth and with at most maxXmlAttributes attributes on an element. Document type declarations (and with
// them entity definitions and external subsets) are refused; comments, processing instructions and text are left out of
// the tree. References to characters XML does not allow (surrogates, controls) read as U+FFFD. On failure returns null
// with a one-line message in `error`; the message is empty when the text holds nothing but white space.
std::unique_ptr<juce::XmlElement> parseXmlSafely (const std::string& utf8, juce::String& error);
std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text, juce::String& error);

// Reads and parses a file with both guards; null with `error` set on any failure.
std::unique_ptr<juce::XmlElement> parseXmlFileSafely (const juce::File& file, juce::int64 maxBytes,
                                                      juce::String& error);

// The element as a value tree, built without recursion. Unlike the framework's conversion, "base64:"
// attributes are decoded with the guarded decoder (kept as text when they do not decode) and text
// elements are skipped.
juce::ValueTree treeFromXml (const juce::XmlElement& element);
} // namespace qrl::presets
