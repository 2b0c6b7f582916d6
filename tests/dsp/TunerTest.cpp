/*
 * Feeds synthetic sines, plucked strings and noise through TunerTap and TunerEstimator and judges
 * the readings against the known pitch. track turns audio into timed readings, judge reduces those
 * of one note to settling time and error, and TunerNote turns a frequency into the note and cents
 * shown. The signals carry fixed seeds, so a run can be repeated exactly. The last two tests check
 * TunerNote and TunerTap on their own.
 */
#include "dsp/TunerEstimator.h"
#include "dsp/TunerNote.h"
#include "dsp/TunerSignals.h"
#include "dsp/TunerTap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using namespace cindral::dsp;
using namespace cindral::tunertest;

// A reading stamped with the end of the last block pushed before it, in seconds from the start of
// the audio. Settling times therefore include the wait for the next estimate.
struct Frame
{
    double time;
    PitchReading reading;
};

// The editor's path: the audio thread pushes blocks into the tap, the editor
// reads the newest window and estimates every 33 ms.
std::vector<Frame> track (const std::vector<float>& audio, double sampleRate)
{
    // The tap needs its rate before the estimator can be prepared, because the estimator works at
    // the decimated rate, not at the rate of the audio. Without setActive the pushes below would
    // write nothing.
    auto tap = std::make_unique<TunerTap>();
    tap->prepare (sampleRate);
    tap->setActive (true);
    TunerEstimator estimator;
    estimator.prepare (tap->decimatedRate());

    // A block is 1/300 s, for example 160 samples at 48000 Hz or 147 at 44100 Hz, so ten blocks
    // make one 33.3 ms frame. A last partial block is left out.
    const int block = static_cast<int> (std::lround (sampleRate / 300.0));
    std::vector<float> window (TunerEstimator::windowSize);
    std::vector<Frame> frames;
    int blocks = 0;
    for (size_t start = 0; start + static_cast<size_t> (block) <= audio.size(); start += static_cast<size_t> (block))
    {
        tap->push (audio.data() + start, block);
        if (++blocks % 10 != 0)
            continue;
        std::uint64_t newest = 0;
        const int valid = tap->readLatest (window.data(), TunerEstimator::windowSize, newest);
        // Until enough audio has come in, the valid samples sit at the end of the window behind
        // zeros. Skipping those zeros hands the estimator real input only.
        const int offset = TunerEstimator::windowSize - valid;
        const auto reading = estimator.estimate (window.data() + offset, valid, newest);
        frames.push_back ({ static_cast<double> (start + static_cast<size_t> (block)) / sampleRate, reading });
    }
    return frames;
}

// Positive when the frequency is sharp of the truth, with 100 cents to a semitone: 441 Hz against
// 440 Hz gives about 3.9. Both arguments must be above zero.
double centsOff (double frequency, double truth) { return 1200.0 * std::log2 (frequency / truth); }

// Times count from the pick. A note that never settles keeps an infinite settleMs while both cent
// fields stay at 0, so the errors mean something only together with a finite settling time.
struct NoteResult
{
    double settleMs = std::numeric_limits<double>::infinity();
    double worstCents = 0.0; // after settling
    double meanCents = 0.0;
    double readMs = 0.0; // how long a settled reading was shown
};

