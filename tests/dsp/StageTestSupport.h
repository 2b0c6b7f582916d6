#pragma once

#include <cmath>
#include <vector>

namespace cindral::test
{
constexpr double pi = 3.14159265358979323846;

inline std::vector<float> sine (double frequency, double amplitude, double rate, int length)
{
    std::vector<float> signal (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
        signal[static_cast<size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * pi * frequency * i / rate));
    return signal;
}

inline double rms (const std::vector<float>& signal, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < signal.size(); ++i)
        sum += double (signal[i]) * double (signal[i]);
    return std::sqrt (sum / double (signal.size() - from));
}

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }
} // namespace cindral::test
