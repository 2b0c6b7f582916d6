/*
 * Checks loudness figures from three sides: the meter on tones whose readings are known, the
 * synthesised phrases for their level and register, and the command line's report against the file
 * it wrote. measure() sends a buffer through a fresh meter and serves both the tone test and the
 * command line test, so the second relies on what the first establishes. figureAfter() picks the
 * printed numbers out of the text again, to be set against a new measurement of the written file.
 */
#include "RenderTestSupport.h"

#include "tools/render/LoudnessMeter.h"
#include "tools/render/TestPhrases.h"

#include <regex>

namespace
{
using namespace cindral::render;
using rendertest::RenderFixture;

// Both channels carry the same wave, each scaled by its own peak, so a peak of 0 leaves that
// channel silent. The phase is in radians. The angle is computed afresh from the sample index, so
// no rounding error builds up over a long tone.
juce::AudioBuffer<float> sine (double frequency, double phase, float leftPeak, float rightPeak, int numSamples,
                               double rate)
{
    juce::AudioBuffer<float> out (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const double x = std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate + phase);
        out.setSample (0, i, static_cast<float> (double (leftPeak) * x));
        out.setSample (1, i, static_cast<float> (double (rightPeak) * x));
    }
    return out;
}

Loudness measure (const juce::AudioBuffer<float>& samples, double rate, int pieces = 7)
{
    LoudnessMeter meter (rate, samples.getNumChannels());
    const int n = samples.getNumSamples();
    // Writing in pieces makes the meter carry its state from one write() to the next. The + 1
    // keeps the step above 0 for short buffers: 480000 samples in 7 pieces give six steps of 68572
    // and a last piece of 68568.
    for (int start = 0, step = n / pieces + 1; start < n; start += step)
        EXPECT_TRUE (meter.write (samples, start, std::min (step, n - start)));
    return meter.result();
}

// BS.1770 reference figures: a 1 kHz tone at -23 dBFS in both channels reads
// -23 LUFS, in one channel 3 dB less; a steady tone has no loudness range. A
// tone at a quarter of the rate, sampled 45 degrees off its crests, has a
// sample peak 3 dB under its true peak.
TEST (LoudnessMeter, ReadsReferenceTonesAsTheStandardSays)
{
    constexpr double rate = 48000.0;
    const float minus23 = juce::Decibels::decibelsToGain (-23.0f);
    // Loudness adds up the power of the channels, so losing one of two equal channels costs 10 *
    // log10 (2) = 3.01 dB, hence -26.01. Left and right are each tried alone, so a channel that is
    // ignored or weighted differently would show.
    const struct
    {
        float left, right;
        double lufs;
    } tones[] = { { minus23, minus23, -23.0 }, { minus23, 0.0f, -26.01 }, { 0.0f, minus23, -26.01 } };
    for (const auto& tone : tones)
    {
        // 997 shares no factor with 48000, so the samples repeat only after a full second and come
        // very close to the crests; 1000 Hz would hit the same 48 points in every cycle.
        const auto loudness = measure (sine (997.0, 0.0, tone.left, tone.right, int (10 * rate), rate), rate);
        EXPECT_NEAR (loudness.integratedLufs, tone.lufs, 0.1);
        EXPECT_NEAR (loudness.rangeLu, 0.0, 0.1);
    }

    const auto quarter = sine (rate / 4.0, juce::MathConstants<double>::pi / 4.0, 0.5f, 0.5f, int (rate), rate);
    // The samples land on 45, 135, 225 and 315 degrees, where the sine is 0.707 up or down, so
    // none exceeds 0.354 although the wave reaches 0.5. With that confirmed, the next check passes
    // only if the meter finds peaks between samples.
    EXPECT_NEAR (quarter.getMagnitude (0, 0, quarter.getNumSamples()), 0.5f * std::sqrt (0.5f), 1.0e-4f);
    EXPECT_NEAR (measure (quarter, rate).truePeakDbtp, juce::Decibels::gainToDecibels (0.5), 0.3);

    juce::AudioBuffer<float> silent (2, int (rate));
    silent.clear();
    const auto silence = measure (silent, rate);
    EXPECT_TRUE (std::isinf (silence.integratedLufs) && silence.integratedLufs < 0.0);
    EXPECT_TRUE (std::isinf (silence.truePeakDbtp) && silence.truePeakDbtp < 0.0);
    EXPECT_EQ (loudnessText (silence), "-inf LUFS integrated, 0.0 LU range, -inf dBTP true peak");
}

