/*
 * Filters a block's MIDI down to program changes and controller messages and queues them as small
 * fixed-size events. collect decodes the bytes and post writes one event at a time into the ring
 * that drain empties.
 */
#include "core/MidiInbox.h"

namespace cindral
{
void MidiInbox::collect (const juce::MidiBuffer& midi) noexcept
{
    // The raw bytes: a juce::MidiMessage would allocate for a long SysEx.
    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 2)
            continue;
        const auto status = static_cast<std::uint8_t> (metadata.data[0]);
        // The low four bits hold the channel as 0..15; events carry 1..16.
        const auto channel = static_cast<std::uint8_t> ((status & 0x0f) + 1);
        const auto first = static_cast<std::uint8_t> (metadata.data[1] & 0x7f);
        switch (status & 0xf0)
        {
            case 0xc0:
                post ({ Event::programChange, channel, first, 0 });
                break;
            case 0xb0:
                if (metadata.numBytes >= 3)
                    post ({ Event::controller, channel, first, static_cast<std::uint8_t> (metadata.data[2] & 0x7f) });
                break;
            default:
                break;
        }
    }
}

void MidiInbox::post (const Event& event) noexcept
{
    // A full ring gives two empty blocks, so nothing is stored. The write is published when scope
    // is destroyed, after the event is in place.
    const auto scope = fifo.write (1);
    if (scope.blockSize1 > 0)
        events[static_cast<size_t> (scope.startIndex1)] = event;
    else if (scope.blockSize2 > 0)
        events[static_cast<size_t> (scope.startIndex2)] = event;
}
} // namespace cindral
