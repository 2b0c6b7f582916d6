/*
 * Checks a stereo equalizer at two levels: the filter coefficients it designs from a set of
 * values, and the audio that comes out of its in-place process call. The design tests compare
 * single sections with known responses. The processing tests prepare an instance, then feed it
 * consecutive blocks, because smoothed values, filter states and the on amount carry over from
 * call to call. Those tests read the smoothed values and activity flags back after a call to
 * predict glides, fades and the exact samples.
 */
#include "dsp/PostEq.h"
#include "EngineTestSupport.h"
#include "dsp/StageLanes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using namespace cindral::enginetest;
using cindral::dsp::BiquadCoefficients;
using cindral::dsp::magnitudeDb;
using cindral::dsp::PostEq;
using cindral::dsp::PostEqValues;

constexpr double rate = 48000.0;
// A second-order low or high pass has a gain equal to its Q at the cut-off, so a Q of 0.7071 gives
// about -3.01 dB here.
const double halfPowerDb = 20.0 * std::log10 (0.7071);

// Designs in double rounded to float: equal up to the last bit of the rounding.
bool sameCoefficients (const BiquadCoefficients& a, const BiquadCoefficients& b)
{
    // The tolerance is absolute up to 1 and relative above it: a coefficient of 0.01 may differ by
    // 1e-6, one of -1.9 by 1.9e-6.
    const auto near = [] (float x, float y) { return std::abs (x - y) <= 1.0e-6f * std::max (1.0f, std::abs (x)); };
    return near (a.b0, b.b0) && near (a.b1, b.b1) && near (a.b2, b.b2) && near (a.a1, b.a1) && near (a.a2, b.a2);
}

PostEqValues shapedValues()
{
    // The four gain bands are all away from 0 dB, so a section that is missing or in the wrong
    // place shows in the response. The 20 kHz low pass lies above 0.45 of a 44.1 kHz rate but
    // below that limit at 48 kHz, which exercises both cases.
    PostEqValues v;
    v.hpf = 100.0f;
    v.lowFreq = 120.0f;
    v.lowGain = 6.0f;
    v.midFreq = 900.0f;
    v.midGain = 6.0f;
    v.midQ = 1.0f;
    v.highFreq = 4000.0f;
    v.highGain = -8.0f;
    v.lpf = 20000.0f;
    v.mid2Freq = 2500.0f;
    v.mid2Gain = -5.0f;
    v.mid2Q = 2.0f;
    return v;
}

// Cut-offs sit at half power; shelves give half their gain at the corner; peaks their full gain at the
// centre. The coefficients are floats, which costs low corners a few thousandths of a dB.
TEST (PostEqDesign, SectionsMatchClosedFormResponses)
{
    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto v = shapedValues();
        // The design's order is high pass, low shelf, mid peak, high shelf, low pass, second mid
        // peak. The second mid comes last, so it can be dropped by running one section fewer.
        const auto d = PostEq::design (v, sampleRate);
        EXPECT_NEAR (magnitudeDb (d[0], sampleRate, 100.0), halfPowerDb, 0.01) << sampleRate;
        EXPECT_NEAR (magnitudeDb (d[1], sampleRate, 120.0), 3.0, 0.01) << sampleRate;
        // At 5 Hz the shelf is close to its plateau but not quite on it, hence the wider
        // tolerance.
        EXPECT_NEAR (magnitudeDb (d[1], sampleRate, 5.0), 6.0, 0.05) << sampleRate;
        EXPECT_NEAR (magnitudeDb (d[2], sampleRate, 900.0), 6.0, 1.0e-3) << sampleRate;
        EXPECT_NEAR (magnitudeDb (d[3], sampleRate, 4000.0), -4.0, 1.0e-3) << sampleRate;
        // At 44.1 kHz the expected corner is 19845 Hz instead of the requested 20000 Hz; at the
        // two higher rates it stays at 20000 Hz.
        EXPECT_NEAR (magnitudeDb (d[4], sampleRate, std::min (20000.0, 0.45 * sampleRate)), halfPowerDb, 1.0e-3)
            << sampleRate;
        EXPECT_NEAR (magnitudeDb (d[5], sampleRate, 2500.0), -5.0, 1.0e-3) << sampleRate;
    }
}

