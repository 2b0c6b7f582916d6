#include "dsp/DelayRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using cindral::dsp::DelayRing;

struct RingCase
{
    int delay;
    int maximumChunk;
    std::vector<int> chunks; // repeated until the signal is used up
};

// A counting signal goes through in chunks of changing size: each output
// sample is the input delay samples earlier, and the fill value before that.
// The cases sit on either side of the power-of-two sizes the ring rounds to.
TEST (DelayRing, EverySampleComesBackExactlyDelaySamplesLater)
{
    const RingCase cases[] = {
        { 0, 32, { 32, 1, 7 } },   { 1, 32, { 5, 32 } }, { 31, 32, { 32 } },
        { 32, 32, { 32, 3, 17 } }, { 1000, 1, { 1 } },   { 1000, 512, { 512, 100, 1, 333 } },
        { 3, 4096, { 4096, 1 } },
    };
    constexpr float fill = -1.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "delay " << c.delay << ", chunks up to " << c.maximumChunk);
        DelayRing ring;
        ring.prepare (c.delay, c.maximumChunk, fill);
        EXPECT_GT (ring.size(), c.delay + c.maximumChunk);

        const int total = 3 * ring.size() + 11;
        std::vector<float> input (static_cast<size_t> (total)), output (input.size());
        for (int t = 0; t < total; ++t)
            input[static_cast<size_t> (t)] = static_cast<float> (t + 1);

        for (int pass = 0; pass < 2; ++pass) // the second pass shows reset starts over
        {
            std::fill (output.begin(), output.end(), 0.0f);
            int start = 0;
            for (size_t k = 0; start < total; ++k)
            {
                const int n = std::min (c.chunks[k % c.chunks.size()], total - start);
                ring.delay (input.data() + start, output.data() + start, n, c.delay);
                start += n;
            }
            for (int t = 0; t < total; ++t)
                ASSERT_EQ (output[static_cast<size_t> (t)], t < c.delay ? fill : static_cast<float> (t + 1 - c.delay))
                    << "sample " << t << ", pass " << pass;
            ring.reset();
        }
    }
}

// In place, as the alignment delays use it, and with write/read/advance as
// the gain rings use them (a chunk written sample by sample or in one call,
// by turns): a chunk's gains are read back one delay later.
TEST (DelayRing, InPlaceAndSplitWriteReadAgree)
{
    constexpr int delay = 45, chunk = 32;
    DelayRing inPlace, split;
    inPlace.prepare (delay, chunk, 0.0f);
    split.prepare (delay, chunk, 0.0f);
    for (int block = 0; block < 20; ++block)
    {
        float data[chunk], expected[chunk];
        for (int i = 0; i < chunk; ++i)
        {
            data[i] = static_cast<float> (block * chunk + i + 1);
            if (block % 2 == 0)
                split.write (i, data[i]);
        }
        if (block % 2 == 1)
            split.write (data, chunk);
        for (int i = 0; i < chunk; ++i)
            expected[i] = split.read (i, delay);
        split.advance (chunk);
        inPlace.delay (data, data, chunk, delay);
        for (int i = 0; i < chunk; ++i)
        {
            const int t = block * chunk + i;
            ASSERT_EQ (data[i], t < delay ? 0.0f : static_cast<float> (t + 1 - delay));
            ASSERT_EQ (expected[i], data[i]);
        }
    }
}
} // namespace
