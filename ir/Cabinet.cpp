/*
 * Synthesises the mono impulse response of a guitar cabinet from a row of voicing numbers.
 * makeCabinet picks the row and a seeded ripple, has cabinetMagnitude evaluated as the target
 * curve of a minimum-phase FIR, then convolves that FIR with the speaker delays. Open-backed
 * voicings get a filtered rear copy added last. Nothing is kept between calls except the constant
 * table, so a row and a rate fully determine the samples.
 */
#include "ir/Cabinet.h"

#include "dsp/Biquad.h"
#include "dsp/DspMath.h"
#include "ir/Catalogue.h"
#include "ir/SignalTools.h"
#include "ir/Xorshift64Star.h"

#include <cmath>

namespace cindral::ir
{
namespace
{
    using dsp::pi;
    // Marks a stage as absent: the high-pass, the fourth bell and the rear path are each skipped
    // unless their value is above zero.
    constexpr double none = 0.0;

    using Taps = std::vector<CabinetSpec::Tap>;

    const Taps single{ { 0.0, 1.0 } };

    // The cabinets in choice order: 1x12 Open Back to Bright Cabinet, then Modern 4x12 Tight to Extended Range.
    const std::array<CabinetSpec, 12>& cabinetTable()
    {
        // Rows are positional, in the field order of CabinetSpec, and cabinetSpec finds them by
        // arithmetic on the choice, so reordering either one silently changes the voicings.
        static const std::array<CabinetSpec, 12> table{ {
            { 95,  1.1,  110, 220,  1.0, 1.0, 600,    1.0, -2.0,  2400, 1.5,
              4.0, none, 0,   5200, 3,   2.0, single, 1.4, -0.35, 1500 },
            { 85,   1.0, 0,   180,  1.0, 2.0,  800, 1.0, -1.5,
              1900, 1.2, 3.0, 3200, 2.0, 4800, 4,   2.5, Taps{ { 0, 1.0 }, { 0.09, 1.0 } },
              none, 0,   0 },
            { 75,   1.4, 0,    120,  0.9, 3.0,
              500,  0.9, -4.0, 2800, 1.3, 5.0,
              none, 0,   5600, 5,    3.0, Taps{ { 0, 1.0 }, { 0.06, 0.95 }, { 0.11, 0.9 }, { 0.17, 0.85 } },
              none, 0,   0 },
            { 130, 0.9,  120, 450,  1.3, 3.0, 900,    1.0, 0.0,   2000, 1.2,
              3.0, none, 0,   4200, 3,   2.0, single, 0.7, -0.25, 2000 },
            { 80,   1.2, 0,   250,  1.0, 3.0,  700, 1.0, 0.0,
              1600, 1.0, 1.0, none, 0,   3300, 4,   1.5, Taps{ { 0, 1.0 }, { 0.08, 1.0 } },
              none, 0,   0 },
            { 100, 0.9, 0, 200, 1.0, 0.0, 700, 1.0, -2.0, 3600, 1.0, 6.0, 5200, 2.0, 7200, 3, 2.5, single, none, 0, 0 },
            { 90,   1.0, 0,    140,  1.2, 1.5,
              420,  0.8, -4.5, 2200, 1.2, 4.0,
              3800, 2.5, 5800, 6,    2.0, Taps{ { 0, 1.0 }, { 0.04, 0.97 }, { 0.08, 0.95 }, { 0.12, 0.93 } },
              none, 0,   0 },
            { 72,   1.2, 0,    110,  1.0, 2.5,
              450,  0.8, -3.0, 1700, 1.0, 3.0,
              2600, 1.0, 4000, 5,    2.5, Taps{ { 0, 1.0 }, { 0.03, 0.96 }, { 0.06, 0.93 }, { 0.09, 0.9 } },
              none, 0,   0 },
            { 85,   1.2, 0,    120,  1.0, 2.0,
              450,  0.9, -4.5, 2600, 1.4, 6.0,
              4500, 3.0, 6500, 5,    3.5, Taps{ { 0, 1.0 }, { 0.03, 0.95 }, { 0.06, 0.92 }, { 0.1, 0.88 } },
              none, 0,   0 },
            { 80,   1.4, 0,    170,  1.0, 2.0,
              700,  1.0, 0.0,  1500, 1.0, 4.0,
              2800, 2.5, 5600, 4,    3.0, Taps{ { 0, 1.0 }, { 0.04, 0.95 }, { 0.07, 0.92 }, { 0.11, 0.88 } },
              none, 0,   0 },
            { 100,  1.1, 0,   200,  1.2, 1.0,  500, 1.0, -2.5,
              2000, 1.3, 3.5, none, 0,   5200, 5,   2.0, Taps{ { 0, 1.0 }, { 0.05, 0.98 } },
              none, 0,   0 },
            { 60,   0.9, 0,    95,   0.9, 1.5,
              300,  0.7, -3.5, 2400, 1.2, 3.5,
              4200, 1.5, 6000, 6,    2.0, Taps{ { 0, 1.0 }, { 0.05, 0.96 }, { 0.09, 0.94 }, { 0.14, 0.9 } },
              none, 0,   0 },
        } };
        return table;
    }