// The three phrases are what the factory level table is built on: each must be
// the length and peak asked for, repeatable, and in its register.
TEST (TestPhrases, HaveTheirPeakLengthAndRegister)
{
    constexpr double rate = 48000.0;
    // The share of a phrase's energy below about 300 Hz (two one-pole low-passes).
    const auto lowShare = [] (const juce::AudioBuffer<float>& x)
    {
        // The smoothing coefficient for a 300 Hz corner; at 48 kHz it comes to about 0.0385.
        const double a = 1.0 - std::exp (-juce::MathConstants<double>::twoPi * 300.0 / rate);
        double first = 0.0, second = 0.0, low = 0.0, all = 0.0;
        for (int i = 0; i < x.getNumSamples(); ++i)
        {
            const double in = x.getSample (0, i);
            first += a * (in - first);
            second += a * (first - second);
            low += second * second;
            all += in * in;
        }
        // A ratio of energies does not depend on the phrase's level. Silence would give 0 / 0, a
        // NaN that fails the comparisons at the end.
        return low / all;
    };

    std::vector<double> lowShares;
    for (const auto phrase : allTestPhrases)
        for (const double peak : { -6.0, -12.0 })
        {
            const auto a = synthesiseTestPhrase (phrase, rate, peak);
            const auto b = synthesiseTestPhrase (phrase, rate, peak);
            ASSERT_EQ (a.getNumChannels(), 1);
            EXPECT_EQ (a.getNumSamples(), int (testPhraseSeconds * rate));
            EXPECT_NEAR (juce::Decibels::gainToDecibels (a.getMagnitude (0, 0, a.getNumSamples())), peak, 0.01);
            EXPECT_EQ (
                std::memcmp (a.getReadPointer (0), b.getReadPointer (0), sizeof (float) * size_t (a.getNumSamples())),
                0);
            // One share per phrase is enough, so lowShares follows the order of allTestPhrases,
            // which the fixed indices below rely on. The exact comparison works because peak is a
            // copy of the same literal.
            if (peak == -6.0)
                lowShares.push_back (lowShare (a));
        }
    // chords, lead, chugs: the lead sits highest, the chugs on the low B lowest.
    std::printf ("energy below 300 Hz: chords %.2f, lead %.2f, chugs %.2f\n", lowShares[0], lowShares[1], lowShares[2]);
    // The chords are the yardstick: if their share were 0.40, the lead would have to stay below
    // 0.20 and the chugs above 0.60.
    EXPECT_LT (lowShares[1], 0.5 * lowShares[0]);
    EXPECT_GT (lowShares[2], 1.5 * lowShares[0]);
}

// Returns the number standing directly before the unit. Without a match the result is NaN, which
// no EXPECT_NEAR accepts. The unit goes into the pattern unescaped, so it must be free of
// characters special to regular expressions.
double figureAfter (const std::string& text, const std::string& unit)
{
    const std::regex pattern ("(-?[0-9.]+|-inf) " + unit);
    std::smatch match;
    if (!std::regex_search (text, match, pattern))
        return std::nan ("");
    return match[1] == "-inf" ? -std::numeric_limits<double>::infinity() : std::stod (match[1]);
}

// --loudness reports what was written: the figures of the file read back agree
// with the printed ones; --quiet leaves only that line.
TEST_F (RenderFixture, LoudnessOptionPrintsTheFiguresOfTheWrittenFile)
{
    ASSERT_TRUE (rendertest::writeWav (file ("in.wav"), rendertest::testSignal (2, 96000, 48000.0), 48000.0));
    juce::AudioBuffer<float> silence (1, 48000);
    silence.clear();
    ASSERT_TRUE (rendertest::writeWav (file ("silent.wav"), silence, 48000.0));
    const struct
    {
        juce::StringArray arguments;
        const char* written;
    } cases[] = {
        { { file ("in.wav").getFullPathName(), file ("a.wav").getFullPathName(), "--loudness" }, "a.wav" },
        { { "--demo", file ("demo.wav").getFullPathName(), "--loudness", "--preset", "Cold Steel" }, "demo.wav" },
        { { file ("in.wav").getFullPathName(), file ("q.flac").getFullPathName(), "--loudness", "-q" }, "q.flac" },
    };
    for (const auto& c : cases)
    {
        const auto outcome = rendertest::run (c.arguments);
        ASSERT_EQ (outcome.code, exitSuccess) << outcome.err;
        // Without the label, find() returns npos and substr() throws, which ends the test as
        // failed.
        const auto line = outcome.out.substr (outcome.out.find ("Loudness: "));
        EXPECT_EQ (std::count (line.begin(), line.end(), '\n'), 1) << "the figures come last, on one line";
        if (c.arguments.contains ("-q"))
        {
            EXPECT_EQ (outcome.out, line);
        }

        rendertest::AudioFile written;
        ASSERT_TRUE (rendertest::readAudioFile (file (c.written), written));
        const auto loudness = measure (written.samples, written.sampleRate);
        // A figure printed with one decimal is off by up to 0.05, so 0.06 leaves little beyond the
        // rounding.
        EXPECT_NEAR (figureAfter (line, "LUFS"), loudness.integratedLufs, 0.06) << line;
        EXPECT_NEAR (figureAfter (line, "LU range"), loudness.rangeLu, 0.06) << line;
        EXPECT_NEAR (figureAfter (line, "dBTP"), loudness.truePeakDbtp, 0.06) << line;
        // Agreement alone would also hold for a nearly silent file, so the level must be that of
        // real sound.
        EXPECT_LT (loudness.integratedLufs, -3.0);
        EXPECT_GT (loudness.integratedLufs, -40.0);
    }

    const auto silent = rendertest::run (
        { file ("silent.wav").getFullPathName(), file ("s.wav").getFullPathName(), "--loudness", "--quiet" });
    ASSERT_EQ (silent.code, exitSuccess) << silent.err;
    EXPECT_EQ (silent.out, "Loudness: -inf LUFS integrated, 0.0 LU range, -inf dBTP true peak\n");
}
} // namespace
