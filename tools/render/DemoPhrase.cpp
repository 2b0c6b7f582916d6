#include "tools/render/DemoPhrase.h"

#include "ir/Xorshift64Star.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace cindral::render
{
namespace
{
    struct Pluck
    {
        double startSeconds;
        double frequency;
        double holdSeconds; // until the string is damped
        double velocity;    // 0 .. 1
    };

    // Open-position fingerings, lowest string first.
    const std::vector<double> eMinor{ 82.41, 123.47, 164.81, 196.00, 246.94, 329.63 };
    const std::vector<double> cMajor{ 130.81, 164.81, 196.00, 261.63, 329.63 };
    const std::vector<double> gPower{ 98.00, 146.83, 196.00 };

    void strum (std::vector<Pluck>& plucks, const std::vector<double>& strings, double start, double hold,
                double velocity, bool upStroke)
    {
        constexpr double strumSpacing = 0.011;
        for (size_t i = 0; i < strings.size(); ++i)
        {
            const size_t string = upStroke ? strings.size() - 1 - i : i;
            const double offset = strumSpacing * static_cast<double> (i);
            plucks.push_back ({ start + offset, strings[string], hold - offset, velocity * (1.0 - 0.04 * double (i)) });
        }
    }

    std::vector<Pluck> phrase()
    {
        std::vector<Pluck> plucks;
        strum (plucks, eMinor, 0.05, 1.45, 0.9, false);
        strum (plucks, cMajor, 1.55, 1.35, 0.75, true);

        const double line[] = { 246.94, 293.66, 329.63, 392.00, 329.63, 293.66, 246.94 };
        double t = 3.0;
        for (const double frequency : line)
        {
            plucks.push_back ({ t, frequency, 0.21, 0.8 });
            t += 0.22;
        }
        plucks.back().holdSeconds = 0.55;

        strum (plucks, gPower, 5.0, 1.6, 1.0, false);
        return plucks;
    }

    // One plucked string: a noise burst circulating in a delay line of one period,
    // losing highs through a two-point average on every pass and tuned by a
    // first-order all-pass for the fractional part of the period.
    void addPluck (juce::AudioBuffer<float>& out, const Pluck& pluck, double rate, ir::Xorshift64Star& random)
    {
        const double period = rate / pluck.frequency;
        const auto delay = std::max (2, static_cast<int> (std::floor (period - 0.5)));
        const double fraction = std::clamp (period - 0.5 - delay, 0.05, 0.95);
        const double allPass = (1.0 - fraction) / (1.0 + fraction);

        // Ring time grows towards the low strings; damping takes about 60 ms.
        const double ringSeconds = 3.5 * std::pow (110.0 / pluck.frequency, 0.35);
        const double ringGain = std::pow (10.0, -3.0 / (ringSeconds * pluck.frequency));
        const double dampGain = std::pow (10.0, -3.0 / (0.06 * pluck.frequency));

        // Excitation: noise softened by a one-pole low-pass (harder picking is
        // brighter) and combed at the picking position, without DC.
        std::vector<double> line (static_cast<size_t> (delay));
        const double softness = 0.55 - 0.35 * pluck.velocity;
        double lowPassed = 0.0;
        for (auto& sample : line)
        {
            lowPassed += (1.0 - softness) * ((2.0 * random.next() - 1.0) - lowPassed);
            sample = lowPassed;
        }
        const auto pickOffset = std::max<size_t> (1, static_cast<size_t> (0.13 * delay));
        std::vector<double> combed (line.size());
        for (size_t i = 0; i < line.size(); ++i)
            combed[i] = line[i] - (i >= pickOffset ? line[i - pickOffset] : 0.0);
        double mean = 0.0;
        for (const double sample : combed)
            mean += sample;
        mean /= static_cast<double> (combed.size());
        for (size_t i = 0; i < line.size(); ++i)
            line[i] = (combed[i] - mean) * pluck.velocity;

        const auto first = static_cast<int> (pluck.startSeconds * rate);
        const auto dampAt = first + static_cast<int> (pluck.holdSeconds * rate);
        const auto last = std::min (out.getNumSamples(), dampAt + static_cast<int> (0.25 * rate));
        auto* samples = out.getWritePointer (0);

        size_t index = 0;
        double previous = 0.0, allPassIn = 0.0, allPassOut = 0.0;
        for (int n = first; n < last; ++n)
        {
            const double current = line[index];
            samples[n] += static_cast<float> (current);

            const double averaged = 0.5 * (current + previous);
            previous = current;
            const double tuned = allPass * averaged + allPassIn - allPass * allPassOut;
            allPassIn = averaged;
            allPassOut = tuned;

            line[index] = tuned * (n < dampAt ? ringGain : dampGain);
            index = (index + 1) % line.size();
        }
    }
} // namespace

juce::AudioBuffer<float> synthesiseDemoPhrase (double sampleRate)
{
    juce::AudioBuffer<float> out (1, static_cast<int> (std::ceil (demoSeconds * sampleRate)));
    out.clear();

    ir::Xorshift64Star random (7301);
    for (const auto& pluck : phrase())
        addPluck (out, pluck, sampleRate, random);

    const float peak = out.getMagnitude (0, 0, out.getNumSamples());
    if (peak > 0.0f)
        out.applyGain (0.5f / peak);
    return out;
}
} // namespace cindral::render
