/*
 * Checks the synthesis of impulse responses from the bottom up: the random generator, FIR design,
 * convolution and filter maths first, then cabinets and spaces, then whole catalogue entries. The
 * expected values come from fixed reference numbers, from direct sums written out here, or from
 * levels worked out by hand. Random content comes from seeded generators, so the number and order
 * of draws is part of the output, and several tests guard exactly that. The catalogue tests go
 * through synthesise, which generates an entry and then runs prepareFactoryResponse on it, while
 * the Space tests look at the raw result before that step.
 */
#include "dsp/Biquad.h"
#include "dsp/DspMath.h"
#include "ir/Cabinet.h"
#include "ir/Catalogue.h"
#include "ir/IrShaping.h"
#include "ir/SignalTools.h"
#include "ir/Space.h"
#include "ir/SpaceBuilder.h"
#include "ir/Xorshift64Star.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <future>

namespace
{
using namespace cindral;
using namespace cindral::ir;

using dsp::pi;

// Expected values from an independent big-integer evaluation of xorshift64*.
TEST (Xorshift64Star, DrawsMatchReferenceSequence)
{
    // Each expected integer is below 2^53, so it fits a double exactly and multiplying by 2^-53
    // only moves the exponent. That is why the draws can be compared with EXPECT_EQ and need no
    // tolerance.
    Xorshift64Star rng (101);
    const double expected[] = { 4114004794553845.0, 901408925192606.0, 3670943453980303.0 };
    for (const double e : expected)
        EXPECT_EQ (rng.next(), e * 0x1.0p-53);
    // The state after exactly three draws is pinned too, since other tests use currentState to
    // tell whether a step has drawn.
    EXPECT_EQ (rng.currentState(), 0x8cc6a3fdc7da528aull);
}

TEST (Xorshift64Star, SeedThatHashesToZeroStartsFromOne)
{
    // A xorshift state of zero would stay zero for ever, because shifts and XORs of zero give
    // zero. This seed is one that hashes to that value, and the generator must replace it with 1.
    Xorshift64Star rng (-4770116112023009001ll);
    EXPECT_EQ (rng.currentState(), 1u);
    EXPECT_EQ (rng.next(), 2529537253518747.0 * 0x1.0p-53);
}

// Sums the DFT directly at one frequency, which need not fall on a bin of any FFT size. A response
// that cancels completely gives minus infinity.
double dftMagnitudeDb (const std::vector<float>& x, double f, double rate)
{
    std::complex<double> sum;
    for (size_t n = 0; n < x.size(); ++n)
        sum += static_cast<double> (x[n]) * std::polar (1.0, -2.0 * pi * f * static_cast<double> (n) / rate);
    return 20.0 * std::log10 (std::abs (sum));
}

TEST (MinimumPhaseFir, FollowsTheMagnitudeWithEnergyAtTheStart)
{
    const double rate = 48000.0;
    // A first-order roll-off: 1000 Hz gives 1 / sqrt (2), about -3 dB, and 12000 Hz gives 1 / sqrt
    // (145), about -21.6 dB. The function is passed to the design and also supplies the expected
    // values.
    const auto lowPass = [] (double f) { return 1.0 / std::sqrt (1.0 + (f / 1000.0) * (f / 1000.0)); };
    const auto fir = minimumPhaseFir (lowPass, rate, 1024);
    ASSERT_EQ (fir.size(), 1024u);

    for (const double f : { 50.0, 1000.0, 4000.0, 12000.0 })
        EXPECT_NEAR (dftMagnitudeDb (fir, f, rate), 20.0 * std::log10 (lowPass (f)), 0.1) << f;

    // Minimum phase: the first 2 ms hold nearly all of the energy.
    double early = 0.0, total = 0.0;
    for (size_t i = 0; i < fir.size(); ++i)
    {
        const double e = static_cast<double> (fir[i]) * static_cast<double> (fir[i]);
        total += e;
        // 96 samples at 48 kHz are the 2 ms named above. A linear-phase design would have its peak
        // in the middle of the 1024 taps and fail here.
        if (i < 96)
            early += e;
    }
    EXPECT_GT (early / total, 0.99);
    EXPECT_LT (std::abs (fir.back()), 1.0e-9f); // faded out
}

TEST (MinimumPhaseFir, FlatMagnitudeIsAnImpulse)
{
    // A constant magnitude of 1 has no phase to add, so all the energy belongs in tap 0 and the
    // remaining taps must vanish.
    const auto fir = minimumPhaseFir ([] (double) { return 1.0; }, 44100.0, 64);
    EXPECT_NEAR (fir[0], 1.0f, 1.0e-5f);
    for (size_t i = 1; i < fir.size(); ++i)
        EXPECT_NEAR (fir[i], 0.0f, 1.0e-5f);
}

TEST (Convolve, MatchesDirectSumOnBothPaths)
{
    Xorshift64Star rng (7);
    // Captures the generator by reference, so successive calls continue one sequence and a and b
    // differ. A draw between 0 and 1 is mapped to between -1 and 1.
    const auto noise = [&] (size_t n)
    {
        std::vector<float> v (n);
        for (auto& s : v)
            s = static_cast<float> (2.0 * rng.next() - 1.0);
        return v;
    };

    // The shorter inputs have 3, 64, 65 and 777 samples, and the longer one is sometimes the first
    // argument and sometimes the second.
    for (const auto& [n, m] : { std::pair<size_t, size_t>{ 10, 3 }, { 64, 500 }, { 65, 300 }, { 1000, 777 } })
    {
        const auto a = noise (n), b = noise (m);
        const auto y = convolve (a, b);
        // A full linear convolution keeps the whole tail: 10 and 3 samples give 12.
        ASSERT_EQ (y.size(), n + m - 1);
        for (size_t k = 0; k < y.size(); ++k)
        {
            double expected = 0.0;
            // The indices are unsigned, so k >= i has to be tested before k - i is formed;
            // otherwise the difference would wrap to a huge number.
            for (size_t i = 0; i < n; ++i)
                if (k >= i && k - i < m)
                    expected += static_cast<double> (a[i]) * static_cast<double> (b[k - i]);
            ASSERT_NEAR (y[k], expected, 1.0e-4) << n << "x" << m << " at " << k;
        }
    }
    EXPECT_TRUE (convolve ({}, { 1.0f }).empty());
    EXPECT_TRUE (convolve ({ 1.0f }, {}).empty());
}

TEST (BandPass, PeaksAtZeroDecibelsAtItsCentre)
{
    // The centre must pass at unity gain whatever the Q, here 1.2. 100 Hz lies more than three
    // octaves below it and has to be at least 15 dB down.
    const auto c = dsp::design::bandPass (48000.0, 1008.0, 1.2);
    EXPECT_NEAR (dsp::magnitudeDb (c, 48000.0, 1008.0), 0.0, 0.01);
    EXPECT_LT (dsp::magnitudeDb (c, 48000.0, 100.0), -15.0);
}

TEST (Cabinet, MagnitudeFloorAtAndBelowZeroHertz)
{
    const auto& spec = cabinetSpec (0);
    const auto ripple = makeRipple (101, spec.rippleDb);
    // Zero and negative frequencies return the floor exactly. The 0.25 Hz check covers a tiny
    // positive frequency, where a logarithm or a division could still run off to infinity.
    EXPECT_EQ (cabinetMagnitude (spec, ripple, 0.0), 1.0e-6);
    EXPECT_EQ (cabinetMagnitude (spec, ripple, -5.0), 1.0e-6);
    EXPECT_TRUE (std::isfinite (cabinetMagnitude (spec, ripple, 0.25)));
}

TEST (Cabinet, LengthsFollowTheRate)
{
    struct Case
    {
        double rate;
        int firLength;
        size_t taps;
    };
    for (const auto& c : { Case{ 44100.0, 2048, 93 }, Case{ 48000.0, 4096, 100 }, Case{ 96000.0, 8192, 196 } })
    {
        EXPECT_EQ (cabinetFirLength (c.rate), c.firLength);
        // The tap count is checked on row 1 but used in the sums for the other rows below, so
        // those hold only while the count follows the rate and not the row.
        EXPECT_EQ (speakerTaps (cabinetSpec (1), c.rate).size(), c.taps);

        // Rows without a rear wave are exactly the FIR convolved with the taps.
        for (const int row : { 1, 2, 4, 5, 18, 19, 20, 21, 22, 23 })
            EXPECT_EQ (makeCabinet (row, c.rate).getNumSamples(), c.firLength + static_cast<int> (c.taps) - 1)
                << row << " at " << c.rate;

        // The open backs add their rear-wave delay.
        EXPECT_EQ (makeCabinet (0, c.rate).getNumSamples(),
                   c.firLength + static_cast<int> (c.taps) - 1 + static_cast<int> (1.4 * 0.001 * c.rate));
        // At 48 kHz, 0.7 ms is 33.6 samples and the cast drops the fraction, so row 3 has 4096 +
        // 100 - 1 + 33 = 4228 samples. Rounding to nearest in the synthesis would make it one
        // longer.
        EXPECT_EQ (makeCabinet (3, c.rate).getNumSamples(),
                   c.firLength + static_cast<int> (c.taps) - 1 + static_cast<int> (0.7 * 0.001 * c.rate));
    }
}

TEST (Cabinet, SpeakerTapsSplitFractionalDelays)
{
    // 0.09 ms at 48 kHz is 4.32 samples.
    const auto taps = speakerTaps (cabinetSpec (1), 48000.0);
    EXPECT_FLOAT_EQ (taps[0], 1.0f);
    // The fraction 0.32 is shared linearly between the two neighbouring taps: 1 - 0.32 = 0.68 on
    // tap 4 and 0.32 on tap 5, so the pair still sums to 1.
    EXPECT_NEAR (taps[4], 0.68f, 1.0e-6f);
    EXPECT_NEAR (taps[5], 0.32f, 1.0e-6f);
}

// Takes a catalogue index, not a choice index; the two differ after the user entry.
// prepareFactoryResponse changes the buffer in place, so it has to follow the generator.
juce::AudioBuffer<float> synthesise (int catalogueIndex, double rate)
{
    auto buffer = isSpaceEntry (catalogueIndex) ? makeSpace (catalogueIndex, rate) : makeCabinet (catalogueIndex, rate);
    prepareFactoryResponse (buffer, rate);
    return buffer;
}

// Compares bytes and not float values, so even 0.0 and -0.0 count as different. The shapes are
// compared first, which keeps memcmp within both buffers.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch),
                         sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;
    return true;
}