TEST (PostEqDesign, LowPassStopsAtFortyFivePercentOfTheRateAndQIsClamped)
{
    auto v = shapedValues();
    // 30 kHz is above the 24 kHz Nyquist frequency; the design must come out as if 0.45 * 48000 =
    // 21600 Hz had been asked for.
    v.lpf = 30000.0f;
    const auto d = PostEq::design (v, rate);
    EXPECT_TRUE (sameCoefficients (d[4], cindral::dsp::design::lowPass (rate, 21600.0, 0.7071)));
    EXPECT_NEAR (magnitudeDb (d[4], rate, 21600.0), halfPowerDb, 1.0e-3);

    struct Case
    {
        float q;
        float clampedTo;
    };
    // Q is held to 0.2..10 for both peak bands, and a negative value lands on the lower limit like
    // any other that is too small.
    for (const auto& c : { Case{ 50.0f, 10.0f }, Case{ 0.01f, 0.2f }, Case{ -3.0f, 0.2f } })
    {
        auto wild = shapedValues(), tame = shapedValues();
        wild.midQ = wild.mid2Q = c.q;
        tame.midQ = tame.mid2Q = c.clampedTo;
        const auto a = PostEq::design (wild, rate), b = PostEq::design (tame, rate);
        EXPECT_TRUE (sameCoefficients (a[2], b[2])) << c.q;
        EXPECT_TRUE (sameCoefficients (a[5], b[5])) << c.q;
    }
}

TEST (PostEq, ProcessedLevelsFollowTheCascadeResponse)
{
    const auto v = shapedValues();
    const auto d = PostEq::design (v, rate);
    for (double f : { 60.0, 150.0, 900.0, 2500.0, 6000.0, 15000.0 })
    {
        // A new instance for each tone keeps filter state and smoothing from the previous
        // frequency out of the measurement.
        PostEq eq;
        eq.prepare (rate);
        std::vector<float> left (4800), right (4800);
        double inSum = 0.0, outSum = 0.0;
        // Blocks last 0.1 s and the tones are multiples of 10 Hz, so each block holds whole cycles
        // (6 at 60 Hz) and its RMS has no partial-cycle error. The first five blocks are left out
        // to let the start-up transient die away.
        for (int block = 0; block < 10; ++block)
        {
            for (int i = 0; i < 4800; ++i)
                left[static_cast<size_t> (i)] = right[static_cast<size_t> (i)] =
                    sineSample (f, 0.25, rate, block * 4800 + i);
            // The input has to be measured before process overwrites the buffer.
            if (block >= 5)
                inSum += std::pow (rms (left.data(), 0, 4800), 2.0);
            eq.process (left.data(), right.data(), 4800, v, 1.0f);
            if (block >= 5)
                outSum += std::pow (rms (left.data(), 0, 4800), 2.0);
        }
        // Sections in series multiply their gains, so their decibels add up.
        double expected = 0.0;
        for (const auto& section : d)
            expected += magnitudeDb (section, rate, f);
        // The sums hold squared RMS values, which is why the factor is 10 and not 20.
        EXPECT_NEAR (10.0 * std::log10 (outSum / inSum), expected, 0.05) << f;
    }
}

TEST (PostEq, FrequenciesGlideGeometricallyAndGainsLinearly)
{
    PostEq eq;
    eq.prepare (rate);
    auto v = PostEqValues();
    v.midFreq = 150.0f;
    std::vector<float> left (32, 0.1f), right (32, 0.1f);
    // The first call after prepare must leave the smoothed frequency at exactly its target, giving
    // the glide below a known start.
    eq.process (left.data(), right.data(), 32, v, 1.0f);
    ASSERT_EQ (eq.smoothedValues().midFreq, 150.0f);

    v.midFreq = 8000.0f;
    v.midGain = 6.0f;
    // One 32-sample chunk with a 30 ms time constant (1440 samples) leaves exp(-32/1440), about
    // 0.978, of the remaining distance.
    const double keep = std::exp (-32.0 / (rate * 0.03));
    // The frequency's distance is taken in logarithms: the first chunk goes from 150 Hz to about
    // 164 Hz, where a linear glide would already be near 323 Hz. The gain covers about 0.13 of its
    // 6 dB in the same chunk.
    double distance = std::log (8000.0 / 150.0), gainLeft = 6.0;
    for (int chunk = 0; chunk < 8; ++chunk)
    {
        eq.process (left.data(), right.data(), 32, v, 1.0f);
        distance *= keep;
        gainLeft *= keep;
        EXPECT_NEAR (std::log (8000.0 / double (eq.smoothedValues().midFreq)), distance, 1.0e-4) << chunk;
        EXPECT_NEAR (6.0 - double (eq.smoothedValues().midGain), gainLeft, 1.0e-4) << chunk;
    }
}