// Settling: the first frame from which every frame up to `end` (or up to the
// note fading out) reads within one cent of the truth.
NoteResult judge (const std::vector<Frame>& frames, double pick, double end, double truth)
{
    // The lower bound is strict because a frame stamped at the pick has heard none of the new
    // note. The pointers refer into frames, which must outlive them.
    std::vector<const Frame*> note;
    for (const auto& f : frames)
        if (f.time > pick && f.time <= end)
            note.push_back (&f);
    size_t last = note.size();
    // Only the unpitched tail is cut. A dropout in the middle stays in and counts as unsettled,
    // and a note with no pitched frame at all leaves last at 0.
    while (last > 0 && !note[last - 1]->reading.hasPitch)
        --last; // the string has faded below the gate
    NoteResult result;
    // Walks back from the last frame to the latest bad one; the frame after it is where settling
    // begins. If frames 0 to 2 are off and 3 onwards are right, the walk stops at 2 and takes the
    // time of frame 3.
    for (size_t i = last; i-- > 0;)
    {
        if (!note[i]->reading.hasPitch || std::abs (centsOff (note[i]->reading.frequency, truth)) > 1.0)
        {
            // If the very last frame is bad, no settled frame follows it and settleMs stays
            // infinite.
            if (i + 1 < last)
                result.settleMs = (note[i + 1]->time - pick) * 1000.0;
            break;
        }
        // Reaching the first frame without a break means that every frame was right.
        if (i == 0)
            result.settleMs = (note[0]->time - pick) * 1000.0;
    }
    double sum = 0.0;
    int counted = 0;
    for (size_t i = 0; i < last; ++i)
    {
        if (!note[i]->reading.hasPitch)
            continue;
        const auto error = centsOff (note[i]->reading.frequency, truth);
        // Frames before settling do not count towards the errors. The small slack keeps the
        // settling frame itself in despite rounding.
        if ((note[i]->time - pick) * 1000.0 >= result.settleMs - 1e-6)
        {
            result.worstCents = std::max (result.worstCents, std::abs (error));
            sum += error;
            ++counted;
        }
    }
    result.meanCents = counted > 0 ? sum / counted : 0.0;
    if (last > 0)
        result.readMs = (note[last - 1]->time - pick) * 1000.0 - result.settleMs;
    return result;
}

// For a string, frequency is only what is asked for; the truth comes back from appendPluck. The
// expected cents depend on the reference: 440 Hz against an A4 of 450 Hz is 1200 * log2 (440 /
// 450), or -38.9.
struct AccuracyCase
{
    const char* waveform; // "sine" or "string"
    double frequency;
    double referenceA4;
    double sampleRate;
    const char* expectedNote;
    double expectedCents; // the display's offset from that note
};

// One pick from silence: a quarter second of silence, then the note for three seconds.
TEST (Tuner, AccuracyTable)
{
    const AccuracyCase cases[] = {
        { "sine", 40.0, 440.0, 48000.0, "D#1", 48.7 },
        { "sine", 41.2034, 440.0, 48000.0, "E1", 0.0 },
        { "sine", 82.4069, 440.0, 48000.0, "E2", 0.0 },
        { "sine", 110.0, 440.0, 44100.0, "A2", 0.0 },
        { "sine", 196.0, 440.0, 48000.0, "G3", 0.0 },
        { "sine", 440.0, 440.0, 96000.0, "A4", 0.0 },
        { "sine", 440.0, 430.0, 48000.0, "A4", 39.8 },
        { "sine", 440.0, 450.0, 48000.0, "A4", -38.9 },
        { "sine", 432.0, 432.0, 48000.0, "A4", 0.0 },
        { "sine", 659.255, 440.0, 48000.0, "E5", 0.0 },
        { "sine", 1000.0, 440.0, 44100.0, "B5", 21.3 },
        { "sine", 1318.51, 440.0, 48000.0, "E6", 0.0 },
        { "sine", 1500.0, 440.0, 48000.0, "F#6", 23.3 },
        { "string", 41.2034, 440.0, 48000.0, "E1", 0.0 }, // a bass's low E, a guitar tuned two octaves down
        { "string", 55.0, 440.0, 48000.0, "A1", 0.0 },    // a seven-string tuned down to A
        { "string", 82.4069, 440.0, 48000.0, "E2", 0.0 },
        { "string", 110.0, 440.0, 44100.0, "A2", 0.0 },
        { "string", 146.832, 440.0, 48000.0, "D3", 0.0 },
        { "string", 196.0, 445.0, 48000.0, "G3", -19.5 },
        { "string", 246.942, 440.0, 48000.0, "B3", 0.0 },
        { "string", 329.628, 440.0, 48000.0, "E4", 0.0 },
        { "string", 659.255, 440.0, 48000.0, "E5", 0.0 },
        { "string", 1000.0, 440.0, 48000.0, "B5", 21.3 },
        { "string", 1500.0, 440.0, 48000.0, "F#6", 23.3 },
    };
    std::printf ("%-7s %9s %6s %6s | %-4s %8s %8s %8s %8s %8s\n", "wave", "Hz", "A4", "rate", "note", "cents", "err",
                 "worst", "settle", "shown");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.waveform) + " " + std::to_string (c.frequency));
        std::vector<float> audio;
        appendSilence (audio, 0.25, c.sampleRate);
        // Exact for a sine. A string's loop can land slightly off the requested pitch, so its own
        // fundamental replaces this value.
        double truth = c.frequency;
        if (std::string (c.waveform) == "sine")
            appendSine (audio, c.frequency, 3.0, c.sampleRate, 0.5f);
        else
            truth = appendPluck (audio, { c.frequency, 0.998, 0.2, 7 }, 3.0, c.sampleRate);
        const auto frames = track (audio, c.sampleRate);
        const auto result = judge (frames, 0.25, 3.25, truth);

        // The display: the note and cents of the last settled reading.
        const Frame* shown = nullptr;
        for (const auto& f : frames)
            if (f.reading.hasPitch && f.time - 0.25 >= result.settleMs / 1000.0)
                shown = &f;
        // A note that never settled leaves shown null. The assertion then ends the whole test, so
        // later table rows do not run.
        ASSERT_NE (shown, nullptr);
        // The reference enters only here. The estimator reports plain hertz, so changing A4 moves
        // the label and cents but not the measured pitch.
        const auto note = TunerNote::of (shown->reading.frequency, c.referenceA4);
        const auto label = std::string (note.name()) + std::to_string (note.octave());
        std::printf ("%-7s %9.3f %6.1f %6.0f | %-4s %+8.2f %+8.3f %8.3f %6.0fms %6.0fms\n", c.waveform, c.frequency,
                     c.referenceA4, c.sampleRate, label.c_str(), note.cents, result.meanCents, result.worstCents,
                     result.settleMs, result.readMs);

        EXPECT_EQ (label, c.expectedNote);
        EXPECT_NEAR (note.cents, c.expectedCents, 1.0);
        EXPECT_LE (result.settleMs, 200.0);
        EXPECT_LE (result.worstCents, 1.0);
        // Long enough to have followed the decay, not just the attack.
        EXPECT_GE (result.readMs, std::string (c.waveform) == "sine" ? 2800.0 : 400.0);
    }
}

