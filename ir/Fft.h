#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace cindral::ir
{
// A transform of size 2^order. FFTW's planner must be made thread-safe before the
// first plan, since the builder thread and the preparation thread plan at once.
std::unique_ptr<juce::dsp::FFT> makeFft (int order);

// log2 of a power of two.
int fftOrder (int powerOfTwoSize) noexcept;
} // namespace cindral::ir
