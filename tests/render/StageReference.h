/*
 * Recomputes the drive pedal's and the amplifier's output one sample at a time, so that block code
 * can be compared with it. Small templates and inline functions supply the filters, followers and
 * saturation curves, and the two stage classes string them together. Both classes are driven in
 * the same order: prepare() stores the rate, the first update() designs the filters and clears the
 * channels, then process() runs once per channel and sample. Later update() calls change nothing
 * until reset() arms the design again. State that evolves with the signal is kept per channel, so
 * left and right never mix.
 */
#pragma once

#include "dsp/AmpModel.h"
#include "dsp/Biquad.h"
#include "dsp/Calibration.h"
#include "dsp/DrivePedal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// The drive modes and amp models written out once more, plainly: one sample
// of one channel at a time, with the library's tanh, exp, pow, sin and sqrt,
// and nothing shared with the stages but the cookbook filter designs and the
// calibration tables (data the stages are levelled by). Kept in the tests as
// the reference their fast paths are measured against. Both take steady
// settings: the first update's values hold. The drive runs in float; the amp
// in double, so that its filters (low shelves and peaks whose poles sit close
// to z = 1 at 2x and 4x, behind up to 54 dB of preamp gain) add no rounding
// noise of their own: in float they would stray 60-80 dB below the signal
// from the exact response of their coefficients.
namespace cindral::test::reference
{
namespace design = dsp::design;
constexpr double pi = 3.14159265358979323846;

// Amplitude decibels to a linear factor: 20 dB gives 10, -6 dB about 0.501.
inline float db (float decibels) { return std::pow (10.0f, decibels / 20.0f); }

// Transposed direct form II, as written in textbooks, with Real state.
template <typename Real>
struct SectionOf
{
    dsp::BiquadCoefficients c;
    Real s1 = 0, s2 = 0;
    Real operator() (Real x)
    {
        // The output uses s1 from the previous sample, and s1 must be renewed before s2, because
        // it takes in the old s2. The feedback terms are subtracted and there is no a0, so the
        // coefficients have to arrive normalised to a0 = 1.
        const Real y = Real (c.b0) * x + s1;
        s1 = Real (c.b1) * x - Real (c.a1) * y + s2;
        s2 = Real (c.b2) * x - Real (c.a2) * y;
        return y;
    }
};
using Section = SectionOf<float>;

// The pole is a float, as designed.
template <typename Real>
struct DcBlockOf
{
    float pole = 0.0f;
    Real input = 0, output = 0;
    Real operator() (Real x)
    {
        // The right-hand side still reads the previous input and output, so input may only be
        // overwritten afterwards. For a constant input the difference is zero and the output
        // shrinks by the pole each sample.
        output = x - input + Real (pole) * output;
        input = x;
        return output;
    }
};
using DcBlock = DcBlockOf<float>;

// The coefficients are floats, as designed.
template <typename Real>
struct FollowerOf
{
    float attack = 1.0f, release = 1.0f;
    Real value = 0;
    // Turns time constants into per-sample steps: after the given time the follower has covered
    // about 63 % of a jump. At 48 kHz, 3 ms is 144 samples and the step is 1 - exp(-1/144), about
    // 0.0069.
    void times (double rate, double attackSeconds, double releaseSeconds)
    {
        attack = static_cast<float> (1.0 - std::exp (-1.0 / (rate * attackSeconds)));
        release = static_cast<float> (1.0 - std::exp (-1.0 / (rate * releaseSeconds)));
    }
    Real operator() (Real v)
    {
        const Real level = std::fabs (v);
        // The direction is judged against the value before this sample: rising levels use attack,
        // falling ones release. On a tie the difference is zero, so the choice does not matter.
        value += (level - value) * Real (level > value ? attack : release);
        return value;
    }
};
using Follower = FollowerOf<float>;

// Linear up to the knee, then a tanh shoulder that starts with slope 1 and approaches 1. With knee
// 0.8 an input of 1.0 gives 0.8 + 0.2 * tanh(1), about 0.952.
inline float softClip (float v, float knee)
{
    if (std::fabs (v) <= knee)
        return v;
    const float shoulder = knee + (1.0f - knee) * std::tanh ((std::fabs (v) - knee) / (1.0f - knee));
    return v < 0.0f ? -shoulder : shoulder;
}

// Both halves pass through zero with slope 1, but the positive side levels off at 1 and the
// negative side at -1/1.8, about -0.556. That imbalance leaves an offset, which the callers remove
// with the DC blocker.
inline float asymmetricExp (float v) { return v >= 0.0f ? 1.0f - std::exp (-v) : (std::exp (1.8f * v) - 1.0f) / 1.8f; }
inline double asymmetricExp (double v) { return v >= 0.0 ? 1.0 - std::exp (-v) : (std::exp (1.8 * v) - 1.0) / 1.8; }

// Slope 1 near zero and limits of -1 and 1; a larger p makes the corner sharper. An input of 1
// gives 0.707 for p = 2 and 0.841 for p = 4.
inline float rootSaturate (float v, float p)
{
    // Without this exit the power could overflow to infinity and the quotient fall to 0 instead of
    // 1: 1e7 to the 6th is 1e42, beyond a float. At this size the curve has already reached its
    // limit for the exponents used here.
    if (std::fabs (v) > 1.0e6f)
        return v < 0.0f ? -1.0f : 1.0f;
    return v / std::pow (1.0f + std::pow (std::fabs (v), p), 1.0f / p);
}
// In double no shortcut is needed: |v|^p stays finite far beyond any float.
inline double rootSaturate (double v, double p) { return v / std::pow (1.0 + std::pow (std::fabs (v), p), 1.0 / p); }

// Step size for smoothers of the form state += (x - state) * amount. The corner is held at 0.47 of
// the rate; 180 Hz at 48 kHz gives about 0.0233.
inline float onePole (double rate, double hz)
{
    return static_cast<float> (1.0 - std::exp (-2.0 * pi * std::min (hz, 0.47 * rate) / rate));
}

// The drive pedal's reference. process() wraps mode(), which yields the wet signal before
// levelling, and mode() relies on gain, filters and ring buffers that only update() sets up.
class Drive
{
public:
    // Only stores the rate. After an earlier update() a reset() is needed too, or the filters keep
    // the design of the old rate.
    void prepare (double sampleRate) { rate = sampleRate; }
    // Leaves the channel state as it is; the next update() rebuilds the channels from scratch.
    void reset() { designed = false; }

