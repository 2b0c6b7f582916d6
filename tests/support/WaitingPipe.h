#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace cindraltest
{
// A named pipe whose writer waits for a reader and then hands it `bytes` (keep them under the
// pipe's 64 KiB buffer). Opening it for reading the usual way blocks until the writer is there, and
// reading it the usual way gets the bytes: code that must not touch pipes shows here whether it did.
class WaitingPipe
{
public:
    WaitingPipe (const juce::File& path, juce::MemoryBlock content)
        : file (path)
        , bytes (std::move (content))
    {
        created = ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
        if (created)
            writer = std::thread ([this] { writeOnce(); });
    }

    ~WaitingPipe()
    {
        if (!created)
            return;
        // Releases a writer still waiting for a reader; the bytes then sit in the pipe's buffer.
        const int release = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
        writer.join();
        if (release >= 0)
            ::close (release);
        file.deleteFile();
    }

    WaitingPipe (const WaitingPipe&) = delete;
    WaitingPipe& operator= (const WaitingPipe&) = delete;

    bool isReady() const noexcept { return created; }

private:
    void writeOnce()
    {
        // A reader that leaves early must cost this write an error, not the test program its life.
        sigset_t pipeSignal;
        sigemptyset (&pipeSignal);
        sigaddset (&pipeSignal, SIGPIPE);
        pthread_sigmask (SIG_BLOCK, &pipeSignal, nullptr);

        const int out = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY);
        if (out < 0)
            return;
        [[maybe_unused]] const auto written = ::write (out, bytes.getData(), bytes.getSize());
        ::close (out);
    }

    juce::File file;
    juce::MemoryBlock bytes;
    bool created = false;
    std::thread writer;
};
} // namespace cindraltest
