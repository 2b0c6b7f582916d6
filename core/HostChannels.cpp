/*
 * Fills or silences the channels that the host's input bus leaves without a signal, working in
 * place on the block's buffer.
 */
#include "core/HostChannels.h"

namespace cindral
{
void prepareHostChannels (juce::AudioBuffer<float>& buffer, int inputChannels, int outputChannels) noexcept
{
    const int n = buffer.getNumSamples();
    const int last = juce::jmin (outputChannels, buffer.getNumChannels());
    int firstCleared = inputChannels;

    if (inputChannels == 1 && outputChannels >= 2)
    {
        if (n > 0 && !buffer.hasBeenCleared() && buffer.getNumChannels() >= 2)
            buffer.copyFrom (1, 0, buffer, 0, 0, n);
        // Channel 1 now counts as filled, so clearing starts at channel 2 and keeps the copy.
        firstCleared = 2;
    }

    for (int c = juce::jmax (0, firstCleared); c < last; ++c)
        buffer.clear (c, 0, n);
}
} // namespace cindral
