#include "presets/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qrl::presets
{
namespace
{
    bool isRegularFile (const struct stat& status) { return S_ISREG (status.st_mode); }
} // namespace

RegularFile::RegularFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat status
    {
    };
    // Devices are not even opened: opening some of them has effects of its own.
    if (path.isEmpty() || ::stat (path.toRawUTF8(), &status) != 0 || !isRegularFile (status))
        return;
    regular = true;

    // O_NONBLOCK: should the path have become a pipe since the check, the open still returns.
    const int opened = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0)
        return;
    if (::fstat (opened, &status) != 0 || !isRegularFile (status))
    {
        ::close (opened);
        regular = false;
        return;
    }
    ::fcntl (opened, F_SETFL, ::fcntl (opened, F_GETFL) & ~O_NONBLOCK);
    descriptor = opened;
    bytes = static_cast<juce::int64> (status.st_size);
}

RegularFile::~RegularFile()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

RegularFileRead readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    const RegularFile opened (file);
    if (!opened.isOpen())
        return RegularFileRead::notRegular;
    if (opened.size() > maxBytes)
        return RegularFileRead::tooLarge;

    // The size can change while reading; one byte past the limit is enough to know it is too large.
    juce::MemoryBlock read (static_cast<size_t> (opened.size()) + 1);
    size_t filled = 0;
    const auto limit = static_cast<size_t> (maxBytes) + 1;
    for (;;)
    {
        if (filled == read.getSize())
        {
            if (filled >= limit)
                break;
            read.setSize (std::min (limit, std::max<size_t> (filled * 2, 4096)));
        }
        const auto got =
            ::read (opened.fileDescriptor(), static_cast<char*> (read.getData()) + filled, read.getSize() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return RegularFileRead::failed;
        if (got == 0)
            break;
        filled += static_cast<size_t> (got);
    }
    if (static_cast<juce::int64> (filled) > maxBytes)
        return RegularFileRead::tooLarge;

    read.setSize (filled);
    bytes = std::move (read);
    return RegularFileRead::ok;
}
} // namespace qrl::presets
