/*
 * Synthesises the short mono phrases used for measuring. The lead and the chugs are lists of
 * plucks rendered into a cleared buffer with a fixed random seed, while the chords are cut from
 * the demo phrase. All three then pass through the same peak scaling, so the level of single
 * plucks matters only relative to the others in the phrase.
 */
#include "tools/render/TestPhrases.h"

#include "tools/render/DemoPhrase.h"
#include "tools/render/PluckedString.h"

#include <cmath>
#include <vector>

namespace cindral::render
{
namespace
{
    // A minor pentatonic from the 12th fret up, the last note left to ring.
    std::vector<Pluck> leadLine()
    {
        // Each row is start in seconds, frequency in Hz and length in seconds. The first note ends
        // at 0.05 + 0.19 = 0.24, just before the next starts at 0.25.
        const double notes[][3] = { { 0.05, 440.00, 0.19 }, { 0.25, 523.25, 0.19 }, { 0.45, 587.33, 0.30 },
                                    { 0.77, 659.26, 0.19 }, { 0.97, 783.99, 0.19 }, { 1.17, 880.00, 0.40 },
                                    { 1.60, 783.99, 0.10 }, { 1.72, 659.26, 0.20 } };
        std::vector<Pluck> plucks;
        for (const auto& note : notes)
            plucks.push_back ({ note[0], note[1], note[2], 0.85 });
        return plucks;
    }

    // Sixteenths at 140 bpm on a low B under the palm, in groups of three with a
    // rest, then a power chord with the palm lifted halfway.
    std::vector<Pluck> palmMutedChugs()
    {
        // A sixteenth lasts about 0.107 s, so the 0.09 s plucks below leave a short gap before the
        // next step.
        constexpr double lowB = 61.74, sixteenth = 60.0 / 140.0 / 4.0;
        constexpr double muted = 0.07, palmDarkness = 0.75;
        std::vector<Pluck> plucks;
        // Steps 3, 7 and 11 are the rests, which leaves nine plucks; steps 0, 4 and 8 are
        // accented.
        for (int step = 0; step < 12; ++step)
            if (step % 4 != 3)
                plucks.push_back (
                    { 0.05 + step * sixteenth, lowB, 0.09, step % 4 == 0 ? 1.0 : 0.8, muted, palmDarkness });
        // The chord starts at about 1.336 s. Its length is counted back from 1.85 s, so it ends
        // there even if the tempo changes.
        const double chordStart = 0.05 + 12 * sixteenth;
        for (const double frequency : { lowB, 92.50, 123.47 })
            plucks.push_back ({ chordStart, frequency, 1.85 - chordStart, 1.0, 0.3, 0.5 * palmDarkness });
        return plucks;
    }

    juce::AudioBuffer<float> pluckedPhrase (const std::vector<Pluck>& plucks, double rate, std::int64_t seed)
    {
        juce::AudioBuffer<float> out (1, static_cast<int> (std::ceil (testPhraseSeconds * rate)));
        out.clear();
        // One generator serves the plucks in list order, so the fixed seed makes the phrase
        // repeatable.
        ir::Xorshift64Star random (seed);
        for (const auto& pluck : plucks)
            addPluck (out, pluck, rate, random);
        return out;
    }
} // namespace

const char* testPhraseName (TestPhrase phrase)
{
    switch (phrase)
    {
        case TestPhrase::chords:
            return "chords";
        case TestPhrase::lead:
            return "lead";
        case TestPhrase::chugs:
            return "chugs";
    }
    return "";
}

juce::AudioBuffer<float> synthesiseTestPhrase (TestPhrase phrase, double sampleRate, double peakDb)
{
    juce::AudioBuffer<float> out;
    switch (phrase)
    {
        case TestPhrase::chords:
        {
            const auto demo = synthesiseDemoPhrase (sampleRate);
            out.setSize (1, static_cast<int> (std::ceil (testPhraseSeconds * sampleRate)));
            // The demo phrase must be at least testPhraseSeconds long at this rate, since the copy
            // reads that many samples from its start.
            out.copyFrom (0, 0, demo, 0, 0, out.getNumSamples());
            break;
        }
        case TestPhrase::lead:
            out = pluckedPhrase (leadLine(), sampleRate, 4417);
            break;
        case TestPhrase::chugs:
            out = pluckedPhrase (palmMutedChugs(), sampleRate, 9151);
            break;
    }
    // decibelsToGain returns 0 at or below its floor, which is -100 dB by default. The lower floor
    // lets a peak of -120 dB still give a gain of 0.000001.
    normaliseToPeak (out, juce::Decibels::decibelsToGain (static_cast<float> (peakDb), -1000.0f));
    return out;
}
} // namespace cindral::render
