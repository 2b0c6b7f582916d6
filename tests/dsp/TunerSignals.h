#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

// Test signals for the tuner: sines and a plucked string (Karplus-Strong: a
// delay line, a two-point average and a first-order all-pass for the
// fractional part of the period).
namespace cindral::tunertest
{
struct Pluck
{
    double frequency = 110.0;
    double loopGain = 0.998; // per period, below the average's own loss
    double pickPosition = 0.2;
    int seed = 1;
};

// The string loop's true fundamental: where the delay line, the average's half
// sample and the all-pass's phase lag add up to one cycle.
inline double loopFrequency (int delay, double allpass, double sampleRate)
{
    auto lag = [&] (double w)
    { return (delay + 1.5) * w - 2.0 * std::atan2 (allpass * std::sin (w), 1.0 + allpass * std::cos (w)); };
    double lo = 1e-4, hi = 3.0;
    for (int i = 0; i < 200; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (lag (mid) < juce::MathConstants<double>::twoPi ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi) * sampleRate / juce::MathConstants<double>::twoPi;
}

// Appends `seconds` of a string plucked at the start; returns its true fundamental.
inline double appendPluck (std::vector<float>& out, const Pluck& pluck, double seconds, double sampleRate,
                           float amplitude = 0.6f)
{
    const double period = sampleRate / pluck.frequency;
    const int delay = static_cast<int> (std::floor (period - 0.6));
    const double fraction = period - 0.5 - delay;
    const double allpass = (1.0 - fraction) / (1.0 + fraction);

    // Noise with a comb for the pick position, softened a little.
    juce::Random random (pluck.seed);
    std::vector<double> excitation (static_cast<size_t> (delay + 1));
    for (auto& e : excitation)
        e = random.nextDouble() * 2.0 - 1.0;
    const int notch = std::max (1, static_cast<int> (pluck.pickPosition * delay));
    std::vector<double> line (excitation.size());
    double soft = 0.0, peak = 1e-9;
    for (size_t i = 0; i < line.size(); ++i)
    {
        const double combed =
            excitation[i] - (i >= static_cast<size_t> (notch) ? excitation[i - static_cast<size_t> (notch)] : 0.0);
        soft += 0.5 * (combed - soft);
        line[i] = soft;
        peak = std::max (peak, std::abs (soft));
    }
    for (auto& v : line)
        v *= static_cast<double> (amplitude) / peak;

    // y[n] = g * AP (0.5 (y[n - delay] + y[n - delay - 1])), with the line as the first samples.
    const auto total = static_cast<size_t> (seconds * sampleRate);
    std::vector<double> y (total, 0.0);
    double apIn = 0.0, apOut = 0.0;
    for (size_t n = 0; n < total; ++n)
    {
        if (n < line.size())
            y[n] = line[n];
        else
        {
            const double averaged = 0.5 * (y[n - static_cast<size_t> (delay)] + y[n - static_cast<size_t> (delay) - 1]);
            const double passed = allpass * averaged + apIn - allpass * apOut;
            apIn = averaged;
            apOut = passed;
            y[n] = pluck.loopGain * passed;
        }
        out.push_back (static_cast<float> (y[n]));
    }
    return loopFrequency (delay, allpass, sampleRate);
}

inline void appendSine (std::vector<float>& out, double frequency, double seconds, double sampleRate, float amplitude)
{
    const auto total = static_cast<size_t> (seconds * sampleRate);
    for (size_t n = 0; n < total; ++n)
        out.push_back (amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency *
                                                                 static_cast<double> (n) / sampleRate)));
}

inline void appendSilence (std::vector<float>& out, double seconds, double sampleRate)
{
    out.insert (out.end(), static_cast<size_t> (seconds * sampleRate), 0.0f);
}
} // namespace cindral::tunertest