TEST (PostEq, SecondMidBandIsOnlyRunWithGain)
{
    PostEq eq;
    eq.prepare (rate);
    auto v = PostEqValues();
    std::vector<float> left (32), right (32);
    // The values are captured by reference, so a gain changed between calls applies from the next
    // chunk on.
    const auto run = [&] (bool loud, int chunk)
    {
        for (size_t i = 0; i < 32; ++i)
            left[i] = right[i] = loud ? testSignal (rate, chunk * 32 + static_cast<int64_t> (i)) : 0.0f;
        eq.process (left.data(), right.data(), 32, v, 1.0f);
    };

    run (true, 0);
    EXPECT_FALSE (eq.isMid2Active());

    v.mid2Gain = 3.0f;
    run (true, 1);
    EXPECT_TRUE (eq.isMid2Active());
    // These chunks bring the gain within about 0.04 dB of 3 dB and fill the band's filter state,
    // so that stale state would be audible later.
    for (int chunk = 2; chunk < 200; ++chunk)
        run (true, chunk);

    // Back to 0 dB: the gain glides down, snaps to exactly 0 below 0.002 dB and the band stops.
    v.mid2Gain = 0.0f;
    int chunks = 0;
    // The cap ends the loop if the band never stops, and the expectation after it then fails.
    while (eq.isMid2Active() && chunks < 2000)
        run (true, 200 + chunks++);
    EXPECT_FALSE (eq.isMid2Active());
    EXPECT_EQ (eq.smoothedValues().mid2Gain, 0.0f);
    // Falling from 3 dB to 0.002 dB takes ln(1500) = 7.31 time constants, or 330 chunks when
    // rounded up. The margin covers the start slightly below 3 dB and the rounding.
    const int expectedChunks = static_cast<int> (std::ceil (std::log (0.002 / 3.0) / (-32.0 / (rate * 0.03))));
    EXPECT_NEAR (chunks, expectedChunks, 3);

    // Everything else flushes on silence; a band that came back with its old state would ring.
    for (int chunk = 0; chunk < 3000; ++chunk)
        run (false, 0);
    v.mid2Gain = 3.0f;
    for (int chunk = 0; chunk < 4; ++chunk)
    {
        run (false, 0);
        EXPECT_TRUE (eq.isMid2Active());
        for (size_t i = 0; i < 32; ++i)
            ASSERT_EQ (left[i], 0.0f) << chunk << " " << i;
    }
}

TEST (PostEq, SwitchingOffFadesOutThenPassesTheSignalUntouchedAndRestartsClean)
{
    PostEq eq;
    eq.prepare (rate);
    const auto v = shapedValues();
    std::vector<float> left (32), right (32);
    const auto fill = [&] (bool loud, int chunk)
    {
        for (size_t i = 0; i < 32; ++i)
            left[i] = right[i] = loud ? testSignal (rate, chunk * 32 + static_cast<int64_t> (i)) : 0.0f;
    };

    for (int chunk = 0; chunk < 50; ++chunk)
    {
        fill (true, chunk);
        eq.process (left.data(), right.data(), 32, v, 1.0f);
    }
    ASSERT_EQ (eq.onAmount(), 1.0f);

    // The on amount moves four times as fast as the values: a is about 0.022, so a chunk keeps
    // about 0.912 of it. The min stops the factor from going negative at long chunks or low rates.
    const double a = 1.0 - std::exp (-32.0 / (rate * 0.03));
    const double keep = 1.0 - std::min (4.0 * a, 1.0);
    double expected = 1.0;
    int chunks = 0;
    while (eq.onAmount() > 0.0f && chunks < 1000)
    {
        fill (true, 50 + chunks);
        eq.process (left.data(), right.data(), 32, v, 0.0f);
        expected *= keep;
        // Only the early part is compared with the geometric curve, since the fade has to end at
        // exactly 0, which repeated multiplication does not reach in this time.
        if (chunks < 10)
        {
            EXPECT_NEAR (eq.onAmount(), expected, 1.0e-5) << chunks;
        }
        ++chunks;
    }
    // The fade must take more than 45 chunks and fewer than 150.
    EXPECT_GT (chunks * 32, static_cast<int> (0.03 * rate)) << "a fade, not a cut";
    EXPECT_LT (chunks * 32, static_cast<int> (0.1 * rate));

    fill (true, 5000);
    const auto untouched = left;
    eq.process (left.data(), right.data(), 32, v, 0.0f);
    EXPECT_EQ (left, untouched);

    // Silence in must give exact silence out, which fails if filter states from before the
    // switch-off survive.
    for (int chunk = 0; chunk < 4; ++chunk)
    {
        fill (false, 0);
        eq.process (left.data(), right.data(), 32, v, 1.0f);
        for (size_t i = 0; i < 32; ++i)
            ASSERT_EQ (left[i], 0.0f) << chunk << " " << i;
    }
    // Without this check, an equalizer that stayed off would also pass the silence test.
    EXPECT_GT (eq.onAmount(), 0.0f);
}
} // namespace

