#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace qrl::presets
{
// Deepest element nesting accepted from a file; the framework's parser and tree conversion recurse.
constexpr int maxXmlDepth = 64;

// What reading a file as text gave.
enum class TextFileStatus
{
    ok,
    missing,
    tooLarge,
    unreadable
};

// Reads a whole file as text, refusing anything larger than `maxBytes` before reading it.
// `error` is set when the bytes are not text (binary data, invalid UTF-8).
TextFileStatus readTextFile (const juce::File& file, juce::int64 maxBytes, juce::String& text, juce::String& error);

// Parses XML without following document type declarations or entity definitions and without
// nesting deeper than maxXmlDepth. On failure returns null with the parser's message in `error`
// (empty when the text holds nothing but white space).
std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text, juce::String& error);

// Reads and parses a file with both guards; null with `error` set on any failure.
std::unique_ptr<juce::XmlElement> parseXmlFileSafely (const juce::File& file, juce::int64 maxBytes,
                                                      juce::String& error);

// The element as a value tree. Unlike the framework's conversion, "base64:" attributes are decoded
// with the guarded decoder (kept as text when they do not decode) and text elements are skipped.
juce::ValueTree treeFromXml (const juce::XmlElement& element);
} // namespace qrl::presets
