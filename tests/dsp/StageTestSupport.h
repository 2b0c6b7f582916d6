#pragma once

#include "dsp/DspMath.h"

#include <gtest/gtest.h>

#include <algorithm>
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
} // namespace cindral::test