// Two builds of the whole catalogue run at the same time on two threads: they
// must agree bit for bit, and building concurrently must be safe.
TEST (FactoryCatalogue, EveryEntryIsBitIdenticalAcrossBuilds)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto buildAll = [rate]
        {
            std::vector<juce::AudioBuffer<float>> all;
            for (int i = 0; i < catalogueSize; ++i)
                all.push_back (synthesise (i, rate));
            return all;
        };
        // The async policy forces a second thread. With the default policy the build could be
        // deferred until get(), and the two builds would then run one after the other.
        auto other = std::async (std::launch::async, buildAll);
        const auto first = buildAll();
        const auto second = other.get();

        for (int i = 0; i < catalogueSize; ++i)
        {
            const auto& a = first[static_cast<size_t> (i)];
            EXPECT_TRUE (identical (a, second[static_cast<size_t> (i)])) << i << " at " << rate;
            EXPECT_EQ (a.getNumChannels(), isSpaceEntry (i) ? 2 : 1);
            EXPECT_TRUE (isPlayable (a)) << i << " at " << rate;

            // Cached form: energy per channel 48000 / rate.
            double energy = 0.0;
            for (int ch = 0; ch < a.getNumChannels(); ++ch)
                for (int s = 0; s < a.getNumSamples(); ++s)
                    energy += static_cast<double> (a.getSample (ch, s)) * static_cast<double> (a.getSample (ch, s));
            // The target depends on the rate: 1.0 at 48 kHz, 0.5 at 96 kHz and about 1.088 at 44.1
            // kHz, each to within 0.1 percent. It is the mean over the channels, so left and right
            // of a space may differ in energy.
            EXPECT_NEAR (energy / a.getNumChannels(), 48000.0 / rate, 1.0e-3 * 48000.0 / rate) << i;
        }
    }
}

