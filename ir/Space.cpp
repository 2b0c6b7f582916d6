/*
 * Synthesises the stereo responses of the space rows from fixed recipes. makeSpace takes a length
 * from lengthSeconds, builds a SpaceBuilder of that size seeded with a catalogue id, and hands it
 * to one recipe, which adds its sounds into the buffer and returns the result of finish. The
 * recipes share no state beyond that builder, but its single random sequence makes the order of
 * calls part of the sound: a draw added, removed or moved changes whatever is drawn after it.
 */
#include "ir/Space.h"

#include "dsp/DspMath.h"
#include "ir/Catalogue.h"
#include "ir/SpaceBuilder.h"

#include <cmath>

namespace cindral::ir
{
namespace
{
    using dsp::pi;
    // Wide enough that no octave centre of addDiffuse (63 to 16128 Hz) falls outside, so only its
    // sample-rate limit can drop a band.
    constexpr double allBandsLow = 0.0, allBandsHigh = 1.0e9;

    double alternate (int k, double odd, double even) { return (k % 2 != 0) ? odd : even; }

    // The echo spacing stretches from about 38 ms at k = 1 to 53 ms at k = 101 while the passband
    // narrows: the cutoffs start at 9150 and 124 Hz and end near 651 and 524 Hz.
    juce::AudioBuffer<float> endlessCorridor (SpaceBuilder& b)
    {
        b.addDirect (1.0);
        double t = 0.0;
        for (int k = 1;; ++k)
        {
            t += 0.038 * (1.0 + 0.004 * k);
            b.addReflection (t, 0.6 * std::pow (0.93, k), 4.0, 600.0 + 9000.0 * std::pow (0.95, k), 120.0 + 4.0 * k,
                             alternate (k, -0.35, 0.35));
            // Tested after the reflection is added, so the last one lands just past the limit, at
            // about 4.62 s, still inside the 5 s buffer.
            if (t >= 4.6)
                break;
        }
        // The decay time holds at 2.6 s up to 2000 Hz, then shrinks with the square root of
        // frequency, to about 1.3 s in the 8064 Hz band.
        b.addDiffuse (
            0.05, [] (double tau, double f) { return decay (tau, 2.6 * std::sqrt (std::min (2000.0 / f, 1.0)), 0.03); },
            0.0, allBandsLow, allBandsHigh);
        return b.finish (roomVoicing, 0.03);
    }

    juce::AudioBuffer<float> hollowMetalChamber (SpaceBuilder& b)
    {
        b.addDirect (1.0);
        for (const double ms : { 2.3, 3.1, 4.7, 6.2 })
        {
            const double a = b.draw();
            b.addReflection (ms * 0.001, 0.5, 1.5, 8000.0, 200.0, 0.6 * (2.0 * a - 1.0));
        }
        for (int i = 0; i < 48; ++i)
        {
            const double a = b.draw();
            const double f = 180.0 * std::pow (i + 1.0, 1.35) * (1.0 + 0.03 * (2.0 * a - 1.0));
            // The frequencies grow faster than i, so this ends the loop after 17 or 18 modes,
            // depending on the 3 % jitter. The final pass has used one draw by then, not two.
            if (f > 9000.0)
                break;
            const double c = b.draw();
            // The decay time falls linearly with frequency to 1.4 s at 6000 Hz and stays there;
            // the second draw scales the amplitude between half and full.
            b.addMode (f, 2.8 * (1.0 - 0.5 * std::min (f / 6000.0, 1.0)), 0.025 * (0.5 + 0.5 * c), 0.0, 0.0);
        }
        b.addDiffuse (
            0.08,
            [] (double tau, double f)
            {
                // Distance from 1800 Hz in octaves. The decay time peaks there at 2.2 s, is about
                // 1.3 s one octave away and tends to 0.8 s.
                const double o = std::log2 (f / 1800.0);
                return decay (tau, 1.4 * std::exp (-o * o) + 0.8, 0.005);
            },
            0.0, allBandsLow, allBandsHigh);
        return b.finish (roomVoicing, 0.03);
    }