// A phrase on one string: each pick cuts the note before it, across octaves.
TEST (Tuner, PluckedPhraseFollowsEveryPick)
{
    const double rate = 48000.0;
    const double notes[] = { 82.4069, 164.814, 123.471, 246.942, 98.0, 392.0, 61.7354, 329.628 };
    std::vector<float> audio;
    appendSilence (audio, 0.2, rate);
    std::vector<double> truths;
    int seed = 11;
    // Every note gets its own seed, from 11 upwards, so each pick starts from different noise.
    for (const auto f : notes)
        truths.push_back (appendPluck (audio, { f, 0.997, 0.13, seed++ }, 0.7, rate));
    const auto frames = track (audio, rate);
    for (size_t i = 0; i < truths.size(); ++i)
    {
        SCOPED_TRACE (notes[i]);
        // Note i starts after 0.2 s of silence and i notes of 0.7 s, so note 3 starts at 2.3 s.
        // Its window ends at the next pick, which keeps the following note's readings out.
        const double pick = 0.2 + 0.7 * static_cast<double> (i);
        const auto result = judge (frames, pick, pick + 0.7, truths[i]);
        std::printf ("phrase %8.3f Hz: settle %4.0f ms, worst %.3f cents\n", notes[i], result.settleMs,
                     result.worstCents);
        EXPECT_LE (result.settleMs, 200.0);
        EXPECT_LE (result.worstCents, 1.0);
    }
}

