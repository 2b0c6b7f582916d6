#pragma once

#include <cstddef>
#include <string>

namespace qrl::presets
{
// The bytes as UTF-8 a strict parser accepts: every ill-formed sequence becomes U+FFFD (one for each
// maximal part that could have started a character), except a sequence cut off at the very end of
// the data, which is dropped. NUL and other bytes that are valid UTF-8 are kept as they are.
std::string repairUtf8 (const void* data, std::size_t size);

// The text with every character reference to a code point XML does not allow as a character
// written as a reference to U+FFFD instead: lone surrogates, which no string can hold, and the
// controls, U+FFFE and U+FFFF, which the framework's writer escapes that way when a string holds
// them. Comments, CDATA sections and processing instructions are left as they are: a reference
// there is not one.
std::string replaceIllegalCharacterReferences (std::string text);
} // namespace qrl::presets