    juce::AudioBuffer<float> giantConcretePipe (SpaceBuilder& b)
    {
        b.addDirect (1.0);
        // A dense centred flutter, 9.5 ms apart, over by 0.285 s; the slower panned echoes below
        // carry on from the same origin.
        for (int i = 1; i <= 30; ++i)
            b.addReflection (0.0095 * i, 0.45 * std::pow (0.8, i), 2.0, 6000.0 * std::pow (0.9, i), 150.0, 0.0);
        for (int k = 1; k <= 31; ++k)
        {
            const double a = b.draw();
            // Each echo is longer and duller than the one before: 9 ms under 3125 Hz at k = 1, 99
            // ms under about 255 Hz at k = 31. That last one starts at 3.255 s and, with its
            // filter tail, ends near 3.4 s, just within the 3.5 s buffer.
            b.addReflection (0.105 * k, 0.55 * std::pow (0.72, k), 6.0 * (1.0 + 0.5 * k), 5000.0 / (1.0 + 0.6 * k),
                             60.0, 0.2 * (2.0 * a - 1.0));
        }
        // Harmonics of 57 Hz up to 1140 Hz; the higher ones are quieter and die sooner, from about
        // 2.1 s down to 1.1 s.
        for (int i = 1; i <= 20; ++i)
            b.addMode (57.0 * i, 2.2 / (1.0 + 0.05 * i), 0.02 / std::sqrt (static_cast<double> (i)), 0.0, 0.0);
        b.addDiffuse (
            0.04, [] (double tau, double f) { return decay (tau, logInterp (f, 125.0, 2.0, 8000.0, 0.8), 0.05); }, 0.0,
            allBandsLow, allBandsHigh);
        return b.finish (roomVoicing, 0.03);
    }

    juce::AudioBuffer<float> undergroundReservoir (SpaceBuilder& b)
    {
        b.addDirect (0.8);
        b.addDiffuse (
            0.09, [] (double tau, double f) { return decay (tau, logInterp (f, 250.0, 7.0, 8000.0, 1.2), 0.15); }, 0.06,
            allBandsLow, allBandsHigh);
        // Of the octave centres only 2016 Hz lies in this range. The sine swells that band between
        // 0.5 and 1.5 times its level, one cycle in about 2.9 s.
        b.addDiffuse (
            0.03,
            [] (double tau, double) { return decay (tau, 3.0, 0.2) * (1.0 + 0.5 * std::sin (0.7 * pi * tau + 1.3)); },
            0.06, 1500.0, 3000.0);
        for (int i = 0; i < 18; ++i)
        {
            // Separate declarators are evaluated left to right, while function arguments have no
            // fixed order, so drawing inside the call could swap the values between compilers. The
            // diffuse layers above have already used draws for each sample, so a new length or
            // rate also moves these reflections.
            const double timeDraw = b.draw(), panDraw = b.draw(), widthDraw = b.draw(), gainDraw = b.draw();
            const double tau = 0.08 + 0.82 * timeDraw;
            b.addReflection (tau, 0.25 * gainDraw * (1.0 - tau), 8.0 + 12.0 * widthDraw, 3000.0, 150.0,
                             0.8 * (2.0 * panDraw - 1.0));
        }
        return b.finish (roomVoicing, 0.03);
    }

    // Recursive echo clusters: each span splits into an early and a late part
    // until the depth runs out or the span gets too short.
    void fracture (SpaceBuilder& b, double start, double end, int depth, double gain)
    {
        const double span = end - start;
        // From the 1.39 s span and depth 7 used below, the depth runs out first: six splits still
        // leave about 4.2 ms, so the recursion ends in 128 reflections.
        if (depth != 0 && span >= 0.004)
        {
            // The middle 24 % of the span stays empty, which makes the clusters. The early half
            // must recurse first, as both halves take from the same sequence of draws.
            fracture (b, start, start + 0.38 * span, depth - 1, 0.8 * gain);
            fracture (b, start + 0.62 * span, end, depth - 1, 0.7 * gain);
            return;
        }
        // One draw, q, sets both cutoffs, so their ratio stays at 1.69 while the band slides from
        // 231-390 Hz up to 3000-5070 Hz. About three in ten reflections are inverted.
        const double q = b.draw(), s = b.draw(), r = b.draw(), tau = b.draw();
        b.addReflection (start + tau * span, r < 0.3 ? -gain : gain, 3.0, 390.0 * std::pow (13.0, q),
                         (300.0 / 1.3) * std::pow (13.0, q), 2.0 * s - 1.0);
    }