// Silence, noise and a signal far below the gate show no note at all.
TEST (Tuner, NoNoteWithoutPitch)
{
    const double rate = 48000.0;
    struct NoNoteCase
    {
        const char* name;
        std::vector<float> audio;
    };
    std::vector<NoNoteCase> cases;
    // Both noise cases draw from this one generator, so reordering them would change their
    // samples.
    juce::Random random (3);
    {
        NoNoteCase silence{ "silence", {} };
        appendSilence (silence.audio, 2.0, rate);
        cases.push_back (std::move (silence));
    }
    {
        NoNoteCase white{ "white noise", {} };
        for (int i = 0; i < 96000; ++i)
            white.audio.push_back (0.3f * (random.nextFloat() * 2.0f - 1.0f));
        cases.push_back (std::move (white));
    }
    {
        // Rumble-like noise: most of its energy under 200 Hz.
        NoNoteCase dark{ "low-passed noise", {} };
        float state = 0.0f;
        for (int i = 0; i < 96000; ++i)
        {
            // A one-pole low-pass: 0.026 * 48000 / (2 pi) puts its corner near 199 Hz. It leaves
            // about 0.07 RMS, which the factor 4 below raises to about 0.27.
            state += 0.026f * (random.nextFloat() * 2.0f - 1.0f - state);
            dark.audio.push_back (4.0f * state);
        }
        cases.push_back (std::move (dark));
    }
    {
        NoNoteCase faint{ "sine at -70 dBFS", {} };
        appendSine (faint.audio, 220.0, 2.0, rate, 0.000316f);
        cases.push_back (std::move (faint));
    }
    for (const auto& c : cases)
    {
        int pitched = 0;
        for (const auto& f : track (c.audio, rate))
            pitched += f.reading.hasPitch ? 1 : 0;
        // Every frame counts, the first ones included, so a single false pitch fails the case.
        EXPECT_EQ (pitched, 0) << c.name;
    }
}

TEST (Tuner, NoteNamesAndCents)
{
    struct NoteCase
    {
        double frequency, referenceA4;
        const char* name;
        int octave;
        double cents;
    };
    // 452 and 454 Hz lie on either side of the midpoint between A4 and A#4, about 452.9 Hz, so the
    // name flips and the cents change sign. The octave number changes at C, which makes the
    // semitone below C0 B in octave -1.
    const NoteCase cases[] = {
        { 440.0, 440.0, "A", 4, 0.0 },    { 261.626, 440.0, "C", 4, 0.0 },  { 27.5, 440.0, "A", 0, 0.0 },
        { 16.3516, 440.0, "C", 0, 0.0 },  { 15.4339, 440.0, "B", -1, 0.0 }, { 452.0, 440.0, "A", 4, 46.6 },
        { 454.0, 440.0, "A#", 4, -45.8 }, { 430.0, 430.0, "A", 4, 0.0 },    { 440.0, 450.0, "A", 4, -38.9 },
        { 1046.502, 440.0, "C", 6, 0.0 },
    };
    for (const auto& c : cases)
    {
        const auto note = TunerNote::of (c.frequency, c.referenceA4);
        EXPECT_STREQ (note.name(), c.name) << c.frequency;
        EXPECT_EQ (note.octave(), c.octave) << c.frequency;
        EXPECT_NEAR (note.cents, c.cents, 0.05) << c.frequency;
    }
}

TEST (TunerTap, WritesOnlyWhileShownAtAboutSixteenKilohertz)
{
    auto tap = std::make_unique<TunerTap>();
    const std::vector<float> block (480, 0.25f);
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        tap->prepare (rate);
        // The tolerance has to admit 44100 Hz, where dividing by a whole number comes no closer
        // than 14700 Hz.
        EXPECT_NEAR (tap->decimatedRate(), 16000.0, 1400.0) << rate;
    }
    // Back to 48000 Hz after the loop, so that 480 input samples make 160 decimated ones.
    tap->prepare (48000.0);
    tap->push (block.data(), 480);
    EXPECT_EQ (tap->written(), 0u);
    tap->setActive (true);
    tap->push (block.data(), 480);
    EXPECT_EQ (tap->written(), 160u);

    // A DC input settles at its level through the anti-alias filter; the
    // newest samples come last and the missing ones are zero.
    for (int i = 0; i < 20; ++i)
        tap->push (block.data(), 480);
    // The -1 fill proves that the read itself writes the zeros. 21 active pushes give 21 * 160 =
    // 3360 samples, so the first 736 of 4096 places are padding.
    std::vector<float> out (4096, -1.0f);
    std::uint64_t newest = 0;
    EXPECT_EQ (tap->readLatest (out.data(), 4096, newest), 3360);
    EXPECT_EQ (newest, 3360u);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_NEAR (out.back(), 0.25f, 1e-4f);

    // Switching off stops the writing but keeps the running total.
    tap->setActive (false);
    tap->push (block.data(), 480);
    EXPECT_EQ (tap->written(), 3360u);
}
} // namespace