    void update (const dsp::DrivePedal::Parameters& settings, int)
    {
        // Callers pass the settings again for every chunk. Designing each time would also clear
        // the filter and envelope states in the middle of a signal.
        if (designed)
            return;
        p = settings;
        designed = true;
        const double t = std::clamp (double (p.tone), 0.0, 1.0);
        const float d = p.drive;
        // Slots a mode leaves unassigned are not run by that mode in mode(), so a filter added
        // there needs its design here, and the other way round.
        std::array<dsp::BiquadCoefficients, 5> f{};
        switch (p.mode)
        {
            case dsp::DrivePedal::clean:
                gain = db (18.0f * d);
                f[0] = design::onePoleHighPass (rate, 10.0);
                // The two shelves tilt in opposite directions around t = 0.5, where both are flat.
                // At t = 1 the lows drop by 6 dB and the highs rise by 6 dB.
                f[2] = design::lowShelf (rate, 300.0, 0.7071, (0.5 - t) * 12.0);
                f[3] = design::highShelf (rate, 2500.0, 0.7071, (t - 0.5) * 12.0);
                break;
            case dsp::DrivePedal::tube:
                gain = db (36.0f * d) * 1.5f;
                f[0] = design::onePoleHighPass (rate, 40.0);
                f[1] = design::onePoleLowPass (rate, 10000.0);
                f[2] = design::peaking (rate, 750.0, 0.7, 2.5);
                // The power makes the cutoff move in equal ratios: 2500 Hz at t = 0, 12000 Hz at t
                // = 1. The crunch and broken modes do the same over 1400 to 7500 Hz and 1500 to
                // 9000 Hz.
                f[3] = design::lowPass (rate, 2500.0 * std::pow (4.8, t), 0.6);
                break;
            case dsp::DrivePedal::crunch:
                gain = db (38.0f * d + 6.0f);
                f[0] = design::onePoleHighPass (rate, 720.0);
                f[1] = design::onePoleLowPass (rate, 5500.0);
                f[2] = design::peaking (rate, 1000.0, 0.8, 4.0);
                f[3] = design::lowPass (rate, 1400.0 * std::pow (75.0 / 14.0, t), 0.7);
                f[4] = design::onePoleLowPass (rate, 9000.0);
                break;
            case dsp::DrivePedal::fuzz:
                gain = db (42.0f * d + 18.0f);
                f[0] = design::onePoleHighPass (rate, 90.0);
                f[2] = design::lowPass (rate, 5500.0, 0.7);
                // Slots 3 and 4 run side by side in this mode, not in series: mode() feeds both
                // from slot 2 and blends them by tone.
                f[3] = design::lowPass (rate, 900.0, 0.6);
                f[4] = design::highPass (rate, 1100.0, 0.6);
                break;
            case dsp::DrivePedal::broken:
                gain = db (30.0f * d + 10.0f);
                f[0] = design::onePoleHighPass (rate, 60.0);
                f[2] = design::peaking (rate, 1700.0, 2.2, double (p.texture) * 5.0);
                f[3] = design::lowPass (rate, 1500.0 * std::pow (6.0, t), 0.7);
                break;
            default:
                gain = db (30.0f * d + 6.0f);
                f[0] = design::onePoleHighPass (rate, 30.0);
                f[2] = design::lowPass (rate, 7500.0, 0.6);
                break;
        }
        // The mode indexes the table directly, so it has to be a valid one even though the switch
        // above has a default branch.
        level = dsp::calibration::lookup (dsp::driveCalibration()[static_cast<size_t> (p.mode)], d);
        // The ring holds 20 ms and the tap sits 8.7 ms back: 960 and 417 samples at 48 kHz.
        // Keeping the distance below the length stops the tap from wrapping round onto the slot
        // about to be written.
        const int ringLength = std::max (8, static_cast<int> (std::ceil (rate * 0.02)));
        distance = std::min (static_cast<int> (rate * 0.0087), ringLength - 1);
        // Samples between two draws of the broken mode's random walk, 300 at 48 kHz, which makes
        // 160 draws a second at any ordinary rate.
        period = std::max (1, static_cast<int> (rate / 160.0));
        wander = static_cast<float> (1.0 - std::exp (-2.0 * pi * 18.0 / rate));
        for (auto& c : channels)
        {
            // The whole channel is replaced first, which clears all its state; coefficients, pole
            // and ring must be filled in afterwards or they would be wiped.
            c = Channel{};
            for (size_t k = 0; k < f.size(); ++k)
                c.f[k].c = f[k];
            // A fixed pole, so the corner moves with the rate: roughly 7.6 Hz at 48 kHz and four
            // times that at 192 kHz. The amp below derives its pole from a frequency instead.
            c.dc.pole = 0.999f;
            c.envelope.times (rate, p.mode == dsp::DrivePedal::broken ? 0.001 : 0.003,
                              p.mode == dsp::DrivePedal::broken ? 0.090 : 0.080);
            c.ring.assign (static_cast<size_t> (ringLength), 0.0f);
        }
        lowAmount = onePole (rate, 180.0);
        midAmount = onePole (rate, 2400.0);
        feedbackAmount = onePole (rate, 3200.0);
    }