    juce::AudioBuffer<float> fracturedTunnel (SpaceBuilder& b)
    {
        b.addDirect (1.0);
        fracture (b, 0.01, 1.4, 7, 1.6);
        for (int i = 1; i <= 12; ++i)
            b.addReflection (0.023 * i, 0.4 * std::pow (0.7, i), 2.0, 7000.0, 200.0, 0.0);
        b.addDiffuse (
            0.05, [] (double tau, double) { return decay (tau, 1.8, 0.02); }, 0.0, allBandsLow, allBandsHigh);
        return b.finish (roomVoicing, 0.03);
    }

    juce::AudioBuffer<float> glassCathedral (SpaceBuilder& b)
    {
        b.addDirect (0.8);
        // High bands ring longest, 7 s from 6000 Hz up against 2.5 s at 125 Hz and below. The last
        // factor thins the bass: the 63 Hz band gets about a quarter of its level, the 126 Hz band
        // about half.
        b.addDiffuse (
            0.07,
            [] (double tau, double f)
            { return decay (tau, logInterp (f, 125.0, 2.5, 6000.0, 7.0), 0.08) * std::min (f / 250.0, 1.0); },
            0.035, allBandsLow, allBandsHigh);
        for (int i = 0; i < 36; ++i)
        {
            const double a = b.draw(), c = b.draw();
            // The power of 5 spreads the modes evenly in pitch between 1800 and 9000 Hz. They
            // start at 35 ms, together with the diffuse noise.
            b.addMode (1800.0 * std::pow (5.0, c), 4.0 + 3.0 * a, 0.008, 0.035, 0.0);
        }
        return b.finish (roomVoicing, 0.03);
    }

    juce::AudioBuffer<float> blackStar (SpaceBuilder& b)
    {
        b.addDirect (0.5);
        b.addDiffuse (
            0.08,
            [] (double tau, double f)
            {
                const double t60 = logInterp (f, 63.0, 10.0, 8000.0, 1.5);
                // The decay slows as tau grows and levels off above zero: in the 63 Hz band the
                // envelope is still about 0.48 at 9 s. The recipe therefore relies on the longer
                // fade passed to finish to reach silence.
                return std::exp (-6.9078 * tau / (t60 * (1.0 + tau / 1.2))) * (1.0 - std::exp (-tau / 0.3));
            },
            0.0, allBandsLow, allBandsHigh);
        for (const double f : { 41.0, 55.0, 73.0 })
            b.addMode (f, 8.0, 0.03, 0.0, 0.0);
        return b.finish (roomVoicing, 0.08);
    }

    juce::AudioBuffer<float> eventHorizon (SpaceBuilder& b)
    {
        b.addDirect (0.6);
        for (int k = 1;; ++k)
        {
            // Arrival times crowd towards 2.2 s: 0.264 s, 0.496 s and so on, each gap 0.88 times
            // the last. They never reach it, so the check below is what ends the loop, after 57
            // reflections.
            const double t = 2.2 * (1.0 - std::pow (0.88, k));
            if (2.2 - t < 0.0015)
                break;
            const double x = t / 2.2;
            b.addReflection (t, 0.25 * (1.0 + 1.5 * x * x), 3.0, 400.0 + 7000.0 * std::exp (-1.6 * x), 80.0,
                             alternate (k, 0.4, -0.4));
        }
        b.addDiffuse (
            0.06,
            [] (double tau, double) { return tau < 2.2 ? (tau / 2.2) * (tau / 2.2) : std::exp (-(tau - 2.2) / 0.05); },
            0.0, allBandsLow, allBandsHigh);
        return b.finish (roomVoicing, 0.02);
    }