namespace
{
// Every section of the design, in order, with the lanes' arithmetic, on one channel.
struct FullCascade
{
    std::array<cindral::dsp::lanes::BiquadLanes<1>, PostEq::numSections> sections{};

    void run (const PostEq::Design& design, int count, float* data, int n)
    {
        for (int k = 0; k < count; ++k)
        {
            // Only the coefficients are replaced; s1 and s2 carry over from the previous chunk, as
            // in a continuous stream.
            auto& s = sections[static_cast<size_t> (k)];
            const auto& c = design[static_cast<size_t> (k)];
            s.b0 = c.b0, s.b1 = c.b1, s.b2 = c.b2, s.a1 = c.a1, s.a2 = c.a2;
        }
        for (int i = 0; i < n; ++i)
        {
            float y = data[i];
            for (int k = 0; k < count; ++k)
                y = sections[static_cast<size_t> (k)].process (y);
            // This blend at amount 1 must not be shortened to y: the subtraction rounds, so adding
            // the input back can differ from y in the last bit.
            data[i] = data[i] + (y - data[i]) * 1.0f;
        }
        // Tiny states are cleared once per chunk, after the samples. Doing it at another point
        // would change later bits.
        for (auto& s : sections)
            for (float* state : { &s.s1, &s.s2 })
                if (std::abs (*state) < 1.0e-25f)
                    *state = 0.0f;
    }
};
} // namespace

// Bands at 0 dB are left out of the cascade only while they would change
// nothing: the output equals every section run in order, bit for bit, from
// the start at 0 dB, through gains gliding up and back to exactly 0 (when the
// bands' states are not yet clear), and with a band switched on again.
TEST (PostEq, BandsAtZeroDecibelsChangeNoBitOfTheOutput)
{
    struct Step
    {
        int chunks;
        float lowGain, midGain, highGain, mid2Gain;
    };
    // The long steps give the gains time to reach exactly 0. The second mid band is switched on
    // only once, because the reference keeps that section's old state while it is left out and
    // would not restart from zero.
    const Step steps[] = {
        { 40, 0.0f, 0.0f, 0.0f, 0.0f },   { 200, 6.0f, 0.0f, -8.0f, 0.0f }, { 2500, 0.0f, 0.0f, 0.0f, 0.0f },
        { 200, 0.0f, 4.0f, 0.0f, -3.0f }, { 2500, 0.0f, 0.0f, 0.0f, 0.0f },
    };
    PostEq eq;
    eq.prepare (rate);
    FullCascade reference[2];
    PostEqValues v;
    v.hpf = 80.0f;
    v.lpf = 9000.0f;
    int64_t t = 0;
    for (const auto& step : steps)
    {
        v.lowGain = step.lowGain, v.midGain = step.midGain, v.highGain = step.highGain, v.mid2Gain = step.mid2Gain;
        for (int chunk = 0; chunk < step.chunks; ++chunk, t += PostEq::chunk)
        {
            std::vector<float> left (PostEq::chunk), right (PostEq::chunk);
            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = testSignal (rate, t + static_cast<int64_t> (i));
                right[i] = -0.5f * left[i];
            }
            auto expectedLeft = left, expectedRight = right;
            eq.process (left.data(), right.data(), PostEq::chunk, v, 1.0f);

            // The design is rebuilt from the values smoothed during the call just made. This
            // matches only while each call is exactly one chunk long, with one set of
            // coefficients.
            const auto design = PostEq::design (eq.smoothedValues(), rate);
            const int count = eq.isMid2Active() ? PostEq::numSections : PostEq::numSections - 1;
            reference[0].run (design, count, expectedLeft.data(), PostEq::chunk);
            reference[1].run (design, count, expectedRight.data(), PostEq::chunk);
            for (size_t i = 0; i < left.size(); ++i)
            {
                ASSERT_EQ (left[i], expectedLeft[i]) << "sample " << t + static_cast<int64_t> (i);
                ASSERT_EQ (right[i], expectedRight[i]) << "sample " << t + static_cast<int64_t> (i);
            }
        }
    }
    EXPECT_EQ (eq.smoothedValues().lowGain, 0.0f);
    EXPECT_EQ (eq.smoothedValues().mid2Gain, 0.0f);
}
