#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace cindral
{
// The MIDI the processor acts on, carried from the audio thread to the
// message thread: program changes and controller moves, three bytes each,
// in a fixed ring behind a juce::AbstractFifo (one writer, one reader, no
// locks). When the message thread falls behind, newer events are dropped.
class MidiInbox
{
public:
    struct Event
    {
        enum Kind : std::uint8_t
        {
            programChange,
            controller
        };
        Kind kind = controller;
        std::uint8_t channel = 1; // 1..16
        std::uint8_t number = 0;  // program, or controller number
        std::uint8_t value = 0;   // controller value
    };

    static constexpr int capacity = 1024;

    // Audio thread: keeps the block's program changes and controller messages.
    void collect (const juce::MidiBuffer& midi) noexcept;

    // Message thread: hands every waiting event to handle, oldest first.
    template <typename Handle>
    void drain (Handle&& handle)
    {
        const auto scope = fifo.read (fifo.getNumReady());
        for (int i = 0; i < scope.blockSize1; ++i)
            handle (events[static_cast<size_t> (scope.startIndex1 + i)]);
        for (int i = 0; i < scope.blockSize2; ++i)
            handle (events[static_cast<size_t> (scope.startIndex2 + i)]);
    }

private:
    void post (const Event& event) noexcept;

    juce::AbstractFifo fifo{ capacity };
    std::array<Event, capacity> events{};
};
} // namespace cindral
