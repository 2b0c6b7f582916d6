#include "dsp/DelayRing.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace cindral::dsp
{
void DelayRing::prepare (int maximumDelay, int maximumChunk, float fill)
{
    const int length = juce::nextPowerOfTwo (std::max (maximumDelay, 0) + std::max (maximumChunk, 0) + 1);
    fillValue = fill;
    cells.assign (static_cast<size_t> (length), fill);
    mask = length - 1;
    writePosition = 0;
}

void DelayRing::reset() noexcept
{
    std::fill (cells.begin(), cells.end(), fillValue);
    writePosition = 0;
}

void DelayRing::write (const float* values, int n) noexcept
{
    if (n <= 0)
        return;
    const int first = std::min (n, size() - writePosition);
    std::copy_n (values, first, cells.data() + writePosition);
    std::copy_n (values + first, n - first, cells.data());
}

void DelayRing::delay (const float* input, float* output, int n, int delayLength) noexcept
{
    if (n <= 0)
        return;
    // The whole chunk goes in before any of it is read back: the ring holds a
    // delay and a chunk, so no cell read is one this chunk overwrote, and
    // output may be input. Each copy wraps round the end of the ring at most once.
    write (input, n);
    const int out = (writePosition - delayLength) & mask;
    const int outFirst = std::min (n, size() - out);
    std::copy_n (cells.data() + out, outFirst, output);
    std::copy_n (cells.data(), n - outFirst, output + outFirst);
    advance (n);
}
} // namespace cindral::dsp