    // The calibration level applies to the wet signal alone. A mix of 0 returns the dry input and
    // 1 the wet signal, and trim scales the result of either. The channel must be 0 or 1.
    float process (int channel, float x)
    {
        auto& s = channels[static_cast<size_t> (channel)];
        const float y = mode (s, x) * level;
        return ((y - x) * p.mix + x) * p.trim;
    }

    // Called once per sample after its channels. Nothing ramps here, so there is nothing to step,
    // but code that drives stages through a common interface expects the call.
    void advance() {}

private:
    struct Channel
    {
        std::array<Section, 5> f;
        DcBlock dc;
        Follower envelope;
        float low = 0.0f, mid = 0.0f, feedback = 0.0f;
        // Both channels start from the same seed and draw at the same pace, so their random walks
        // are identical.
        float logistic = 0.37f, wandering = 0.5f;
        int counter = 0, write = 0;
        std::vector<float> ring;
    };

    float mode (Channel& s, float x)
    {
        const float t = p.texture, b = p.bias;
        // Slot 0 runs for every mode, before the switch, so its state advances exactly once per
        // sample.
        const float u = s.f[0](x);
        switch (p.mode)
        {
            case dsp::DrivePedal::clean:
            {
                const float v = softClip (u * gain, 0.8f - b * 0.35f);
                // The squared term bends the wave to one side and shifts its mean, which the DC
                // blocker takes out. Dividing by gain afterwards brings quiet signals back to
                // their input level, so gain only sets how early clipping starts.
                return s.f[3](s.f[2](s.dc (v + t * 0.12f * v * v) / gain));
            }
            case dsp::DrivePedal::tube:
            {
                const float g = s.f[1](u) * gain;
                // Louder playing drags the bias down, by at most 1.2 at t = 1 because the envelope
                // is capped at 2. Subtracting the curve's value at the offset keeps silence at
                // zero.
                const float offset = (b * 0.5f + 0.1f) - t * 0.6f * std::min (s.envelope (g), 2.0f);
                return s.f[3](s.f[2](s.dc (asymmetricExp (g + offset) - asymmetricExp (offset))));
            }
            case dsp::DrivePedal::crunch:
            {
                // The unfiltered input joins after the gain, so lows that the 720 Hz high-pass
                // removed still reach the clipper, at a modest level.
                const float g = s.f[1](u * gain + x * 0.6f);
                const float power = t * 4.0f + 2.0f, k = 1.0f - b * 0.45f;
                // Dividing by k inside and multiplying outside keeps slope 1 at zero while moving
                // the negative limit to -k: with b = 1 that is -0.55 against +1.
                const float w = g >= 0.0f ? rootSaturate (g, power) : k * rootSaturate (g / k, power);
                return s.f[4](s.f[3](s.f[2](s.dc (w))));
            }
            case dsp::DrivePedal::fuzz:
            {
                const float offset = b * 0.8f;
                float v = u * gain + offset;
                if (v < 0.0f)
                    v *= 1.0f - b * 0.6f;
                const float shaped = std::tanh (v) - std::tanh (offset);
                // As t grows, half of the symmetric part gives way to a rectified copy, in which
                // both half-waves point upwards. The mean this adds is removed by the DC blocker
                // on the way to slot 2.
                const float w = rootSaturate (2.5f * shaped, 4.0f) * (1.0f - t * 0.5f) +
                                std::fabs (std::tanh (1.5f * shaped)) * t * 0.9f;
                const float z = s.f[2](s.dc (w));
                // Both filters run whatever the tone, so neither falls behind when its weight is
                // zero.
                return (1.0f - p.tone) * s.f[3](z) + s.f[4](z) * p.tone * 1.2f;
            }
            case dsp::DrivePedal::broken:
            {
                // The counter starts at 0, so the first sample already draws a value; after that a
                // draw comes every `period` samples.
                if (--s.counter <= 0)
                {
                    s.counter = period;
                    // One step of the logistic map, chaotic but repeatable: 0.37 becomes 3.91 *
                    // 0.37 * 0.63, about 0.911. The lower clamp matters because the map would stay
                    // at 0 for good.
                    s.logistic = std::clamp (3.91f * s.logistic * (1.0f - s.logistic), 0.001f, 0.999f);
                }
                // Smooths the stepped draws at about 18 Hz, so that gain, dead zone and ceiling
                // drift instead of jumping.
                s.wandering += (s.logistic - s.wandering) * wander;
                const float q = s.wandering;
                const float g = (1.0f - t * 0.3f * q) * u * gain;
                const float e = std::min (s.envelope (g), 1.5f);
                const float dead = (q * 0.2f + 0.04f) * t, k = 1.0f - t * 0.35f * q;
                const auto shaper = [dead, k] (float v)
                {
                    // Values within the dead zone become 0 and the rest move towards 0 by its
                    // width: with dead = 0.1, 0.3 becomes 0.2 and -0.05 becomes 0.
                    v = v > 0.0f ? std::max (v - dead, 0.0f) : std::min (v + dead, 0.0f);
                    return v >= 0.0f ? std::tanh (v / k) * k : std::tanh (v / 0.55f) * 0.55f;
                };
                // The envelope pushes the working point upwards while a signal plays. Only the
                // resting bias is subtracted, so silence, with the envelope at rest, still comes
                // out as zero.
                const float w = shaper (t * 0.5f * e + b * 0.5f + g) - shaper (b * 0.5f);
                return s.f[3](s.f[2](s.dc (w)));
            }
            default:
            {
                // Splits by subtraction, so low, mid and top add up to u exactly apart from
                // rounding. Each band then gets its own curve: rectified tanh, tanh with the root
                // of the gain, and a folding sine.
                s.low += (u - s.low) * lowAmount;
                const float high = u - s.low;
                s.mid += (high - s.mid) * midAmount;
                const float top = high - s.mid;
                const float phase = b * 1.2f;
                const float y = std::tanh (std::fabs (2.0f * gain * top)) * 0.7f * (p.tone * 0.8f + 0.2f) +
                                std::tanh (std::sqrt (gain) * 1.5f * s.low) * 0.6f +
                                (std::sin (s.mid * gain * (t * 3.0f + 1.0f) + phase) - std::sin (phase)) * 0.8f;
                const auto length = static_cast<int> (s.ring.size());
                // Adding the length before the remainder keeps the index from going negative:
                // write 100, distance 417 and length 960 read slot 643. The tap is read before the
                // slot at write is overwritten.
                const float delayed = s.ring[static_cast<size_t> ((s.write - distance + length) % length)];
                s.feedback += (delayed - s.feedback) * feedbackAmount;
                // The tanh and a factor of 0.75 at t = 1 bound what is fed back, so the echoes
                // cannot build up without limit.
                s.ring[static_cast<size_t> (s.write)] = std::tanh (s.feedback) * (t * 0.4f + 0.35f) + y;
                s.write = (s.write + 1) % length;
                return s.f[2](s.dc (y * 0.7f + delayed * 0.5f));
            }
        }
    }

