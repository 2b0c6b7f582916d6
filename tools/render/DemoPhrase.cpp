/*
 * Renders a fixed guitar phrase: the list of plucks is built first, then each is mixed into one
 * mono buffer and the sum is scaled to its peak at the end. One seeded generator feeds the plucks
 * in list order, so moving or adding a pluck also changes the noise of those after it.
 */
#include "tools/render/DemoPhrase.h"

#include "tools/render/PluckedString.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace cindral::render
{
namespace
{
    // Open-position fingerings, lowest string first.
    const std::vector<double> eMinor{ 82.41, 123.47, 164.81, 196.00, 246.94, 329.63 };
    const std::vector<double> cMajor{ 130.81, 164.81, 196.00, 261.63, 329.63 };
    const std::vector<double> gPower{ 98.00, 146.83, 196.00 };

    // The hold shrinks by the same offset that delays the string, so a chord is damped at one
    // moment: in the first strum the sixth string starts at 0.105 s, holds for 1.395 s and ends at
    // 1.5 s like the others.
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
        // The last note starts at 4.32 s and so ends at 4.87 s, before the strum at 5.0 s.
        plucks.back().holdSeconds = 0.55;

        strum (plucks, gPower, 5.0, 1.6, 1.0, false);
        return plucks;
    }
} // namespace

juce::AudioBuffer<float> synthesiseDemoPhrase (double sampleRate)
{
    juce::AudioBuffer<float> out (1, static_cast<int> (std::ceil (demoSeconds * sampleRate)));
    out.clear();

    ir::Xorshift64Star random (7301);
    for (const auto& pluck : phrase())
        addPluck (out, pluck, sampleRate, random);

    normaliseToPeak (out, 0.5f);
    return out;
}
} // namespace cindral::render