    double frozenEnvelope (double tau)
    {
        // Past 5.8 s the cosine below would climb again, so the envelope is cut to zero where it
        // first reaches it.
        if (tau >= 5.8)
            return 0.0;
        double env = 1.0 - std::exp (-4.0 * tau);
        // Fades from full at 4.2 s through half at 5.0 s to nothing at 5.8 s.
        if (tau > 4.2)
            env *= (std::cos ((tau - 4.2) * pi / 1.6) + 1.0) / 2.0;
        return env;
    }

    // Held tones are written straight into the channels, because addMode can only decay from its
    // first sample. The last three ratios are not whole numbers and sit between the harmonics of
    // 98 Hz.
    juce::AudioBuffer<float> frozenSignal (SpaceBuilder& b)
    {
        b.addDirect (0.7);
        const double rate = b.sampleRate;
        for (const double h : { 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0, 12.0, 15.0, 7.3, 11.7, 13.9 })
        {
            const double f = 98.0 * h;
            if (f >= 0.45 * rate)
                continue;
            const double amplitude = 0.012 / std::sqrt (h);
            for (const double direction : { -1.0, 1.0 })
            {
                auto& channel = direction < 0.0 ? b.left : b.right;
                const double phase = 2.0 * pi * b.draw();
                // Left is tuned 0.15 % down and right 0.15 % up, so the 98 Hz tone drifts between
                // the channels by about 0.29 Hz.
                const double step = 2.0 * pi * f * (1.0 + direction * 0.0015) / rate;
                for (size_t j = 0; j < channel.size(); ++j)
                {
                    const double jd = static_cast<double> (j);
                    channel[j] +=
                        static_cast<float> (frozenEnvelope (jd / rate) * amplitude * std::sin (phase + jd * step));
                }
            }
        }
        for (int i = 0; i < 40; ++i)
        {
            const double a = b.draw(), c = b.draw();
            b.addReflection (0.05 + 4.45 * c, 0.04, 1.5, 12000.0, 5000.0, 2.0 * a - 1.0);
        }
        b.addDiffuse (
            0.03, [] (double tau, double) { return decay (tau, 2.5, 0.05); }, 0.0, allBandsLow, allBandsHigh);
        return b.finish (roomVoicing, 0.03);
    }

    juce::AudioBuffer<float> lunarChamber (SpaceBuilder& b)
    {
        b.addDirect (1.0);
        const double times[] = { 0.18, 0.41, 0.69, 1.01, 1.38, 1.8, 2.27, 2.79, 3.36 };
        // The bound 9 is the length of times and must change with it. Even k pans left, so the
        // first echo comes from the left. Later echoes are longer and narrower in band, which
        // blurs them as they recede.
        for (int k = 0; k < 9; ++k)
            b.addReflection (times[k], 0.55 * std::pow (0.78, k), 25.0 * (1.0 + 0.6 * k), 2500.0 / (1.0 + 0.3 * k),
                             300.0 * (1.0 + 0.2 * k), alternate (k, 0.8, -0.8));
        b.addDiffuse (
            0.006, [] (double tau, double) { return decay (tau, 5.0, 0.1); }, 0.0, 2000.0, allBandsHigh);
        return b.finish (roomVoicing, 0.03);
    }

