/*
 * Writes text or bytes to a file so that readers see either the old content or the complete new
 * one. Both public functions first make sure the folder exists, then go through writeAtomically,
 * which fills a temporary file and renames it over the target. A failure on the way deletes the
 * temporary file and comes back as false with a message.
 */
#include "presets/AtomicFile.h"

#include <filesystem>
#include <system_error>

namespace qrl::presets
{
namespace
{
    std::filesystem::path nativePath (const juce::File& file)
    {
        // The string is UTF-8; a path built directly from it would be read in the local code page
        // on Windows.
        return std::filesystem::u8path (file.getFullPathName().toStdString());
    }

    bool createParentFolder (const juce::File& file, juce::String& error)
    {
        const auto parent = file.getParentDirectory();
        if (parent.isDirectory() || parent.createDirectory().wasOk())
            return true;

        error = "Cannot create the folder " + parent.getFullPathName();
        return false;
    }

    // Hidden, beside the target (same folder, so the final rename stays on one file system), and
    // short enough that a long target name cannot push it past the file-name limit.
    juce::File temporaryFileFor (const juce::File& file)
    {
        const auto stem = file.getFileName().substring (0, 40);
        auto& random = juce::Random::getSystemRandom();
        for (;;)
        {
            const auto candidate =
                file.getSiblingFile ("." + stem + "." + juce::String::toHexString (random.nextInt64()) + ".tmp");
            // A name already taken just leads to another random one.
            if (!candidate.exists())
                return candidate;
        }
    }

    bool writeBytes (const juce::File& temporary, const void* data, size_t size)
    {
        // The stream is local, so the file is closed on return, before the caller renames or
        // deletes it. Windows can refuse both while it is open.
        juce::FileOutputStream stream (temporary);
        if (!stream.openedOk())
            return false;

        // Empty content skips the write and still yields an empty file.
        if (size > 0 && !stream.write (data, size))
            return false;

        // Output is buffered, so a full disk may show up only here; the status means little before
        // the flush.
        stream.flush();
        return stream.getStatus().wasOk();
    }

    bool moveOver (const juce::File& temporary, const juce::File& target)
    {
        // A plain rename replaces the target in one step; the framework's move deletes it first.
        std::error_code failure;
        // The error_code overload reports failure through its argument instead of throwing.
        std::filesystem::rename (nativePath (temporary), nativePath (target), failure);
        return !failure;
    }

    // Keeps the two failures apart so that the text writer can word its message accordingly.
    enum class Outcome
    {
        written,
        writeFailed,
        replaceFailed
    };

    Outcome writeAtomically (const juce::File& file, const void* data, size_t size)
    {
        const auto temporary = temporaryFileFor (file);
        if (!writeBytes (temporary, data, size))
        {
            temporary.deleteFile();
            return Outcome::writeFailed;
        }

        if (!moveOver (temporary, file))
        {
            temporary.deleteFile();
            return Outcome::replaceFailed;
        }
        return Outcome::written;
    }
} // namespace

bool writeTextFileAtomically (const juce::File& file, const juce::String& text, juce::String& error)
{
    if (!createParentFolder (file, error))
        return false;

    // Line endings become plain line feeds. This string must outlive utf8, which points into it.
    const auto withoutCarriageReturns = text.removeCharacters ("\r");
    const auto* utf8 = withoutCarriageReturns.toRawUTF8();

    switch (writeAtomically (file, utf8, withoutCarriageReturns.getNumBytesAsUTF8()))
    {
        case Outcome::written:
            return true;
        case Outcome::writeFailed:
            error = "Cannot write " + file.getFullPathName();
            return false;
        case Outcome::replaceFailed:
            error = "Cannot replace " + file.getFullPathName();
            return false;
    }
    return false;
}

bool writeBinaryFileAtomically (const juce::File& file, const juce::MemoryBlock& bytes, juce::String& error)
{
    if (!createParentFolder (file, error))
        return false;

    if (writeAtomically (file, bytes.getData(), bytes.getSize()) == Outcome::written)
        return true;

    // Failed writes and failed renames share this message.
    error = "Cannot write " + file.getFullPathName();
    return false;
}
} // namespace qrl::presets
