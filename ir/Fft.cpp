/*
 * Creates JUCE transforms and converts a size to the order they take.
 */
#include "ir/Fft.h"

#include "dsp/FftSetup.h"

namespace cindral::ir
{
std::unique_ptr<juce::dsp::FFT> makeFft (int order)
{
    dsp::ensureFftThreadSafety();
    return std::make_unique<juce::dsp::FFT> (order);
}

int fftOrder (int powerOfTwoSize) noexcept
{
    int order = 0;
    // Stops at the first power not below the size: 4096 gives 12, and 1 gives 0.
    while ((1 << order) < powerOfTwoSize)
        ++order;
    return order;
}
} // namespace cindral::ir