TEST (FactoryCatalogue, ChoiceIndicesSkipTheUserEntry)
{
    // Choices before the user entry keep their index, and those after it move down by one: 19
    // becomes 18 and 24 becomes 23.
    EXPECT_EQ (catalogueIndexForChoice (17), 17);
    EXPECT_EQ (catalogueIndexForChoice (19), 18);
    EXPECT_EQ (catalogueIndexForChoice (24), 23);
    EXPECT_FALSE (isFactoryChoice (userChoiceIndex));
    EXPECT_FALSE (isFactoryChoice (25));
    EXPECT_FALSE (isFactoryChoice (-1));
    // An out-of-range choice falls back to entry 0, which is also a valid result, so callers must
    // ask isFactoryChoice to tell them apart. The reverse lookup returns -1 instead.
    EXPECT_EQ (catalogueIndexForChoice (40), 0);
    EXPECT_EQ (choiceForCatalogueIndex (17), 17);
    EXPECT_EQ (choiceForCatalogueIndex (18), 19);
    EXPECT_EQ (choiceForCatalogueIndex (23), 24);
    EXPECT_EQ (choiceForCatalogueIndex (24), -1);
    EXPECT_EQ (choiceForCatalogueIndex (-1), -1);
    // Spaces occupy entries 6 to 17, and both ends are tested against their cabinet neighbours 5
    // and 18.
    EXPECT_TRUE (isSpaceEntry (6) && isSpaceEntry (17));
    EXPECT_FALSE (isSpaceEntry (5) || isSpaceEntry (18) || isSpaceEntry (-1));
    EXPECT_STREQ (catalogue()[18].name, "Modern 4x12 Tight");
    EXPECT_EQ (catalogue()[23].id, 406);
}

