#include "dsp/OutputStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using cindral::dsp::OutputStage;

constexpr double rate = 48000.0;

struct HeldCase
{
    int length;
    float gain;
    bool bypassed;
    int badAt; // sample of the left channel made non-finite, or -1
    float badValue;
};

// With gain and bypass held, each sample is clamp (x * gain) (or the dry
// input when bypassed), the peaks are the largest magnitudes out, and a
// non-finite sample anywhere in either the processed or the dry block
// mutes it. Lengths on both sides of a multiple of four, with the bad
// sample in the body and in the remainder.
TEST (OutputStage, HeldGainAndBypassGiveTheClampedProductTheDryInputAndTheMute)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const HeldCase cases[] = {
        { 1, 1.0f, false, -1, 0.0f }, { 3, 2.0f, false, -1, 0.0f },   { 4, 0.5f, false, -1, 0.0f },
        { 9, 8.0f, false, -1, 0.0f }, { 128, 3.0f, false, -1, 0.0f }, { 131, 1.0f, true, -1, 0.0f },
        { 9, 1.0f, false, 8, nan },   { 9, 1.0f, false, 2, inf },     { 128, 1.0f, false, 127, -inf },
        { 7, 1.0f, true, 5, nan },    { 7, 0.0f, false, 3, inf },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "length " << c.length << ", gain " << c.gain << ", bypassed " << c.bypassed
                                         << ", bad at " << c.badAt);
        OutputStage stage;
        stage.prepare (rate, 256, 0);
        stage.reset (c.gain, c.bypassed);

        const auto n = static_cast<size_t> (c.length);
        std::vector<float> dry[2], left (n), right (n);
        for (size_t i = 0; i < n; ++i)
        {
            left[i] = static_cast<float> (std::sin (0.37 * static_cast<double> (i))) * 1.9f;
            right[i] = -0.3f * left[i] + 0.01f * static_cast<float> (i);
        }
        dry[0] = left;
        dry[1] = right;
        if (c.badAt >= 0)
            (c.bypassed ? dry[0] : left)[static_cast<size_t> (c.badAt)] = c.badValue;

        // A delay of 0 hands back this block's input as the dry signal.
        stage.takeDry (dry[0].data(), dry[1].data(), c.length, 0);
        std::vector<float> expected[2] = { left, right };
        float peaks[2] = {};
        bool bad = false;
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < n; ++i)
            {
                const float x = expected[ch][i] * c.gain;
                const float y = c.bypassed ? dry[ch][i] : std::clamp (x, -OutputStage::limit, OutputStage::limit);
                bad = bad || !std::isfinite (x) || !std::isfinite (y);
                expected[ch][i] = y;
                if (std::isfinite (y))
                    peaks[ch] = std::max (peaks[ch], std::abs (y));
            }

        const auto outcome = stage.process (left.data(), right.data(), c.length, c.gain, c.bypassed);
        EXPECT_EQ (outcome.muted, c.badAt >= 0);
        EXPECT_EQ (bad, c.badAt >= 0);
        if (!outcome.muted)
        {
            EXPECT_EQ (outcome.peaks[0], peaks[0]);
            EXPECT_EQ (outcome.peaks[1], peaks[1]);
        }
        for (size_t i = 0; i < n; ++i)
        {
            ASSERT_EQ (left[i], outcome.muted ? 0.0f : expected[0][i]) << "left " << i;
            ASSERT_EQ (right[i], outcome.muted ? 0.0f : expected[1][i]) << "right " << i;
        }
    }
}
} // namespace