    double rate = 48000.0;
    // False until the first update(); process() needs it true, since the rings are empty before
    // that.
    bool designed = false;
    dsp::DrivePedal::Parameters p;
    float gain = 1.0f, level = 1.0f, wander = 0.0f;
    float lowAmount = 0.0f, midAmount = 0.0f, feedbackAmount = 0.0f;
    int distance = 1, period = 1;
    std::array<Channel, 2> channels;
};

// In double: the settings and coefficients arrive as floats, everything after
// them is computed in double.
class Amp
{
public:
    void prepare (double sampleRate) { rate = sampleRate; }
    void reset() { designed = false; }

    void update (const dsp::AmpModel::Parameters& settings, int)
    {
        if (designed)
            return;
        p = settings;
        designed = true;
        const double g = p.gain;
        const auto dbWide = [] (double decibels) { return std::pow (10.0, decibels / 20.0); };
        // Slots 0 to 5 shape the preamp, 6 to 8 are the tone controls, 9 to 12 add the model's
        // voicing and 13 is presence. Slots 6, 7, 8 and 13 are designed for all models after the
        // switch.
        std::array<dsp::BiquadCoefficients, 14> f{};
        struct Stack
        {
            double bass, mid, q, treble;
        };
        // Rows are picked by model number, so their order must follow the model constants.
        const Stack stacks[] = { { 110.0, 750.0, 0.7, 3200.0 },
                                 { 90.0, 500.0, 0.6, 2800.0 },
                                 { 120.0, 650.0, 0.8, 3600.0 },
                                 { 80.0, 400.0, 0.7, 2200.0 },
                                 { 100.0, 700.0, 0.6, 2800.0 } };
        switch (p.model)
        {
            case dsp::AmpModel::glass:
                gain = dbWide (24.0 * g) * 1.2;
                f[0] = design::onePoleHighPass (rate, 60.0);
                // The brightening shelf fades as gain rises: 4 dB at g = 0, none at g = 1.
                f[1] = design::highShelf (rate, 2500.0, 0.7071, (1.0 - g) * 4.0);
                f[9] = design::peaking (rate, 2200.0, 1.0, 2.5);
                break;
            case dsp::AmpModel::velvet:
                gain = dbWide (30.0 * g + 6.0);
                f[0] = design::onePoleHighPass (rate, 80.0);
                f[1] = design::onePoleLowPass (rate, 7000.0);
                f[2] = design::onePoleLowPass (rate, 5000.0);
                f[9] = design::peaking (rate, 450.0, 0.8, 2.0);
                break;
            case dsp::AmpModel::iron:
                gain = dbWide (42.0 * g + 12.0);
                f[0] = design::onePoleHighPass (rate, 100.0);
                f[1] = design::peaking (rate, 1400.0, 0.7, 6.0);
                f[2] = design::highPass (rate, 150.0, 0.7);
                f[3] = design::onePoleLowPass (rate, 6500.0);
                f[9] = design::peaking (rate, 2800.0, 1.2, 3.0);
                f[10] = design::peaking (rate, 90.0, 1.0, 2.5);
                break;
            case dsp::AmpModel::voidModel:
                gain = dbWide (34.0 * g + 8.0);
                f[0] = design::onePoleHighPass (rate, 50.0);
                f[1] = design::lowPass (rate, 2400.0, 0.7);
                f[9] = design::peaking (rate, 210.0, 2.5, 5.0);
                f[10] = design::peaking (rate, 1350.0, 3.0, 4.0);
                f[12] = design::lowPass (rate, 4500.0, 0.6);
                break;
            default:
                gain = dbWide (24.0 * g + 12.0);
                secondGain = dbWide (14.0 * g + 6.0);
                f[0] = design::highPass (rate, 120.0, 0.6);
                f[1] = design::highShelf (rate, 1600.0, 0.7071, 3.5);
                f[2] = design::onePoleHighPass (rate, 160.0);
                f[3] = design::onePoleLowPass (rate, 9000.0);
                f[4] = design::onePoleHighPass (rate, 230.0);
                f[5] = design::onePoleLowPass (rate, 7000.0);
                f[9] = design::peaking (rate, 330.0, 0.9, -3.0);
                f[10] = design::peaking (rate, 1900.0, 1.1, 2.5);
                f[11] = design::peaking (rate, 110.0, 0.7, 7.0);
                f[12] = design::lowPass (rate, 7500.0, 0.7071);
                break;
        }
        const auto& stack = stacks[p.model];
        f[6] = design::lowShelf (rate, stack.bass, 0.7071, p.bass);
        f[7] = design::peaking (rate, stack.mid, stack.q, p.mid);
        f[8] = design::highShelf (rate, stack.treble, 0.7071, p.treble);
        f[13] = design::highShelf (rate, 3800.0, 0.7071, double (p.presence) * 9.0);
        // Master 0 gives -12 dB, 0.5 unity and 1 +12 dB into the power stage. Each model divides
        // by drive again after it, so this sets only the amount of saturation; loudness follows
        // master through the separate 30 dB term in level.
        drive = dbWide (24.0 * double (p.master) - 12.0);
        level = double (dsp::calibration::lookup (dsp::ampCalibration()[static_cast<size_t> (p.model)], p.gain)) *
                dbWide (30.0 * (double (p.master) - 0.5));
        for (auto& c : channels)
        {
            c = Channel{};
            for (size_t k = 0; k < f.size(); ++k)
                c.f[k].c = f[k];
            c.dc.pole = static_cast<float> (std::exp (-2.0 * pi * 8.0 / rate));
            // Attack and release in seconds, by model number. Only velvet and voidModel read the
            // first follower, and only velvet the second.
            const double first[] = { 0.010, 0.012, 0.010, 0.005, 0.010 };
            const double firstRelease[] = { 0.100, 0.150, 0.100, 0.200, 0.100 };
            c.first.times (rate, first[p.model], firstRelease[p.model]);
            c.second.times (rate, 0.030, 0.300);
        }
        lowAmount = onePole (rate, 300.0);
    }