TEST (Space, LengthsBeforeTrimming)
{
    const std::pair<int, double> seconds[] = { { 6, 5.0 }, { 9, 7.0 }, { 13, 2.6 }, { 17, 0.4 } };
    for (const auto& [index, length] : seconds)
    {
        // makeSpace is called directly here because prepareFactoryResponse may change the length.
        const auto space = makeSpace (index, 48000.0);
        EXPECT_EQ (space.getNumChannels(), 2);
        EXPECT_EQ (space.getNumSamples(), static_cast<int> (48000.0 * length)) << index;
    }
    EXPECT_EQ (makeSpace (17, 44100.0).getNumSamples(), static_cast<int> (44100.0 * 0.4));
}

TEST (Space, NoAtmosphereChirpIsQuieterOnTheRight)
{
    SpaceBuilder b (48000.0, 0.4, 306);
    b.addChirp (0.03, 1500.0, 100.0, 0.25, 0.9);
    // 0.03 s at 48 kHz is 1440 samples. From there on the left channel must be exactly zero, not
    // merely quiet.
    const size_t chirpLength = 1440;
    double leftEnergy = 0.0;
    for (size_t i = 0; i < b.length(); ++i)
    {
        EXPECT_NEAR (b.right[i], 0.9f * b.left[i], 1.0e-7f) << i;
        leftEnergy += static_cast<double> (b.left[i]) * static_cast<double> (b.left[i]);
        if (i >= chirpLength)
        {
            ASSERT_EQ (b.left[i], 0.0f) << i;
        }
    }
    // A silent chirp would pass both the ratio check and the zero check, so real energy is
    // required as well.
    EXPECT_GT (leftEnergy, 1.0);
}

