#pragma once

#include "dsp/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace cindral::dsp
{
// Hands the tuner a decimated copy of the plug-in's input. The audio thread
// low-passes the first input channel, keeps every n-th sample (about 16 kHz)
// and writes it into a ring of atomics; the editor copies the newest samples
// out whenever it likes. Nothing waits: the writer only advances a counter,
// the reader takes the counter before and after copying and drops the copy
// if the writer lapped it meanwhile. While the tuner is not shown the audio
// thread does nothing here.
class TunerTap
{
public:
    static constexpr int capacity = 16384; // about one second
    static constexpr double targetRate = 16000.0;

    // Preparation thread, audio stopped.
    void prepare (double sampleRate) noexcept;

    // Audio thread: copies the block's input when the tuner is shown.
    void push (const float* input, int numSamples) noexcept;

    // Message thread: the tuner is shown (true) or hidden (false).
    void setActive (bool shouldBeActive) noexcept { active.store (shouldBeActive, std::memory_order_relaxed); }
    bool isActive() const noexcept { return active.load (std::memory_order_relaxed); }

    // Any thread: the rate of the decimated samples.
    double decimatedRate() const noexcept { return rate.load (std::memory_order_relaxed); }

    // Message thread: copies the newest `count` samples (count <= capacity / 2)
    // into dest, oldest first. Returns how many of them are valid: fewer while
    // the ring has not yet received that many, 0 when the writer overtook the
    // copy. `newest` gets the number of samples written up to the last one copied.
    int readLatest (float* dest, int count, std::uint64_t& newest) const noexcept;

    // Message thread: the samples written so far (a changing value means new input).
    std::uint64_t written() const noexcept { return writeCount.load (std::memory_order_acquire); }

private:
    std::array<std::atomic<float>, capacity> ring{};
    std::atomic<std::uint64_t> writeCount{ 0 };
    std::atomic<bool> active{ false };
    std::atomic<double> rate{ targetRate };

    // Audio thread only.
    Biquad antiAlias[2];
    int factor = 3;
    int phase = 0;
    bool wasActive = false;

    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
    static_assert (std::atomic<bool>::is_always_lock_free);
    static_assert (std::atomic<double>::is_always_lock_free);
};
} // namespace cindral::dsp