    float process (int channel, float x)
    {
        return static_cast<float> (model (channels[static_cast<size_t> (channel)], x) * level);
    }
    void advance() {}

private:
    struct Channel
    {
        std::array<SectionOf<double>, 14> f;
        DcBlockOf<double> dc;
        FollowerOf<double> first, second;
        double low = 0.0, i1 = 0.0, i2 = 0.0;
        float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f; // the sweeping filter's coefficients, set as floats
        int counter = 0;
    };

    double model (Channel& s, double x)
    {
        auto& f = s.f;
        // Low shelf, mid peak, then high shelf, each advanced once per call, so a model may call
        // this only once per sample.
        const auto tone = [&f] (double v) { return f[8](f[7](f[6](v))); };
        switch (p.model)
        {
            case dsp::AmpModel::glass:
            {
                // Dividing by 0.9 outside the tanh cancels the 0.9 inside: the slope at zero is
                // just gain, and the limit about 1.11.
                double b = std::tanh (0.9 * gain * f[1](f[0](x))) / 0.9;
                b = b + 0.04 * b * b;
                // Saturating at drive and dividing by it lowers the ceiling to 1 / drive, while
                // quiet signals pass at their own level.
                return rootSaturate (f[13](f[9](tone (s.dc (b)))) * drive, 2.5) / drive;
            }
            case dsp::AmpModel::velvet:
            {
                const double a = f[1](f[0](x)) * gain;
                const double e = s.first (a);
                // The envelope turns the signal down before the curve: at e = 1 it is divided by
                // 1.8. The 0.15 bias is taken out again so that silence stays zero.
                double b = asymmetricExp (a / (e * 0.8 + 1.0) + 0.15) - asymmetricExp (0.15);
                b = std::tanh (1.5 * f[2](b)) / 1.5;
                const double z = f[13](f[9](tone (s.dc (b)))) * drive;
                // The second follower listens to the driven signal and, with 30 ms attack and 300
                // ms release, makes the power stage give way slowly under sustained level.
                return std::tanh (z / (s.second (z) * 0.5 + 1.0)) / drive;
            }
            case dsp::AmpModel::iron:
            {
                const double a = f[1](f[0](x)) * gain;
                const double b = a >= 0.0 ? rootSaturate (a, 3.0) : 0.8 * rootSaturate (a / 0.8, 3.0);
                // Slope 2 for small signals and a hard limit of 0.5, so this stage clips early but
                // hands on a moderate level.
                const double d = 0.5 * rootSaturate (4.0 * f[3](f[2](b)), 4.0);
                return f[10](std::tanh (f[13](f[9](tone (s.dc (d)))) * drive) / drive);
            }
            case dsp::AmpModel::voidModel:
            {
                const double v0 = f[1](f[0](x));
                const double e = s.first (v0 * gain);
                // Coefficients are renewed on the first sample and every 8th after it. The
                // envelope above still runs on each sample, so its timing does not depend on this
                // interval.
                if (--s.counter <= 0)
                {
                    s.counter = 8;
                    const double sweep = std::clamp (1.5 * e, 0.0, 1.0);
                    // Sweeps from 350 Hz to 2625 Hz, reaching the top once the envelope is 2/3.
                    // The cap at 0.47 of the rate keeps the tangent below its pole at half the
                    // rate.
                    const double fc = std::clamp (350.0 * std::pow (7.5, sweep), 1.0, 0.47 * rate);
                    const double t = std::tan (pi * fc / rate);
                    // The 1/3 is the damping, the inverse of a Q of 3.
                    const double a1 = 1.0 / (1.0 + t * (t + 1.0 / 3.0));
                    s.a1 = static_cast<float> (a1);
                    s.a2 = static_cast<float> (t * a1);
                    s.a3 = static_cast<float> (t * t * a1);
                }
                // A state-variable filter with two integrators. Both outputs must be computed from
                // the old i1 and i2 before either is renewed.
                const double v3 = v0 - s.i2;
                const double a1 = s.a1, a2 = s.a2, a3 = s.a3;
                const double band = a1 * s.i1 + a2 * v3;
                const double lowPassed = s.i2 + a2 * s.i1 + a3 * v3;
                s.i1 = 2.0 * band - s.i1;
                s.i2 = 2.0 * lowPassed - s.i2;
                const double y = 0.8 * band + lowPassed;
                s.low += (y - s.low) * double (lowAmount);
                // Lows fold instead of clipping: the sine peaks at an argument of 1.57 and falls
                // back to 0.14 at 3, where the clamp stops it from turning over again.
                const double u =
                    std::tanh ((y - s.low) * gain) * 0.7 + std::sin (std::clamp (0.6 * gain * s.low, -3.0, 3.0));
                // This model runs its two voicing peaks ahead of the tone controls; swapping them
                // would change the rounding, though not the linear response.
                return std::tanh (f[13](f[12](tone (f[10](f[9](s.dc (u)))))) * drive) / drive;
            }
            default:
            {
                const double a = f[1](f[0](x)) * gain;
                const double b = asymmetricExp (a + 0.2) - asymmetricExp (0.2);
                // The second gain stage. Only this branch uses secondGain, and only its case in
                // update() sets it.
                const double d = rootSaturate (f[3](f[2](b)) * secondGain, 2.5);
                const double g = 0.6 * rootSaturate (2.0 * f[5](f[4](d)), 3.0);
                const double z = f[13](f[10](f[9](tone (s.dc (g))))) * drive;
                // The same scaling trick as above with 0.92: equal slope at zero, but a slightly
                // lower negative ceiling. Slots 11 and 12 come after this stage, so they also
                // filter the harmonics it makes.
                const double w = z >= 0.0 ? std::tanh (z) : 0.92 * std::tanh (z / 0.92);
                return f[12](f[11](w / drive));
            }
        }
    }

    double rate = 48000.0;
    bool designed = false;
    dsp::AmpModel::Parameters p;
    double gain = 1.0, secondGain = 1.0, drive = 1.0, level = 1.0;
    float lowAmount = 0.0f; // a one-pole coefficient, set as a float
    std::array<Channel, 2> channels;
};
} // namespace cindral::test::reference
