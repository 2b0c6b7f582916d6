/*
 * Thins the plug-in's input for the tuner and passes it from the audio thread to a reader without
 * locks. prepare sets the step and the filters, push filters the input and writes the kept samples
 * into the ring, and readLatest copies the newest ones out. Samples are stored first and
 * writeCount published after them, and the reader relies on that order.
 */
#include "dsp/TunerTap.h"

#include <algorithm>
#include <cmath>

namespace cindral::dsp
{
void TunerTap::prepare (double sampleRate) noexcept
{
    // 48000 Hz gives 3 and 16000 Hz; 44100 / 16000 = 2.76 also rounds to 3, giving 14700 Hz. The
    // floor of 1 keeps the division below valid.
    factor = std::max (1, static_cast<int> (std::lround (sampleRate / targetRate)));
    const auto decimated = sampleRate / factor;
    // Fourth-order Butterworth at a third of the decimated rate: partials that
    // would fold back onto the note's own harmonics are held well down.
    const double cutoff = decimated / 3.0;
    antiAlias[0].c = design::lowPass (sampleRate, cutoff, 0.5412);
    antiAlias[1].c = design::lowPass (sampleRate, cutoff, 1.3066);
    for (auto& section : antiAlias)
        section.reset();
    phase = 0;
    wasActive = false;
    rate.store (decimated, std::memory_order_relaxed);
}

void TunerTap::push (const float* input, int numSamples) noexcept
{
    const bool shown = active.load (std::memory_order_relaxed);
    if (!shown || input == nullptr)
    {
        wasActive = false;
        return;
    }
    if (!wasActive)
    {
        // Whatever the filters held is from before the tuner was hidden.
        for (auto& section : antiAlias)
            section.reset();
        phase = 0;
        wasActive = true;
    }

    auto count = writeCount.load (std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        // A NaN or infinity would linger in the recursive filters and spoil later samples.
        const auto x = std::isfinite (input[i]) ? input[i] : 0.0f;
        const auto y = antiAlias[1].process (antiAlias[0].process (x));
        // phase carries over between blocks, so the spacing stays even for any block size.
        if (++phase < factor)
            continue;
        phase = 0;
        ring[static_cast<size_t> (count % capacity)].store (y, std::memory_order_relaxed);
        ++count;
    }
    for (auto& section : antiAlias)
        section.flushDenormals();
    writeCount.store (count, std::memory_order_release);
}

int TunerTap::readLatest (float* dest, int count, std::uint64_t& newest) const noexcept
{
    count = std::clamp (count, 0, capacity / 2);
    const auto end = writeCount.load (std::memory_order_acquire);
    newest = end;
    const auto available = static_cast<int> (std::min<std::uint64_t> (end, static_cast<std::uint64_t> (count)));
    const auto start = end - static_cast<std::uint64_t> (available);
    const int offset = count - available;
    // Asked for 1000 with 300 written, dest gets 700 zeros first.
    std::fill (dest, dest + offset, 0.0f);
    for (int i = 0; i < available; ++i)
        dest[offset + i] = ring[static_cast<size_t> ((start + static_cast<std::uint64_t> (i)) % capacity)].load (
            std::memory_order_relaxed);
    // The writer may have started overwriting the oldest samples copied.
    const auto after = writeCount.load (std::memory_order_acquire);
    // Sample start + capacity reuses the slot of sample start.
    if (after - start > static_cast<std::uint64_t> (capacity))
        return 0;
    return available;
}
} // namespace cindral::dsp
