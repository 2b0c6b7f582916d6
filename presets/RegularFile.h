#pragma once

#include <juce_core/juce_core.h>

namespace qrl::presets
{
// A read-only descriptor of a regular file. Pipes, sockets, devices and folders are never opened
// for reading: a pipe blocks the open, and a device such as /dev/zero never ends. The check is
// made again on the opened descriptor, so swapping the path for a pipe in between does not help.
class RegularFile
{
public:
    explicit RegularFile (const juce::File& file);
    ~RegularFile();
    RegularFile (const RegularFile&) = delete;
    RegularFile& operator= (const RegularFile&) = delete;

    // A regular file at that path, opened or not (it may not be readable by this user).
    bool isRegular() const noexcept { return regular; }
    bool isOpen() const noexcept { return descriptor >= 0; }
    int fileDescriptor() const noexcept { return descriptor; }
    juce::int64 size() const noexcept { return bytes; }

private:
    bool regular = false;
    int descriptor = -1;
    juce::int64 bytes = 0;
};

enum class RegularFileRead
{
    ok,
    notRegular, // missing, a folder, a pipe, a socket or a device
    tooLarge,
    failed
};

// Reads a whole regular file of at most `maxBytes`. Reads one byte beyond the limit at most, so a
// file that grows while it is read is still refused.
RegularFileRead readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);
} // namespace qrl::presets