    // A Gaussian over octaves, so it is symmetric in pitch; a larger width makes it narrower. With
    // width 1, a 6 dB bell still gives about 1.5 dB one octave from its centre.
    double bell (double fc, double centreHz, double width, double gainDb)
    {
        const double o = std::log2 (fc / centreHz);
        return std::pow (10.0, (gainDb / 20.0) * std::exp (-o * o / (2.0 * 0.36 / (width * width))));
    }

    int seedFor (int catalogueIndex)
    {
        if (const auto* entry = catalogueEntry (catalogueIndex))
            return entry->id;
        // The same fallback row as in cabinetSpec, so voicing and seed stay paired.
        return catalogue()[static_cast<size_t> (catalogueIndexForChoice (choice::brightCabinet))].id;
    }
} // namespace

const CabinetSpec& cabinetSpec (int catalogueIndex)
{
    const auto& table = cabinetTable();
    constexpr int firstCabinets = choice::brightCabinet - choice::openBack1x12 + 1;
    // Choices skip the user entry, so row 18 becomes choice 19 and lands on table entry 6 + 19 -
    // 19 = 6.
    const int c = choiceForCatalogueIndex (catalogueIndex);
    if (c >= choice::openBack1x12 && c <= choice::brightCabinet)
        return table[static_cast<size_t> (c - choice::openBack1x12)];
    if (c >= choice::modern4x12Tight && c <= choice::extendedRange)
        return table[static_cast<size_t> (firstCabinets + c - choice::modern4x12Tight)];
    // Space rows arrive here, as do rows outside the catalogue, whose choice is -1.
    return table[static_cast<size_t> (choice::brightCabinet - choice::openBack1x12)];
}

RippleSpec makeRipple (int id, double depthDb)
{
    Xorshift64Star rng (id);
    RippleSpec ripple{};
    for (auto& component : ripple.components)
    {
        // The order of the three draws is part of the sound: swapping them or adding one changes
        // the ripple of every cabinet.
        component.cyclesPerOctave = 1.5 + 6.0 * rng.next();
        component.phase = 2.0 * pi * rng.next();
        component.amplitude = 0.4 + 0.6 * rng.next();
    }
    ripple.depthDb = depthDb;
    ripple.startHz = 900.0;
    return ripple;
}

double cabinetMagnitude (const CabinetSpec& s, const RippleSpec& ripple, double f)
{
    // Zero would break the logarithms below; the small positive result stands for -120 dB.
    if (f <= 0.0)
        return 1.0e-6;

    // Second-order high-pass with resonance: at b = 1 the first term under the root vanishes and
    // the gain equals Q, while far above it tends to 1.
    const double b = f / s.lowResonanceHz;
    double h = b * b / std::sqrt ((1.0 - b * b) * (1.0 - b * b) + (b / s.lowResonanceQ) * (b / s.lowResonanceQ));

    if (s.highPassHz > 0.0)
    {
        const double x = f / s.highPassHz;
        h *= x / std::sqrt (x * x + 1.0);
    }

    // Keeps the octave distances finite when f is close to zero.
    const double fc = std::max (f, 1.0);
    h *= bell (fc, s.bell1Hz, s.bell1Width, s.bell1Db);
    h *= bell (fc, s.bell2Hz, s.bell2Width, s.bell2Db);
    h *= bell (fc, s.bell3Hz, s.bell3Width, s.bell3Db);
    if (s.bell4Hz > 0.0)
    {
        // Fixed width: 0.32 is 2 * 0.4 squared, a deviation of 0.4 octave, where bell has 0.6 /
        // width.
        const double o = std::log2 (fc / s.bell4Hz);
        h *= std::pow (10.0, (s.bell4Db / 20.0) * std::exp (-o * o / 0.32));
    }

    // Butterworth slope: 3 dB down at lowPassHz, then about 6 dB per octave for each order.
    h /= std::sqrt (1.0 + std::pow (f / s.lowPassHz, 2.0 * s.lowPassOrder));

    if (f > ripple.startHz)
    {
        const double o = std::log2 (f / ripple.startHz);
        double sum = 0.0, weight = 0.0;
        for (const auto& c : ripple.components)
        {
            sum += c.amplitude * std::sin (2.0 * pi * c.cyclesPerOctave * o + c.phase);
            weight += c.amplitude;
        }
        // Dividing by the summed amplitudes bounds the ripple to depthDb either way. It fades in
        // over the first octave, so there is no step at startHz; near 1273 Hz it has half its
        // depth.
        h *= std::pow (10.0, (sum / weight) * std::min (o, 1.0) * ripple.depthDb / 20.0);
    }

    return h;
}

std::vector<float> speakerTaps (const CabinetSpec& spec, double sampleRate)
{
    std::vector<float> taps (static_cast<size_t> (std::ceil (0.002 * sampleRate)) + 4, 0.0f);
    for (const auto& tap : spec.speakers)
    {
        const double p = tap.delayMs * 0.001 * sampleRate;
        const auto i = static_cast<size_t> (std::floor (p));
        const double phi = p - std::floor (p);
        // A tap past the end is dropped whole; the table's longest delay, 0.17 ms, is well inside
        // the 2 ms.
        if (i + 1 >= taps.size())
            continue;
        // Splits a fractional delay linearly over two samples: 0.09 ms at 48 kHz is 4.32 samples,
        // giving 0.68 of the gain to sample 4 and 0.32 to sample 5.
        taps[i] += static_cast<float> ((1.0 - phi) * tap.gain);
        taps[i + 1] += static_cast<float> (phi * tap.gain);
    }
    return taps;
}

// At 48 kHz, 45 ms is 2160 samples, which gives 4096.
int cabinetFirLength (double sampleRate) noexcept { return nextPowerOfTwo (static_cast<int> (0.045 * sampleRate)); }

juce::AudioBuffer<float> makeCabinet (int catalogueIndex, double sampleRate)
{
    const auto& spec = cabinetSpec (catalogueIndex);
    const auto ripple = makeRipple (seedFor (catalogueIndex), spec.rippleDb);

    const auto fir = minimumPhaseFir ([&] (double f) { return cabinetMagnitude (spec, ripple, f); }, sampleRate,
                                      cabinetFirLength (sampleRate));
    auto ir = convolve (fir, speakerTaps (spec, sampleRate));

    if (spec.rearDelayMs > 0.0)
    {
        // The open back: a delayed, darker, inverted copy of the speaker's sound.
        const auto delay = static_cast<size_t> (spec.rearDelayMs * 0.001 * sampleRate);
        dsp::Biquad lowPass;
        lowPass.c = dsp::design::lowPass (sampleRate, spec.rearLowPassHz, 0.7);

        // Taken before the resize, which makes room for the delayed tail. The filter is fed from
        // fir rather than ir, so the rear copy never feeds itself and carries no speaker taps;
        // zeros after the end of fir let the filter ring out.
        const size_t baseLength = ir.size();
        ir.resize (delay + baseLength, 0.0f);
        const auto rearGain = static_cast<float> (spec.rearGain);
        for (size_t i = 0; i < baseLength; ++i)
            ir[delay + i] += rearGain * lowPass.process (i < fir.size() ? fir[i] : 0.0f);
    }

    juce::AudioBuffer<float> out (1, static_cast<int> (ir.size()));
    std::copy (ir.begin(), ir.end(), out.getWritePointer (0));
    return out;
}
} // namespace cindral::ir
