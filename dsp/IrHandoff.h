#pragma once

#include "dsp/ConvolutionKernel.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace cindral
{
// Carries finished convolution kernels from the IR builder thread to the audio
// thread, and the kernels the audio thread has stopped using back again, so
// that the audio thread never frees one.
//
// Forward: one record. The two threads meet only in the state word: the
// builder fills the record only while it holds it in `writing`, the audio
// thread reads it only while it holds it in `taking`. The audio thread never
// waits; the builder waits only while the audio thread is moving a kernel
// out, which takes a pointer move.
//
// Back: a ring of retired kernels, written by the audio thread (or the
// preparation thread while audio is stopped) and emptied by the builder.
//
// Exactly one builder thread and one audio thread may use a hand-off.
class IrHandoff
{
public:
    using Kernel = std::shared_ptr<const dsp::ConvolutionKernel>;

    enum State : std::int32_t
    {
        empty = 0,   // nothing new (or already taken)
        writing = 1, // builder is filling the record
        ready = 2,   // a new kernel waits for the audio thread
        taking = 3   // audio thread is moving the kernel out
    };

    // Builder thread: exclusive access to the record. The constructor waits
    // (yielding) until the record is empty or holds a kernel not yet taken;
    // the destructor marks the record ready.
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

        Kernel& kernel() noexcept { return handoff.pending; }

    private:
        IrHandoff& handoff;
    };

    // Builder thread: releases what the audio thread retired, then hands
    // `kernel` over, replacing one not yet taken (released here too). A null
    // kernel tells the audio thread that the slot has no response.
    void write (Kernel kernel) noexcept
    {
        releaseRetired();
        {
            ScopedWrite access (*this);
            std::swap (access.kernel(), kernel);
        }
        // `kernel` now holds the one never taken, if any, and is freed here.
    }

    // Audio thread (and the preparation thread while audio is stopped): when
    // a kernel is ready, calls take (Kernel& kernel), which may move it out,
    // and returns true. Returns false at once when nothing is ready or the
    // builder is writing; the caller simply tries again next block.
    template <typename Take>
    bool tryTake (Take&& take) noexcept
    {
        auto expected = static_cast<std::int32_t> (ready);
        if (!stateWord.compare_exchange_strong (expected, taking, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        take (pending);
        stateWord.store (empty, std::memory_order_release);
        return true;
    }

    // Audio thread: passes a kernel it no longer uses back to the builder by
    // moving it into the ring. Returns false, leaving `kernel` as it was, when
    // the ring is full (the builder has not been round for a while).
    bool retire (Kernel& kernel) noexcept
    {
        const auto head = retiredHead.load (std::memory_order_relaxed);
        if (head - retiredTail.load (std::memory_order_acquire) >= retiredCapacity)
            return false;
        retired[head % retiredCapacity] = std::move (kernel);
        retiredHead.store (head + 1, std::memory_order_release);
        return true;
    }

    // Audio thread: whether retire() would succeed for `count` more kernels.
    bool canRetire (std::uint32_t count) const noexcept
    {
        return retiredHead.load (std::memory_order_relaxed) - retiredTail.load (std::memory_order_acquire) + count <=
               retiredCapacity;
    }

    // Builder thread: frees the kernels the audio thread retired.
    void releaseRetired() noexcept
    {
        auto tail = retiredTail.load (std::memory_order_relaxed);
        const auto head = retiredHead.load (std::memory_order_acquire);
        for (; tail != head; ++tail)
            retired[tail % retiredCapacity].reset();
        retiredTail.store (tail, std::memory_order_release);
    }

    // Any thread: the present state, for diagnostics and tests.
    State state() const noexcept { return static_cast<State> (stateWord.load (std::memory_order_acquire)); }

private:
    static constexpr std::uint32_t retiredCapacity = 8;

    std::atomic<std::int32_t> stateWord{ empty };
    static_assert (std::atomic<std::int32_t>::is_always_lock_free);
    Kernel pending;

    std::atomic<std::uint32_t> retiredHead{ 0 }, retiredTail{ 0 };
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);
    std::array<Kernel, retiredCapacity> retired;
};
} // namespace cindral
