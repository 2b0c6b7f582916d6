#pragma once

#include <functional>
#include <vector>

namespace cindral::ir
{
// Magnitude function: frequency in Hz to linear gain.
using MagnitudeFunction = std::function<double (double)>;

// Smallest power of two not below n (1 for n <= 1).
int nextPowerOfTwo (int n) noexcept;

// Minimum-phase FIR of length n (a power of two) whose magnitude follows
// magnitude(f), designed by the real-cepstrum method on an 8n-point grid. The last
// eighth of the taps (at least 8) fades out with a raised cosine.
std::vector<float> minimumPhaseFir (const MagnitudeFunction& magnitude, double sampleRate, int n);

// Full linear convolution, a.size() + b.size() - 1 samples; empty when either
// input is empty. Long inputs go through the FFT.
std::vector<float> convolve (const std::vector<float>& a, const std::vector<float>& b);
} // namespace cindral::ir
