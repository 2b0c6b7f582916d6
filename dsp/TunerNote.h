#pragma once

#include <cmath>

namespace cindral::dsp
{
// A frequency as the nearest equal-tempered note and its offset in cents, for
// a reference pitch of A4.
struct TunerNote
{
    int midiNote = 69; // A4
    double cents = 0.0;

    static TunerNote of (double frequency, double referenceA4) noexcept
    {
        const double position = 69.0 + 12.0 * std::log2 (frequency / referenceA4);
        const double nearest = std::round (position);
        return { static_cast<int> (nearest), (position - nearest) * 100.0 };
    }

    // "C" .. "B" with sharps.
    const char* name() const noexcept
    {
        static constexpr const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        return names[((midiNote % 12) + 12) % 12];
    }

    // Scientific pitch notation: A4 is 440 Hz at the default reference, middle C is C4.
    int octave() const noexcept { return (midiNote >= 0 ? midiNote / 12 : (midiNote - 11) / 12) - 1; }
};
} // namespace cindral::dsp
