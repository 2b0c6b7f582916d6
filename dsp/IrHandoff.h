#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace cindral
{
// Carries one finished impulse response from the IR builder thread to the
// audio thread. The two threads meet only in the state word: the builder
// fills the record only while it holds it in `writing`, the audio thread reads
// it only while it holds it in `taking`. The audio thread never waits; the
// builder waits only while the audio thread is moving a response out, which
// takes a few pointer moves.
//
// Exactly one builder thread and one audio thread may use a record.
class IrHandoff
{
public:
    enum State : std::int32_t
    {
        empty = 0,   // nothing new (or already taken)
        writing = 1, // builder is filling the record
        ready = 2,   // a new response waits for the audio thread
        taking = 3   // audio thread is moving the response out
    };

    // Builder thread: exclusive access for filling the record in place. The
    // constructor waits (yielding) until the record is empty or holds a
    // response not yet taken (which is then replaced); the destructor marks
    // the record ready. A response with no channels or no samples tells the
    // audio thread that the slot has no response.
    class ScopedWrite
    {
    public:
        explicit ScopedWrite (IrHandoff& handoffToFill) noexcept
            : handoff (handoffToFill)
        {
            for (;;)
            {
                auto observed = handoff.stateWord.load (std::memory_order_relaxed);
                if ((observed == empty || observed == ready) &&
                    handoff.stateWord.compare_exchange_weak (observed, writing, std::memory_order_acquire,
                                                             std::memory_order_relaxed))
                    return;
                std::this_thread::yield();
            }
        }

        ~ScopedWrite() { handoff.stateWord.store (ready, std::memory_order_release); }

        ScopedWrite (const ScopedWrite&) = delete;
        ScopedWrite& operator= (const ScopedWrite&) = delete;

        juce::AudioBuffer<float>& response() noexcept { return handoff.response; }
        void setSampleRate (double rate) noexcept { handoff.sampleRate = rate; }

    private:
        IrHandoff& handoff;
    };

    // Builder thread: hands `newResponse` over by exchanging buffers. The
    // caller gets back what the record held, usually an empty buffer (the
    // audio thread moves every response it takes), or a response the audio
    // thread never took.
    void write (juce::AudioBuffer<float>& newResponse, double responseSampleRate) noexcept
    {
        ScopedWrite access (*this);
        std::swap (access.response(), newResponse);
        access.setSampleRate (responseSampleRate);
    }

    // Audio thread (and the preparation thread while audio is stopped): when a
    // response is ready, calls take (juce::AudioBuffer<float>& response,
    // double sampleRate), which may move the buffer out, and returns true.
    // Returns false at once when nothing is ready or the builder is writing;
    // the caller simply tries again next block.
    template <typename Take>
    bool tryTake (Take&& take) noexcept
    {
        auto expected = static_cast<std::int32_t> (ready);
        if (!stateWord.compare_exchange_strong (expected, taking, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        take (response, sampleRate);
        stateWord.store (empty, std::memory_order_release);
        return true;
    }

    // Any thread: the present state, for diagnostics and tests.
    State state() const noexcept { return static_cast<State> (stateWord.load (std::memory_order_acquire)); }

private:
    std::atomic<std::int32_t> stateWord{ empty };
    static_assert (std::atomic<std::int32_t>::is_always_lock_free);

    juce::AudioBuffer<float> response;
    double sampleRate = 48000.0;
};
} // namespace cindral
