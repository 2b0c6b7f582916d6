#pragma once

#include "dsp/DspMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace cindral::test
{
using dsp::pi;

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

// A mode or model change must blend the old and the new output with the
// smoothstep s = (3 - 2f) f^2 as f falls from 1 to 0 over fadeLength samples.
// `oldOutput` ran the old setting from the start, `newOutput` the new one from
// the change at sample `changeAt`; the check starts `from` samples after it.
inline void expectSmoothstepCrossfade (const std::vector<float>& output, const std::vector<float>& oldOutput,
                                       const std::vector<float>& newOutput, int changeAt, int from, int fadeLength)
{
    for (int j = from; j < static_cast<int> (output.size()); ++j)
    {
        const double f = std::max (0.0, 1.0 - j / double (fadeLength));
        const double s = (3.0 - 2.0 * f) * f * f;
        const double expected = s * double (oldOutput[static_cast<size_t> (changeAt + j)]) +
                                (1.0 - s) * double (newOutput[static_cast<size_t> (j)]);
        ASSERT_NEAR (output[static_cast<size_t> (j)], expected, 2.0e-5) << "sample " << j;
    }
}

// Runs a signal through channel 0 of a drive or amp stage in chunks, one update per chunk.
template <typename Stage>
std::vector<float> runInChunks (Stage& stage, const typename Stage::Parameters& p, const std::vector<float>& input,
                                int chunk)
{
    std::vector<float> output (input.size());
    for (size_t start = 0; start < input.size(); start += static_cast<size_t> (chunk))
    {
        const size_t end = std::min (input.size(), start + static_cast<size_t> (chunk));
        stage.update (p, static_cast<int> (end - start));
        for (size_t i = start; i < end; ++i)
        {
            output[i] = stage.process (0, input[i]);
            stage.advance();
        }
    }
    return output;
}

// A change of mode or model blends the two over 20 ms, checked against `from`
// played from the start and `to` played from the change. The first chunk also
// ramps the level compensation between the two, so the check starts after it.
template <typename Stage>
void expectChangeCrossfadesOverTwentyMilliseconds (Stage& stage, const typename Stage::Parameters& from,
                                                   const typename Stage::Parameters& to, double rate, int chunk)
{
    const int before = 20 * chunk, after = 1600;
    const int fadeLength = static_cast<int> (std::lround (0.02 * rate));
    const auto input = sine (220.0, 0.2, rate, before + after);
    const std::vector<float> head (input.begin(), input.begin() + before);
    const std::vector<float> tail (input.begin() + before, input.end());

    Stage oldOnly, newOnly;
    oldOnly.prepare (rate);
    newOnly.prepare (rate);
    const auto oldOutput = runInChunks (oldOnly, from, input, chunk);
    const auto newOutput = runInChunks (newOnly, to, tail, chunk);

    runInChunks (stage, from, head, chunk);
    const auto output = runInChunks (stage, to, tail, chunk);
    expectSmoothstepCrossfade (output, oldOutput, newOutput, before, chunk, fadeLength);
}

// Asked for a third setting while the change to the second fades, the stage
// keeps the second playing until that fade ends (20 ms from the change, not
// from the request), then fades to the third. `playing` reads the stage's
// current mode or model.
template <typename Stage, typename Playing>
void expectChangeDuringAFadeWaitsForItToEnd (Stage& stage, const std::array<typename Stage::Parameters, 3>& settings,
                                             int second, int third, Playing playing, double rate, int chunk)
{
    const std::vector<float> silence (static_cast<size_t> (chunk), 0.0f);
    runInChunks (stage, settings[0], silence, chunk);
    runInChunks (stage, settings[1], silence, chunk);
    ASSERT_TRUE (stage.isFading());

    int fadedChunks = 1;
    for (; stage.isFading() && fadedChunks < 100; ++fadedChunks)
    {
        runInChunks (stage, settings[2], silence, chunk);
        if (stage.isFading())
        {
            EXPECT_EQ (playing (stage), second);
        }
    }
    const int fadeChunks = static_cast<int> (std::lround (0.02 * rate)) / chunk;
    EXPECT_GE (fadedChunks, fadeChunks);
    EXPECT_LE (fadedChunks, fadeChunks + 1);

    runInChunks (stage, settings[2], silence, chunk);
    EXPECT_EQ (playing (stage), third);
    EXPECT_TRUE (stage.isFading());
}
} // namespace cindral::test
