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

void DelayRing::delay (const float* input, float* output, int n, int delayLength) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        write (i, input[i]);
        output[i] = read (i, delayLength);
    }
    advance (n);
}
} // namespace cindral::dsp
