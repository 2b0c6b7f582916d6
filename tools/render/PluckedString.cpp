/*
 * Mixes plucked strings into a buffer and scales the result. The excitation is built once in a
 * delay line; the sample loop then reads each value out, filters it and writes it back to be read
 * again one trip later. A pluck adds to what the buffer holds, so scaling to a peak belongs after
 * the last one.
 */
#include "tools/render/PluckedString.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace cindral::render
{
void addPluck (juce::AudioBuffer<float>& out, const Pluck& pluck, double rate, ir::Xorshift64Star& random)
{
    const double period = rate / pluck.frequency;
    // One trip round the loop must last one period: the averaging adds half a sample and the
    // all-pass the remaining fraction. At 48000 Hz and 110 Hz the period is 436.36, which gives
    // 435 samples of delay and a fraction of 0.86.
    const auto delay = std::max (2, static_cast<int> (std::floor (period - 0.5)));
    const double fraction = std::clamp (period - 0.5 - delay, 0.05, 0.95);
    const double allPass = (1.0 - fraction) / (1.0 + fraction);

    // Ring time grows towards the low strings; damping takes about 60 ms.
    const double ringSeconds = 3.5 * std::pow (110.0 / pluck.frequency, 0.35) * pluck.ringScale;
    // The gain is applied once per period, so the level falls by 60 dB within ringSeconds: at 110
    // Hz, 3.5 s makes 385 passes.
    const double ringGain = std::pow (10.0, -3.0 / (ringSeconds * pluck.frequency));
    const double dampGain = std::pow (10.0, -3.0 / (0.06 * pluck.frequency));

    // Excitation: noise softened by a one-pole low-pass (harder picking is
    // brighter) and combed at the picking position, without DC.
    std::vector<double> line (static_cast<size_t> (delay));
    const double softness = std::min (0.96, 0.55 - 0.35 * pluck.velocity + pluck.extraDarkness);
    double lowPassed = 0.0;
    for (auto& sample : line)
    {
        lowPassed += (1.0 - softness) * ((2.0 * random.next() - 1.0) - lowPassed);
        sample = lowPassed;
    }
    const auto pickOffset = std::max<size_t> (1, static_cast<size_t> (0.13 * delay));
    // A second buffer, because the comb subtracts samples that must still be unaltered.
    std::vector<double> combed (line.size());
    for (size_t i = 0; i < line.size(); ++i)
        combed[i] = line[i] - (i >= pickOffset ? line[i - pickOffset] : 0.0);
    // The averaging and the all-pass both let DC through at full level, so an offset would ring on
    // with the note.
    double mean = 0.0;
    for (const double sample : combed)
        mean += sample;
    mean /= static_cast<double> (combed.size());
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = (combed[i] - mean) * pluck.velocity;

    const auto first = static_cast<int> (pluck.startSeconds * rate);
    const auto dampAt = first + static_cast<int> (pluck.holdSeconds * rate);
    // Leaves 0.25 s for the damped string to fade, or less where the buffer ends.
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

void normaliseToPeak (juce::AudioBuffer<float>& buffer, float peak)
{
    float largest = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        largest = std::max (largest, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
    if (largest > 0.0f)
        buffer.applyGain (peak / largest);
}
} // namespace cindral::render
