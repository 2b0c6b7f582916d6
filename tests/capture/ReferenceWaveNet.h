/*
 * Computes a WaveNet's output the slow, direct way, as a yardstick for the optimised network.
 * Weights are consumed strictly in file order by one cursor, so the order of the loops is itself
 * part of the format. Each array widens its input to its channels, runs its dilated layers over
 * all frames, and sums their activations into a skip signal that its head projects. The next array
 * receives both the layer output and that head. The last head, scaled, is the result.
 */
#pragma once

#include "dsp/capture/CaptureSpec.h"

#include <cmath>
#include <vector>

namespace capture_test
{
// A plain reading of the WaveNet format, frame by frame in double precision
// with the library's tanh, written from the format's description alone. The
// network's state before the signal is its answer to silence, so one
// receptive field of zeros goes first and is cut from the result.
inline std::vector<double> referenceWaveNet (const cindral::dsp::capture::CaptureSpec& spec,
                                             const std::vector<float>& signal)
{
    using Rows = std::vector<std::vector<double>>;
    // Long enough that no output frame kept at the end depends on anything before frame 0.
    const int lead = cindral::dsp::capture::receptiveField (spec);
    const int frames = lead + static_cast<int> (signal.size());
    std::vector<double> x (static_cast<size_t> (frames), 0.0);
    for (size_t i = 0; i < signal.size(); ++i)
        x[static_cast<size_t> (lead) + i] = signal[i];

    // Each next() advances this cursor, so moving, skipping or adding a read shifts every weight
    // after it.
    size_t w = 0;
    const auto next = [&] { return static_cast<double> (spec.weights[w++]); };
    const auto activation = [] (cindral::dsp::capture::Activation a, double v)
    {
        using cindral::dsp::capture::Activation;
        switch (a)
        {
            case Activation::tanh:
                return std::tanh (v);
            case Activation::relu:
                return v > 0.0 ? v : 0.0;
            case Activation::sigmoid:
                return 1.0 / (1.0 + std::exp (-v));
            case Activation::hardTanh:
                return std::max (-1.0, std::min (1.0, v));
            case Activation::leakyRelu:
                return v > 0.0 ? v : 0.01 * v;
        }
        return v;
    };

    // The first array's input is the raw signal as a single row, so its inputSize must be 1. For
    // later arrays it must equal the channels of the array before.
    Rows input{ x };
    Rows previousHead;
    for (size_t arrayIndex = 0; arrayIndex < spec.waveNetArrays.size(); ++arrayIndex)
    {
        const auto& a = spec.waveNetArrays[arrayIndex];
        const int c = a.channels;
        // A gated layer computes two rows for each channel: the first `c` go through the
        // activation, the second `c` become the gates.
        const int zRows = a.gated ? 2 * c : c;
        Rows h (static_cast<size_t> (c), std::vector<double> (static_cast<size_t> (frames), 0.0));
        // Widens the input to `c` channels with a matrix that has no bias, stored output by
        // output.
        for (int o = 0; o < c; ++o)
            for (int i = 0; i < a.inputSize; ++i)
            {
                const double r = next();
                for (int t = 0; t < frames; ++t)
                    h[static_cast<size_t> (o)][static_cast<size_t> (t)] +=
                        r * input[static_cast<size_t> (i)][static_cast<size_t> (t)];
            }
        // Later arrays go on adding to the previous array's head, so that head's size must equal
        // this array's channels.
        Rows skip = arrayIndex == 0
                        ? Rows (static_cast<size_t> (c), std::vector<double> (static_cast<size_t> (frames), 0.0))
                        : previousHead;
        for (const int d : a.dilations)
        {
            // Stored by output row, then input channel, then tap: with 2 channels, kernel size 3
            // and no gate that is 2 * 2 * 3 = 12 weights.
            std::vector<double> conv (static_cast<size_t> (zRows * c * a.kernelSize));
            for (auto& v : conv)
                v = next();
            // `mixer` has one weight per row, because the condition is a single channel, the raw
            // signal `x`.
            std::vector<double> bias (static_cast<size_t> (zRows)), mixer (static_cast<size_t> (zRows));
            for (auto& v : bias)
                v = next();
            for (auto& v : mixer)
                v = next();
            // The 1x1 that turns the activations into the residual.
            std::vector<double> w1 (static_cast<size_t> (c * c)), b1 (static_cast<size_t> (c));
            for (auto& v : w1)
                v = next();
            for (auto& v : b1)
                v = next();

            Rows act (static_cast<size_t> (c), std::vector<double> (static_cast<size_t> (frames)));
            for (int t = 0; t < frames; ++t)
            {
                std::vector<double> z (static_cast<size_t> (zRows));
                for (int o = 0; o < zRows; ++o)
                {
                    double sum =
                        bias[static_cast<size_t> (o)] + mixer[static_cast<size_t> (o)] * x[static_cast<size_t> (t)];
                    for (int i = 0; i < c; ++i)
                        for (int k = 0; k < a.kernelSize; ++k)
                        {
                            // The last tap is the current frame: kernel size 3 and dilation 4 read
                            // t - 8, t - 4 and t. Frames before 0 count as zero, which can only
                            // affect the lead that is cut off.
                            const int past = t - d * (a.kernelSize - 1 - k);
                            if (past >= 0)
                                sum += conv[static_cast<size_t> ((o * c + i) * a.kernelSize + k)] *
                                       h[static_cast<size_t> (i)][static_cast<size_t> (past)];
                        }
                    z[static_cast<size_t> (o)] = sum;
                }
                for (int o = 0; o < c; ++o)
                {
                    double v = activation (a.activation, z[static_cast<size_t> (o)]);
                    // Row `o + c` holds this channel's gate, squashed to between 0 and 1 by a
                    // sigmoid whatever the main activation is.
                    if (a.gated)
                        v *= 1.0 / (1.0 + std::exp (-z[static_cast<size_t> (o + c)]));
                    act[static_cast<size_t> (o)][static_cast<size_t> (t)] = v;
                }
            }
            Rows nextH = h;
            for (int o = 0; o < c; ++o)
                for (int t = 0; t < frames; ++t)
                {
                    double v = b1[static_cast<size_t> (o)];
                    for (int i = 0; i < c; ++i)
                        v +=
                            w1[static_cast<size_t> (o * c + i)] * act[static_cast<size_t> (i)][static_cast<size_t> (t)];
                    // The residual: the layer's input plus the mixed activations. The skip below
                    // takes the activations before that mixing.
                    nextH[static_cast<size_t> (o)][static_cast<size_t> (t)] += v;
                    skip[static_cast<size_t> (o)][static_cast<size_t> (t)] +=
                        act[static_cast<size_t> (o)][static_cast<size_t> (t)];
                }
            h = nextH;
        }
        // Projects the summed skips to headSize rows, with weights stored output by output.
        Rows head (static_cast<size_t> (a.headSize), std::vector<double> (static_cast<size_t> (frames), 0.0));
        for (int o = 0; o < a.headSize; ++o)
            for (int i = 0; i < c; ++i)
            {
                const double hw = next();
                for (int t = 0; t < frames; ++t)
                    head[static_cast<size_t> (o)][static_cast<size_t> (t)] +=
                        hw * skip[static_cast<size_t> (i)][static_cast<size_t> (t)];
            }
        // The biases follow all of the array's head weights in the file, so they cannot be read
        // inside the loop above.
        if (a.headBias)
            for (int o = 0; o < a.headSize; ++o)
            {
                const double hb = next();
                for (auto& v : head[static_cast<size_t> (o)])
                    v += hb;
            }
        input = h;
        previousHead = head;
    }
    // The last weight of the file, read once after all arrays.
    const double scale = next();
    std::vector<double> out (signal.size());
    // Takes row 0 alone, so the last array's head size is expected to be 1, and at least one array
    // must have run. Skipping `lead` frames lines the result up with `signal`.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = scale * previousHead[0][static_cast<size_t> (lead) + i];
    return out;
}
} // namespace capture_test