    juce::AudioBuffer<float> distantMachinery (SpaceBuilder& b)
    {
        b.addDirect (0.7);
        const double offsets[] = { 0.0, 0.111, 0.222 };
        const double weights[] = { 1.0, 0.55, 0.7 };
        for (int i = 0; i < 14; ++i)
        {
            // Three cycles a second, each of three hits 111 ms apart, so the hits run on evenly.
            // The last falls at about 4.64 s of the 5 s buffer.
            const double cycleTime = i / 3.0 + 0.08;
            const double cycleGain = 0.3 * std::pow (0.86, i);
            for (int j = 0; j < 3; ++j)
            {
                const double t = cycleTime + offsets[j];
                const double g = cycleGain * weights[j];
                b.addReflection (t, g, 6.0, 3000.0, 250.0, 0.25 * (j - 1));
                // The three partials ring for only 80 ms and rise 7 % per hit within a cycle, so
                // 420 Hz becomes 449 and then 479 Hz.
                for (const double f : { 420.0, 690.0, 1130.0 })
                    b.addMode ((1.0 + 0.07 * j) * f, 0.08, 0.05 * g, t, 0.0);
            }
        }
        // The upper limit leaves only the 63 and 126 Hz bands, a low rumble under the hits.
        b.addDiffuse (
            0.05, [] (double tau, double) { return decay (tau, 4.0, 0.2); }, 0.0, allBandsLow, 130.0);
        return b.finish (darkRoomVoicing, 0.03);
    }

    juce::AudioBuffer<float> noAtmosphere (SpaceBuilder& b)
    {
        b.addDirect (1.0);
        const double modes[][2] = { { 95.0, 0.4 }, { 160.0, 0.35 }, { 340.0, 0.3 }, { 610.0, 0.25 } };
        for (const auto& mode : modes)
            b.addMode (mode[0], mode[1], 0.06, 0.0, 0.002);

        // A falling chirp over the first 30 ms, slightly quieter on the right.
        b.addChirp (0.03, 1500.0, 100.0, 0.25, 0.9);
        return b.finish (distantVoicing, 0.1);
    }

    // Buffer length per recipe. addReflection silently drops whatever starts beyond it, so a
    // recipe with later events needs a longer entry here. A choice handled in makeSpace but not
    // here would get 0.4 s.
    double lengthSeconds (int catalogueIndex)
    {
        switch (choiceForCatalogueIndex (catalogueIndex))
        {
            case choice::endlessCorridor:
                return 5.0;
            case choice::hollowMetalChamber:
                return 3.0;
            case choice::giantConcretePipe:
                return 3.5;
            case choice::undergroundReservoir:
                return 7.0;
            case choice::fracturedTunnel:
                return 3.0;
            case choice::glassCathedral:
                return 8.0;
            case choice::blackStar:
                return 9.0;
            case choice::eventHorizon:
                return 2.6;
            case choice::frozenSignal:
                return 6.0;
            case choice::lunarChamber:
                return 6.0;
            case choice::distantMachinery:
                return 5.0;
            default:
                return 0.4;
        }
    }
} // namespace

juce::AudioBuffer<float> makeSpace (int catalogueIndex, double sampleRate)
{
    // A null entry falls back to the id of the noAtmosphere row, so the seed is defined even for
    // an index without an entry.
    const auto* entry = catalogueEntry (catalogueIndex);
    SpaceBuilder b (sampleRate, lengthSeconds (catalogueIndex),
                    entry != nullptr
                        ? entry->id
                        : catalogue()[static_cast<std::size_t> (catalogueIndexForChoice (choice::noAtmosphere))].id);

    switch (choiceForCatalogueIndex (catalogueIndex))
    {
        case choice::endlessCorridor:
            return endlessCorridor (b);
        case choice::hollowMetalChamber:
            return hollowMetalChamber (b);
        case choice::giantConcretePipe:
            return giantConcretePipe (b);
        case choice::undergroundReservoir:
            return undergroundReservoir (b);
        case choice::fracturedTunnel:
            return fracturedTunnel (b);
        case choice::glassCathedral:
            return glassCathedral (b);
        case choice::blackStar:
            return blackStar (b);
        case choice::eventHorizon:
            return eventHorizon (b);
        case choice::frozenSignal:
            return frozenSignal (b);
        case choice::lunarChamber:
            return lunarChamber (b);
        case choice::distantMachinery:
            return distantMachinery (b);
        default:
            return noAtmosphere (b);
    }
}
} // namespace cindral::ir