// Steps that would add nothing take no draws, so later steps are not shifted.
TEST (Space, SkippedStepsConsumeNoDraws)
{
    struct Case
    {
        const char* name;
        double rate;
        std::function<void (SpaceBuilder&)> step;
        bool adds;
    };
    // The lower limit of 16000 Hz leaves just the bands above it. The one at 16128 Hz is beyond
    // the 11025 Hz Nyquist limit at a rate of 22050, but well inside it at 48000.
    const auto topBand = [] (SpaceBuilder& b)
    {
        b.addDiffuse (
            0.1, [] (double, double) { return 1.0; }, 0.0, 16000.0, 1.0e9);
    };
    // 0.45 * 22050 is 9922.5 Hz, so a mode placed right on the limit is skipped while 9000 Hz is
    // added. The builder is 0.1 s long, so a reflection at 0.2 s falls past the end and one at
    // 0.05 s fits.
    const Case cases[] = {
        { "16128 Hz band at 22050", 22050.0, topBand, false },
        { "16128 Hz band at 48000", 48000.0, topBand, true },
        { "mode at 0.45 R", 22050.0, [] (SpaceBuilder& b) { b.addMode (0.45 * 22050.0, 1.0, 0.1, 0.0, 0.0); }, false },
        { "mode below 0.45 R", 22050.0, [] (SpaceBuilder& b) { b.addMode (9000.0, 1.0, 0.1, 0.0, 0.0); }, true },
        { "reflection beyond the end", 48000.0,
          [] (SpaceBuilder& b) { b.addReflection (0.2, 1.0, 4.0, 5000.0, 100.0, 0.0); }, false },
        { "reflection inside", 48000.0, [] (SpaceBuilder& b) { b.addReflection (0.05, 1.0, 4.0, 5000.0, 100.0, 0.0); },
          true },
    };
    for (const auto& c : cases)
    {
        SpaceBuilder b (c.rate, 0.1, 42);
        // Reads the state without drawing. A draw taken for the comparison would itself move the
        // generator.
        const auto before = b.rng.currentState();
        c.step (b);
        double energy = 0.0;
        for (size_t i = 0; i < b.length(); ++i)
            energy += static_cast<double> (b.left[i]) * static_cast<double> (b.left[i]) +
                      static_cast<double> (b.right[i]) * static_cast<double> (b.right[i]);
        // Both signs must agree with adds: a skipped step leaves state and buffers untouched, and
        // an added one changes both.
        EXPECT_EQ (b.rng.currentState() != before, c.adds) << c.name;
        EXPECT_EQ (energy > 0.0, c.adds) << c.name;
    }
}

TEST (Space, ModeDecaysToMinusSixtyDecibelsAtItsDecayTime)
{
    const double rate = 48000.0;
    SpaceBuilder b (rate, 1.0, 1);
    b.addMode (1000.0, 0.5, 1.0, 0.0, 0.0);
    // The window is 96 samples, or two periods of the 1000 Hz mode, so it contains a crest
    // whatever the phase. The level falls 120 dB per second, so 1 ms either side shifts the peak
    // by at most 0.12 dB, inside the 0.2 dB tolerance. Times under 1 ms would wrap the unsigned
    // start index.
    const auto peakAround = [&] (double t)
    {
        float peak = 0.0f;
        const auto centre = static_cast<size_t> (t * rate);
        for (size_t i = centre - 48; i < centre + 48; ++i)
            peak = std::max (peak, std::abs (b.left[i]));
        return 20.0 * std::log10 (static_cast<double> (peak));
    };
    EXPECT_NEAR (peakAround (0.5), -60.0, 0.2);
    EXPECT_NEAR (peakAround (0.25), -30.0, 0.2);
}

TEST (Space, EnvelopeAndVoicingFunctions)
{
    // After one full decay time the envelope is 0.001, which is -60 dB. With a nonzero third
    // argument it starts from zero at time 0.
    EXPECT_NEAR (decay (2.0, 2.0, 0.0), 0.001, 1.0e-6);
    EXPECT_NEAR (decay (0.0, 2.0, 0.1), 0.0, 1.0e-12);
    // Below the lower frequency the first value is held. In between, 1000 Hz is three of the six
    // octaves from 125 to 8000, so the result is 2.0 + 0.5 * (0.8 - 2.0) = 1.4.
    EXPECT_DOUBLE_EQ (logInterp (125.0, 125.0, 2.0, 8000.0, 0.8), 2.0);
    EXPECT_DOUBLE_EQ (logInterp (50.0, 125.0, 2.0, 8000.0, 0.8), 2.0);
    EXPECT_NEAR (logInterp (1000.0, 125.0, 2.0, 8000.0, 0.8), 1.4, 1.0e-12); // 1000 Hz is half way in log
    // At and below 0 Hz these voicings return the same floor of 1.0e-6 as cabinetMagnitude.
    EXPECT_DOUBLE_EQ (roomVoicing (0.0), 1.0e-6);
    EXPECT_DOUBLE_EQ (distantVoicing (-1.0), 1.0e-6);
    EXPECT_LT (darkRoomVoicing (8000.0), roomVoicing (8000.0));
}
} // namespace
