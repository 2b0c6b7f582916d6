#pragma once

#include <cstddef>
#include <vector>

namespace cindral::dsp
{
// A fixed delay line on a power-of-two ring. A chunk's samples are written at
// offsets 0..n-1 from the write position and read back `delay` samples later;
// advance moves the write position on once the chunk is done. Reading at a
// delay of 0 returns what was just written.
class DelayRing
{
public:
    // Preparation thread: room for delays up to maximumDelay with chunks of up
    // to maximumChunk samples. Every cell starts at (and reset returns it to) fill.
    void prepare (int maximumDelay, int maximumChunk, float fill);

    // Audio thread: every cell back to the fill value, write position to the start.
    void reset() noexcept;

    // Audio thread: the sample at offset from the write position.
    void write (int offset, float value) noexcept { cells[index (offset)] = value; }

    // Audio thread: n samples at offsets 0..n-1 from the write position.
    void write (const float* values, int n) noexcept;

    // Audio thread: the sample written delayLength samples before offset.
    float read (int offset, int delayLength) const noexcept { return cells[index (offset - delayLength)]; }

    // Audio thread: writes n samples of input and reads n samples delayLength
    // samples older into output (which may be input), then advances.
    void delay (const float* input, float* output, int n, int delayLength) noexcept;

    // Audio thread: the chunk is done.
    void advance (int n) noexcept { writePosition = (writePosition + n) & mask; }

    int size() const noexcept { return mask + 1; }

private:
    std::size_t index (int offset) const noexcept { return static_cast<std::size_t> ((writePosition + offset) & mask); }

    std::vector<float> cells;
    float fillValue = 0.0f;
    int mask = 0;
    int writePosition = 0;
};
} // namespace cindral::dsp
