/*
 * Runs one or two channels through one of five chains of filters and saturators. prepare() comes
 * first, as it sets the sample rate and the time constants; update() then designs the filters for
 * the parameters and aims per-sample ramps of drive and output gain at their new targets. Audio
 * takes one of two paths: process() computes single samples through core(), with advance() after
 * each frame, while processBlock() does the same arithmetic in passes over a whole block. Both
 * paths keep their memory in the same channel states, so they can alternate from one block to the
 * next.
 */
#include "dsp/AmpModel.h"

#include "dsp/Calibration.h"
#include "dsp/DspMath.h"
#include "dsp/FastMath.h"
#include "dsp/Shapers.h"
#include "dsp/StageLanes.h"

#include <algorithm>
#include <cmath>

namespace cindral::dsp
{
using lanes::slotOf;

namespace
{
    // Far above the smallest normal float (about 1.2e-38), so a decaying value becomes zero before
    // it turns denormal and slows the arithmetic down.
    constexpr float flushThreshold = 1.0e-25f;

    void flush (float& v) noexcept
    {
        if (std::fabs (v) < flushThreshold)
            v = 0.0f;
    }

    // Tone-stack corner frequencies of one model.
    struct ToneStack
    {
        // Fixed per model; the gains at these corners come from the bass, mid and treble
        // parameters in designFilters().
        double bassHz, midHz, midQ, trebleHz;
    };

    // Indexed by model number, so the rows have to stay in the order of those numbers.
    constexpr ToneStack toneStacks[AmpModel::numModels] = {
        { 110.0, 750.0, 0.7, 3200.0 }, { 90.0, 500.0, 0.6, 2800.0 },  { 120.0, 650.0, 0.8, 3600.0 },
        { 80.0, 400.0, 0.7, 2200.0 },  { 100.0, 700.0, 0.6, 2800.0 },
    };

} // namespace

// Forgets the signal but keeps what prepare() and design() set: coefficients, envelope times and
// lowAmount.
void AmpModel::ChannelState::clear() noexcept
{
    for (auto& filter : filters)
        filter.reset();
    first.reset();
    second.reset();
    dc.reset();
    lowValue = 0.0f;
    integrator1 = integrator2 = 0.0f;
    // The next decrement gives -1, so the first "Void" sample computes sweep coefficients instead
    // of using old ones.
    updateCounter = 0;
}

AmpModel::AmpModel (bool isCalibrating)
    : calibrating (isCalibrating)
{
}

void AmpModel::prepare (double rate)
{
    sampleRate = rate;
    // ampCalibration() builds its table by running a calibrating instance. If that instance asked
    // for the table too, it would re-enter the static initialiser it is called from.
    if (!calibrating)
        table = &ampCalibration();

    // A one-pole high pass at 8 Hz: the zero at 1 removes DC completely, and the pole sits just
    // inside the unit circle, at about 0.99895 for 48 kHz.
    const auto dcPole = static_cast<float> (std::exp (-2.0 * pi * 8.0 / sampleRate));
    const auto dcBlock = DeltaBiquad::fromDirect ({ 1.0f, -1.0f, 0.0f, -dcPole, 0.0f });
    // The step of a one-pole low pass at 300 Hz, about 0.0385 at 48 kHz. It splits the "Void"
    // signal into the low part that goes to the sine and the rest that goes to the tanh.
    const auto voidLowAmount =
        static_cast<float> (1.0 - std::exp (-2.0 * pi * std::min (300.0, 0.47 * sampleRate) / sampleRate));
    for (size_t m = 0; m < states.size(); ++m)
        for (auto& state : states[m])
        {
            state.dc.c = dcBlock;
            state.lowAmount = voidLowAmount;
            if (m == velvet)
            {
                state.first.setTimes (sampleRate, 0.012, 0.150);
                state.second.setTimes (sampleRate, 0.030, 0.300);
            }
            else if (m == voidModel)
            {
                state.first.setTimes (sampleRate, 0.005, 0.200);
                state.second.setTimes (sampleRate, 0.030, 0.300);
            }
            else
            {
                state.first.setTimes (sampleRate, 0.010, 0.100);
                state.second.setTimes (sampleRate, 0.030, 0.300);
            }
        }
    // design() compares only parameters, not the sample rate, so designs made for an earlier rate
    // have to be marked stale here.
    designValid.fill (false);
    reset();
}

void AmpModel::reset() noexcept
{
    for (auto& modelStates : states)
        for (auto& state : modelStates)
            state.clear();
    variants.reset();
}

// Meant to run once ahead of each block, with that block's length: the ramps set at the end reach
// their targets after numSamples calls of advance(), and further calls would carry them past.
void AmpModel::update (const Parameters& parameters, int numSamples) noexcept
{
    // Stored before begin() is called, because the design callback handed to it reads params.
    params = parameters;
    const bool first = variants.begin (
        std::clamp (parameters.model, 0, numModels - 1), sampleRate,
        [this] (int model)
        {
            for (auto& state : states[static_cast<size_t> (model)])
                state.clear();
        },
        [this] (int model) { design (model); });
    const int current = variants.current;
    // There is no earlier value to ramp from, so gain and drive start at their targets instead of
    // sliding in.
    if (first)
    {
        const auto& record = records[static_cast<size_t> (current)];
        outputGain = record.levelCompensation * record.outputLevel;
        drive = record.powerDrive;
    }

    const auto& record = records[static_cast<size_t> (current)];
    // An empty block would otherwise divide by zero.
    const auto length = static_cast<float> (std::max (numSamples, 1));
    // The ramp starts from the value actually reached, so rounding left over from the last block
    // is taken up here. Going from 0.5 to 0.6 over 100 samples gives a step of 0.001; a value
    // already on its target gives exactly 0, which processBlock() uses as a shortcut.
    outputGainStep = (record.levelCompensation * record.outputLevel - outputGain) / length;
    driveStep = (record.powerDrive - drive) / length;
}

// Brings one model's filters up to date. The costly design runs only when a parameter differs from
// the set this model was last designed for; copying the coefficients to the channels happens on
// each call.
void AmpModel::design (int model) noexcept
{
    const auto m = static_cast<size_t> (model);
    const auto& last = designedFor[m];
    // The model number is not compared, since each model has its own entry. A NaN parameter equals
    // nothing, itself included, and so leads to a new design on each call.
    const bool same = designValid[m] && last.gain == params.gain && last.bass == params.bass &&
                      last.mid == params.mid && last.treble == params.treble && last.presence == params.presence &&
                      last.master == params.master;
    if (!same)
    {
        designFilters (model);
        designedFor[m] = params;
        designValid[m] = true;
    }
    const auto& d = records[m].sections;
    for (auto& state : states[m])
        for (size_t i = 0; i < d.size(); ++i)
        {
            state.filters[i].c = d[i];
            // Done once per update rather than per sample, so filter memory that fades out in
            // silence is cleaned between blocks at little cost.
            state.filters[i].flushDenormals();
        }
    for (auto& state : states[m])
        state.dc.flushDenormals();
}

// Fills one model's record from params: gains, filter designs and output levels. The slots a case
// leaves out are ones that the model's branch of core() does not read either; filterResponseDb()
// still sums over them, so they have to hold a neutral design.
void AmpModel::designFilters (int model) noexcept
{
    const double rate = sampleRate;
    const float g = params.gain;
    auto& record = records[static_cast<size_t> (model)];
    auto& d = record.designs;
    const auto& stack = toneStacks[model];

    switch (model)
    {
        case glass:
            // At a gain of 0 this is 1.2, at a gain of 1 about 19.
            record.preGain = decibelsToGain (24.0f * g) * 1.2f;
            d[inputHighPass] = design::onePoleHighPass (rate, 60.0);
            // The treble shelf fades as the gain rises: its gain is 4 at a gain setting of 0, 2 at
            // 0.5 and 0 at 1.
            d[inputShape] = design::highShelf (rate, 2500.0, 0.7071, (1.0 - double (g)) * 4.0);
            d[voicingPeak] = design::peaking (rate, 2200.0, 1.0, 2.5);
            break;
        case velvet:
            record.preGain = decibelsToGain (30.0f * g + 6.0f);
            d[inputHighPass] = design::onePoleHighPass (rate, 80.0);
            d[inputShape] = design::onePoleLowPass (rate, 7000.0);
            d[interstageA] = design::onePoleLowPass (rate, 5000.0);
            d[voicingPeak] = design::peaking (rate, 450.0, 0.8, 2.0);
            break;
        case iron:
            record.preGain = decibelsToGain (42.0f * g + 12.0f);
            d[inputHighPass] = design::onePoleHighPass (rate, 100.0);
            d[inputShape] = design::peaking (rate, 1400.0, 0.7, 6.0);
            d[interstageA] = design::highPass (rate, 150.0, 0.7);
            d[interstageB] = design::onePoleLowPass (rate, 6500.0);
            d[voicingPeak] = design::peaking (rate, 2800.0, 1.2, 3.0);
            d[voicingB] = design::peaking (rate, 90.0, 1.0, 2.5);
            break;
        case voidModel:
            record.preGain = decibelsToGain (34.0f * g + 8.0f);
            d[inputHighPass] = design::onePoleHighPass (rate, 50.0);
            d[inputShape] = design::lowPass (rate, 2400.0, 0.7);
            d[voicingPeak] = design::peaking (rate, 210.0, 2.5, 5.0);
            d[voicingB] = design::peaking (rate, 1350.0, 3.0, 4.0);
            d[outputLowPass] = design::lowPass (rate, 4500.0, 0.6);
            break;
        case titan:
        default:
            // The gain control drives two stages at once. From 0 to 1 the first goes from 12 to 36
            // dB and the second from 6 to 20 dB, so the total spans 18 to 56 dB.
            record.preGain = decibelsToGain (24.0f * g + 12.0f);
            record.secondGain = decibelsToGain (14.0f * g + 6.0f);
            d[inputHighPass] = design::highPass (rate, 120.0, 0.6);
            d[inputShape] = design::highShelf (rate, 1600.0, 0.7071, 3.5);
            d[interstageA] = design::onePoleHighPass (rate, 160.0);
            d[interstageB] = design::onePoleLowPass (rate, 9000.0);
            d[secondStageA] = design::onePoleHighPass (rate, 230.0);
            d[secondStageB] = design::onePoleLowPass (rate, 7000.0);
            d[voicingPeak] = design::peaking (rate, 330.0, 0.9, -3.0);
            d[voicingB] = design::peaking (rate, 1900.0, 1.1, 2.5);
            d[powerResonance] = design::peaking (rate, 110.0, 0.7, 7.0);
            d[outputLowPass] = design::lowPass (rate, 7500.0, 0.7071);
            break;
    }
    d[bassShelf] = design::lowShelf (rate, stack.bassHz, 0.7071, params.bass);
    d[midPeak] = design::peaking (rate, stack.midHz, stack.midQ, params.mid);
    d[trebleShelf] = design::highShelf (rate, stack.trebleHz, 0.7071, params.treble);
    d[presenceShelf] = design::highShelf (rate, 3800.0, 0.7071, double (params.presence) * 9.0);

    // Both forms are kept: the direct one for filterResponseDb(), the delta one for the audio.
    for (size_t i = 0; i < d.size(); ++i)
        record.sections[i] = DeltaBiquad::fromDirect (d[i]);

    record.levelCompensation = dsp::levelCompensation (table, model, g);
    // A master of 0.5 is neutral, with 0 dB of drive and 0 dB of output, and it is the setting the
    // calibration table is measured at. At 1 the drive is +12 dB and the output +15 dB.
    record.powerDrive = decibelsToGain (24.0f * params.master - 12.0f);
    record.outputLevel = decibelsToGain (30.0f * (params.master - 0.5f));
}

// The filters run in series, so their magnitudes multiply and their decibels add. Only the
// designed sections of the current model count: saturators, gains, the DC blocker and the swept
// low pass are left out.
double AmpModel::filterResponseDb (double frequency) const
{
    double sum = 0.0;
    for (const auto& coefficients : records[static_cast<size_t> (variants.current)].designs)
        sum += magnitudeDb (coefficients, sampleRate, frequency);
    return sum;
}

namespace
{
    // Two lanes of doubles, beside the float pair of lanes::Lanes<2>.
    using WidePair = double __attribute__ ((vector_size (16)));

    inline double wideOf (float v) noexcept { return v; }
    inline WidePair wideOf (lanes::Pair v) noexcept { return WidePair{ v[0], v[1] }; }
    inline void narrow (double v, float& out) noexcept { out = static_cast<float> (v); }
    inline void narrow (WidePair v, lanes::Pair& out) noexcept
    {
        // A lanes::Pair holds four floats of which two carry channels; the others are zeroed so
        // they cannot bring stray values into later arithmetic.
        out = lanes::Pair{ static_cast<float> (v[0]), static_cast<float> (v[1]), 0.0f, 0.0f };
    }
    inline double laneOf (WidePair v, int c) noexcept { return v[c]; }
    inline double laneOf (double v, int) noexcept { return v; }
    inline void setLane (WidePair& v, int c, double x) noexcept { v[c] = x; }
    inline void setLane (double& v, int, double x) noexcept { v = x; }
    inline bool anyAbove (double v, double limit) noexcept { return v > limit; }
    inline bool anyAbove (WidePair v, double limit) noexcept { return v[0] > limit || v[1] > limit; }

    // std::clamp (v, low, high) lane by lane, NaN passing as it does there.
    template <typename D>
    D clampWide (D v, double low, double high) noexcept
    {
        // Adding a scalar to a zero D spreads it over both lanes, and the same line compiles for a
        // plain double.
        const D bottom = D{} + low, top = D{} + high;
        v = v < bottom ? bottom : v;
        return top < v ? top : v;
    }

    // "Void": the coefficients of the swept low pass for envelope values e,
    // lane by lane in double: the corner 350 Hz * 7.5^sweep with sweep =
    // clamp (1.5 e, 0, 1), and t = tan (pi fc / rate). Both by series, each
    // within 1e-13 relative: the exponential at a quarter of its argument
    // (at most 0.51) to the 13th power, then squared twice; tan to x^15 while
    // x <= 0.25, which holds from 44.1 kHz up (the corner stays below
    // 2.7 kHz), and the library's tan beyond.
    template <typename T>
    void sweptLowPass (T e, double rate, T& k1, T& k2, T& k3) noexcept
    {
        using D = decltype (wideOf (e));
        // An envelope of 0 gives the 350 Hz corner, 1/3 gives a sweep of 0.5 and about 958 Hz, and
        // from 2/3 upwards the corner stays at 2625 Hz.
        const D sweep = clampWide (1.5 * wideOf (e), 0.0, 1.0);
        const D y = sweep * (0.25 * 2.0149030205422647); // ln 7.5 / 4
        // 1 + y (1 + y/2 (1 + y/3 (... (1 + y/13)))).
        D power = D{} + 1.0;
        // Evaluated from the innermost bracket outwards, so k counts down.
        for (int k = 13; k >= 1; --k)
            power = power * y * (1.0 / k) + 1.0;
        // The series gave the exponential of a quarter of the argument; two squarings raise it to
        // the fourth power and restore the whole.
        power = power * power;
        power = power * power;
        // The upper limit keeps x at or below 0.47 pi, about 1.477, short of pi / 2 where the
        // tangent runs off to infinity. At 48 kHz the highest corner gives x of about 0.172, so
        // the series serves.
        const D x = clampWide (350.0 * power, 1.0, 0.47 * rate) * (pi / rate);
        const D x2 = x * x;
        // Starts at the x^15 coefficient and works down to that of x. Only odd powers occur, so
        // the polynomial is in x squared and the last factor x comes after the loop.
        D t = D{} + 929569.0 / 638512875.0;
        for (double c :
             { 21844.0 / 6081075.0, 1382.0 / 155925.0, 62.0 / 2835.0, 17.0 / 315.0, 2.0 / 15.0, 1.0 / 3.0, 1.0 })
            t = t * x2 + c;
        t = t * x;
        // The choice is made lane by lane, so a channel gets the same coefficient in stereo as it
        // would alone, even when only the other one is beyond the range of the series.
        if (anyAbove (x, 0.25))
            for (int c = 0; c < static_cast<int> (sizeof (D) / sizeof (double)); ++c)
                if (laneOf (x, c) > 0.25)
                    setLane (t, c, std::tan (laneOf (x, c)));
        // Coefficients of a trapezoidal state-variable filter. The 1/3 is its damping, a Q of 3,
        // which gives the sweep its resonant peak. With t = 0.1 they come to about 0.958, 0.0958
        // and 0.00958.
        const D a1 = 1.0 / (1.0 + t * (t + 1.0 / 3.0));
        narrow (a1, k1);
        narrow (t * a1, k2);
        narrow (t * t * a1, k3);
    }
} // namespace

// Uses the template of the block path, so both paths get their coefficients from the same
// arithmetic.
std::array<float, 3> AmpModel::sweepCoefficients (float envelope) const noexcept
{
    std::array<float, 3> k{};
    sweptLowPass (envelope, sampleRate, k[0], k[1], k[2]);
    return k;
}

// One sample of one channel through a whole model, without the output gain. Dividing by powerDrive
// after the power stage undoes the level it added, so the drive changes how hard the stage
// saturates while quiet signals keep their level. Each filter call moves that filter's memory on,
// so each may run once per sample only. The run functions repeat this arithmetic in the same
// order, so a change here has to be made there too.
float AmpModel::core (int model, ChannelState& s, float x, float powerDrive) noexcept
{
    const auto& record = records[static_cast<size_t> (model)];
    const float gain = record.preGain;
    auto& f = s.filters;
    const auto tone = [&f] (float v) { return f[trebleShelf].process (f[midPeak].process (f[bassShelf].process (v))); };

    switch (model)
    {
        case glass:
        {
            const float a = f[inputShape].process (f[inputHighPass].process (x));
            // Scaling by 0.9 before and 1 / 0.9 after keeps the slope at gain for small signals
            // and moves the ceiling to about 1.11.
            float b = std::tanh (0.9f * gain * a) / 0.9f;
            // The square bends the two halves differently: 1 becomes 1.04 and -1 becomes -0.96.
            // This adds even harmonics and an offset, which the DC blocker then removes.
            b = b + 0.04f * b * b;
            const float z = f[presenceShelf].process (f[voicingPeak].process (tone (s.dc.process (b))));
            return shape::rootSaturate (z * powerDrive, 2.5f) / powerDrive;
        }
        case velvet:
        {
            const float a = f[inputShape].process (f[inputHighPass].process (x)) * gain;
            const float e1 = s.first.process (a);
            // The envelope lowers the signal as it gets louder, at e1 = 1 by a factor of 1.8. The
            // bias of 0.15 moves the working point off the middle of the curve, and subtracting
            // the curve's value at that bias makes silence come out as 0.
            float b = shape::asymmetricExp (a / (e1 * 0.8f + 1.0f) + 0.15f) - shape::asymmetricExp (0.15f);
            b = std::tanh (1.5f * f[interstageA].process (b)) / 1.5f;
            const float z = f[presenceShelf].process (f[voicingPeak].process (tone (s.dc.process (b)))) * powerDrive;
            // The follower listens after the drive, so a higher master also makes the power stage
            // sag more.
            const float e2 = s.second.process (z);
            return std::tanh (z / (e2 * 0.5f + 1.0f)) / powerDrive;
        }
        case iron:
        {
            const float a = f[inputShape].process (f[inputHighPass].process (x)) * gain;
            // Negative input sees the same curve shrunk to 0.8 in both directions: the slope near
            // zero stays, while the ceiling is lower than on the positive side.
            const float b = a >= 0.0f ? shape::rootSaturate (a, 3.0f) : 0.8f * shape::rootSaturate (a / 0.8f, 3.0f);
            const float c = 4.0f * f[interstageB].process (f[interstageA].process (b));
            const float d = 0.5f * shape::rootSaturate (c, 4.0f);
            const float z = f[presenceShelf].process (f[voicingPeak].process (tone (s.dc.process (d)))) * powerDrive;
            return f[voicingB].process (std::tanh (z) / powerDrive);
        }
        case voidModel:
        {
            const float v0 = f[inputShape].process (f[inputHighPass].process (x));
            const float e1 = s.first.process (v0 * gain);
            // Renews the coefficients on every eighth sample, since the exponential and tangent
            // cost too much for each one: reset to 8, the counter is back at 0 eight samples
            // later. Between renewals the stored coefficients hold.
            if (--s.updateCounter <= 0)
            {
                s.updateCounter = 8;
                const auto k = sweepCoefficients (e1);
                s.svfA1 = k[0];
                s.svfA2 = k[1];
                s.svfA3 = k[2];
            }
            const float v3 = v0 - s.integrator2;
            const float band = s.svfA1 * s.integrator1 + s.svfA2 * v3;
            const float low = s.integrator2 + s.svfA2 * s.integrator1 + s.svfA3 * v3;
            // Both outputs above need the old integrator values, so the integrators move on only
            // after band and low are known.
            s.integrator1 = 2.0f * band - s.integrator1;
            s.integrator2 = 2.0f * low - s.integrator2;
            // The integrators feed back into themselves and would decay into denormals during
            // silence.
            flush (s.integrator1);
            flush (s.integrator2);

            const float y = 0.8f * band + low;
            s.lowValue += (y - s.lowValue) * s.lowAmount;
            // The part above the split goes through tanh and the lows through a sine, which folds
            // loud lows back down once its argument passes pi / 2. Limiting that argument to 3,
            // just under pi, stops the fold before the sign flips: sin (3) is about 0.14.
            const float u = std::tanh ((y - s.lowValue) * gain) * 0.7f +
                            std::sin (std::clamp (0.6f * gain * s.lowValue, -3.0f, 3.0f));
            const float z = f[presenceShelf].process (f[outputLowPass].process (
                                tone (f[voicingB].process (f[voicingPeak].process (s.dc.process (u)))))) *
                            powerDrive;
            return std::tanh (z) / powerDrive;
        }
        case titan:
        default:
        {
            const float a = f[inputShape].process (f[inputHighPass].process (x)) * gain;
            const float b = shape::asymmetricExp (a + 0.2f) - shape::asymmetricExp (0.2f);
            const float c = f[interstageB].process (f[interstageA].process (b)) * record.secondGain;
            const float d = shape::rootSaturate (c, 2.5f);
            const float e = 2.0f * f[secondStageB].process (f[secondStageA].process (d));
            const float g = 0.6f * shape::rootSaturate (e, 3.0f);
            const float z =
                f[presenceShelf].process (f[voicingB].process (f[voicingPeak].process (tone (s.dc.process (g))))) *
                powerDrive;
            // Negative peaks stop at 0.92 and positive ones at 1, with the same slope through
            // zero.
            const float w = z >= 0.0f ? std::tanh (z) : 0.92f * std::tanh (z / 0.92f);
            return f[outputLowPass].process (f[powerResonance].process (w / powerDrive));
        }
    }
}

// One sample of one channel; channel 0 has its own state and any other number uses the second. The
// channels share the ramps, so advance() belongs after the whole frame, not after each channel.
float AmpModel::process (int channel, float x) noexcept
{
    const size_t c = channel == 0 ? 0 : 1;
    return variants.render (
        [this, c, x] (int model, bool current)
        {
            const auto& record = records[static_cast<size_t> (model)];
            auto& state = states[static_cast<size_t> (model)][c];
            // The ramps belong to the current model. Another model rendered beside it takes the
            // fixed targets of its own record.
            if (current)
                return core (model, state, x, drive) * outputGain;
            return core (model, state, x, record.powerDrive) * record.levelCompensation * record.outputLevel;
        });
}

void AmpModel::advance() noexcept
{
    outputGain += outputGainStep;
    drive += driveStep;
    variants.advance();
}

// Processes the block in place and mixes each result with its input by blend[i]. Gain and drive
// are first written out per frame into blockGain and blockDrive, so the passes of a model can read
// them in whatever order they run.
void AmpModel::processBlock (float* const* data, int channels, int n, const float* blend) noexcept
{
    const int current = variants.current;
    // A model fade runs through the per-sample path; it lasts 20 ms.
    if (n > maxBlock || variants.fading())
    {
        blendPerSample (*this, data, channels, n, blend);
        return;
    }

    // Without a fade, advance() only moves the ramps; once they have reached
    // their targets (steps of 0) it changes nothing.
    if (outputGainStep == 0.0f && driveStep == 0.0f)
    {
        std::fill_n (blockGain.begin(), n, outputGain);
        std::fill_n (blockDrive.begin(), n, drive);
    }
    else
        for (int i = 0; i < n; ++i)
        {
            const auto k = static_cast<size_t> (i);
            // Stored before the step, so frame 0 still gets the value the last block ended on, as
            // with process() followed by advance().
            blockGain[k] = outputGain;
            blockDrive[k] = drive;
            advance();
        }
    // Any other channel count runs as mono and touches data[0] alone.
    const bool stereo = channels == 2;
    switch (current)
    {
        case glass:
            stereo ? runGlass<2> (data, n, blend) : runGlass<1> (data, n, blend);
            break;
        case velvet:
            stereo ? runVelvet<2> (data, n, blend) : runVelvet<1> (data, n, blend);
            break;
        case iron:
            stereo ? runIron<2> (data, n, blend) : runIron<1> (data, n, blend);
            break;
        case voidModel:
            stereo ? runVoid<2> (data, n, blend) : runVoid<1> (data, n, blend);
            break;
        case titan:
        default:
            stereo ? runTitan<2> (data, n, blend) : runTitan<1> (data, n, blend);
            break;
    }
}

namespace
{
    // Working copies of a model's filters for N channels, loaded and stored as one.
    template <int N>
    struct SlotLanes
    {
        std::array<lanes::DeltaBiquadLanes<N>, AmpModel::numSlots> f;
        lanes::DeltaBiquadLanes<N> dc;

        // The passes work on these copies, so a run function has to end with store(); without it
        // the next block would start from the old filter memory.
        template <typename States>
        explicit SlotLanes (States& s) noexcept
            : dc (lanes::DeltaBiquadLanes<N>::load (dcOf (s)))
        {
            for (size_t k = 0; k < f.size(); ++k)
                f[k] = lanes::DeltaBiquadLanes<N>::load (lanes::slotOf (s, k));
        }

        template <typename States>
        void store (States& s) const noexcept
        {
            for (size_t k = 0; k < f.size(); ++k)
                f[k].store (lanes::slotOf (s, k));
            dc.store (dcOf (s));
        }

        template <typename States>
        static auto dcOf (States& s) noexcept
        {
            // Returns a reference into the states, so the same accessor serves for loading and
            // storing.
            return [&s] (int c) -> DeltaBiquad& { return s[static_cast<size_t> (c)].dc; };
        }

        lanes::DeltaBiquadLanes<N>& operator[] (AmpModel::Slot slot) noexcept { return f[slot]; }
    };
} // namespace

namespace
{
    // Channel c's envelope followers, as the lane helpers take them.
    template <typename States>
    auto firstOf (States& s) noexcept
    {
        return [&s] (int c) -> EnvelopeFollower& { return s[static_cast<size_t> (c)].first; };
    }

    template <typename States>
    auto secondOf (States& s) noexcept
    {
        return [&s] (int c) -> EnvelopeFollower& { return s[static_cast<size_t> (c)].second; };
    }

    // std::clamp (v, low, high) lane by lane, NaN passing as it does there.
    template <typename T>
    T clampLanes (T v, float low, float high) noexcept
    {
        // The comparison comes first and is false for NaN, which therefore goes on to the upper
        // limit instead of turning into low.
        const T bottom = T{} + low;
        return lanes::select (v < bottom, bottom, lanes::atMost (v, high));
    }
} // namespace

// Each model runs as passes over the block: the filters between two shaping
// functions as one skewed chain (lanes::chain), the glue arithmetic at its
// ends, and the shaping functions over whole arrays. The arithmetic is that
// of core(), the DC blocker one more section of the chain after the preamp.
// A shaper that keeps the sign of its argument and is scaled on its negative
// half has that scaling chosen after the array call by the sign of the result.

// "Glass": input filters, preamp tanh, the network up to the power amp, its saturator.
template <int N>
void AmpModel::runGlass (float* const* data, int n, const float* blend) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    auto& s = states[glass];
    const float gain = records[glass].preGain;
    SlotLanes<N> f (s);
    float* v = shaped.data();
    const float* powerDrive = blockDrive.data();

    chain<N> (
        n, [data] (int i) { return read<N> (data, i); }, [v, gain] (int i, T a) { put<N> (v, i, 0.9f * gain * a); },
        f[inputHighPass], f[inputShape]);
    // The arrays hold N values per frame, hence N * n.
    fastmath::tanh (v, v, N * n);
    chain<N> (
        n,
        [v] (int i)
        {
            // The second half of the preamp's shaping: it undoes the 0.9 and adds the square term
            // as the next chain reads its input.
            T b = get<N> (v, i) / 0.9f;
            return b + 0.04f * b * b;
        },
        [v, powerDrive] (int i, T z) { put<N> (v, i, z * powerDrive[i]); }, f.dc, f[bassShelf], f[midPeak],
        f[trebleShelf], f[voicingPeak], f[presenceShelf]);
    fastmath::rootSaturate25 (v, v, N * n);
    // The passes wrote to shaped, so data still holds the dry input that finish() mixes with.
    for (int i = 0; i < n; ++i)
        finish<N> (data, i, get<N> (v, i) / powerDrive[i], blend);
    f.store (s);
}

// "Velvet": the preamp's exponential behind its sagging envelope, a tanh
// stage, the network, and the power amp's tanh behind its own envelope.
template <int N>
void AmpModel::runVelvet (float* const* data, int n, const float* blend) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    auto& s = states[velvet];
    const float gain = records[velvet].preGain;
    // The bias is a constant, so its value on the curve is needed only once per block.
    const float offset = shape::asymmetricExp (0.15f);
    SlotLanes<N> f (s);
    auto first = EnvelopeLanes<N>::load (firstOf (s));
    auto second = EnvelopeLanes<N>::load (secondOf (s));
    float* v = shaped.data();
    const float* powerDrive = blockDrive.data();

    chain<N> (
        n, [data] (int i) { return read<N> (data, i); },
        [v, gain, &first] (int i, T y)
        {
            const T a = y * gain;
            // The follower has memory, so it has to see each frame once and in order, at the point
            // where the chain hands out its result.
            const T e = first.process (a);
            put<N> (v, i, a / (e * 0.8f + 1.0f) + 0.15f);
        },
        f[inputHighPass], f[inputShape]);
    fastmath::asymmetricExp (v, v, N * n);
    chain<N> (
        n, [v, offset] (int i) { return get<N> (v, i) - offset; }, [v] (int i, T y) { put<N> (v, i, 1.5f * y); },
        f[interstageA]);
    fastmath::tanh (v, v, N * n);
    chain<N> (
        n, [v] (int i) { return get<N> (v, i) / 1.5f; },
        [v, powerDrive, &second] (int i, T y)
        {
            const T z = y * powerDrive[i];
            const T e = second.process (z);
            put<N> (v, i, z / (e * 0.5f + 1.0f));
        },
        f.dc, f[bassShelf], f[midPeak], f[trebleShelf], f[voicingPeak], f[presenceShelf]);
    fastmath::tanh (v, v, N * n);
    for (int i = 0; i < n; ++i)
        finish<N> (data, i, get<N> (v, i) / powerDrive[i], blend);
    f.store (s);
    // The followers were copied like the filters and have to go back too, or the sag would jump at
    // the next block.
    first.store (firstOf (s));
    second.store (secondOf (s));
}

// "Void": the input filters, the resonant low pass whose corner follows the
// envelope (its coefficients renewed every 8 samples, per channel), the
// preamp's tanh and sine, the network and the power amp's tanh.
template <int N>
void AmpModel::runVoid (float* const* data, int n, const float* blend) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    auto& s = states[voidModel];
    const float gain = records[voidModel].preGain;
    SlotLanes<N> f (s);
    auto first = EnvelopeLanes<N>::load (firstOf (s));
    float* v = shaped.data();
    float* w = shapedB.data();
    const float* powerDrive = blockDrive.data();

    chain<N> (
        n, [data] (int i) { return read<N> (data, i); }, [v] (int i, T y) { put<N> (v, i, y); }, f[inputHighPass],
        f[inputShape]);

    // Reads one member of the channel states into the lanes; scatter below is its counterpart.
    const auto gather = [&s] (float ChannelState::*member)
    { return Lanes<N>::gather ([&s, member] (int c) { return s[static_cast<size_t> (c)].*member; }); };
    const auto scatter = [&s] (float ChannelState::*member, T value)
    { Lanes<N>::scatter (value, [&s, member] (int c, float x) { s[static_cast<size_t> (c)].*member = x; }); };
    T i1 = gather (&ChannelState::integrator1), i2 = gather (&ChannelState::integrator2);
    T a1 = gather (&ChannelState::svfA1), a2 = gather (&ChannelState::svfA2), a3 = gather (&ChannelState::svfA3);
    T low = gather (&ChannelState::lowValue);
    const T lowAmount = gather (&ChannelState::lowAmount);
    // One counter serves both lanes. It carries on from the last block, so the renewals stay eight
    // samples apart whatever the block length.
    int counter = s[0].updateCounter;
    const T tiny = T{} + flushThreshold;
    // The low pass feeds back from one sample to the next and its coefficients follow the
    // envelope, so this part runs frame by frame instead of as a chain.
    for (int i = 0; i < n; ++i)
    {
        const T v0 = get<N> (v, i);
        const T e = first.process (v0 * gain);
        if (--counter <= 0)
        {
            counter = 8;
            sweptLowPass (e, sampleRate, a1, a2, a3);
        }
        const T v3 = v0 - i2;
        const T band = a1 * i1 + a2 * v3;
        const T lowPassed = i2 + a2 * i1 + a3 * v3;
        i1 = 2.0f * band - i1;
        i2 = 2.0f * lowPassed - i2;
        // The work of flush(), done for each lane by itself.
        i1 = select (magnitude (i1) < tiny, T{}, i1);
        i2 = select (magnitude (i2) < tiny, T{}, i2);

        const T y = 0.8f * band + lowPassed;
        low += (y - low) * lowAmount;
        // The two parts go to separate arrays, because each needs a different shaping function;
        // the chain after the array calls adds them up again.
        put<N> (v, i, (y - low) * gain);
        put<N> (w, i, clampLanes (0.6f * gain * low, -3.0f, 3.0f));
    }
    scatter (&ChannelState::integrator1, i1);
    scatter (&ChannelState::integrator2, i2);
    // The coefficients are kept as well, since a block may end between two renewals and the next
    // one then carries on with them.
    scatter (&ChannelState::svfA1, a1);
    scatter (&ChannelState::svfA2, a2);
    scatter (&ChannelState::svfA3, a3);
    scatter (&ChannelState::lowValue, low);
    // Written to both channels even in mono, so that their counters agree when stereo returns.
    for (auto& state : s)
        state.updateCounter = counter;
    first.store (firstOf (s));

    fastmath::tanh (v, v, N * n);
    fastmath::sin (w, w, N * n);
    chain<N> (
        n, [v, w] (int i) { return get<N> (v, i) * 0.7f + get<N> (w, i); },
        [v, powerDrive] (int i, T z) { put<N> (v, i, z * powerDrive[i]); }, f.dc, f[voicingPeak], f[voicingB],
        f[bassShelf], f[midPeak], f[trebleShelf], f[outputLowPass], f[presenceShelf]);
    fastmath::tanh (v, v, N * n);
    for (int i = 0; i < n; ++i)
        finish<N> (data, i, get<N> (v, i) / powerDrive[i], blend);
    f.store (s);
}

// "Iron": three saturators, the power amp's tanh and the low resonance after it.
template <int N>
void AmpModel::runIron (float* const* data, int n, const float* blend) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    auto& s = states[iron];
    const float gain = records[iron].preGain;
    SlotLanes<N> f (s);
    float* v = shaped.data();
    const float* powerDrive = blockDrive.data();

    chain<N> (
        n, [data] (int i) { return read<N> (data, i); },
        [v, gain] (int i, T y)
        {
            const T a = y * gain;
            // The first half of the scaling for negative input: -0.8 goes into the array call as
            // -1, and the next chain multiplies the negative result by 0.8.
            put<N> (v, i, select (a >= T{}, a, a / 0.8f));
        },
        f[inputHighPass], f[inputShape]);
    fastmath::rootSaturate (v, v, N * n, 3.0f);
    chain<N> (
        n,
        [v] (int i)
        {
            const T r = get<N> (v, i);
            return select (r >= T{}, r, 0.8f * r);
        },
        [v] (int i, T y) { put<N> (v, i, 4.0f * y); }, f[interstageA], f[interstageB]);
    // Its factor of 0.5 is applied where the next chain reads its input.
    fastmath::rootSaturate (v, v, N * n, 4.0f);
    chain<N> (
        n, [v] (int i) { return 0.5f * get<N> (v, i); },
        [v, powerDrive] (int i, T z) { put<N> (v, i, z * powerDrive[i]); }, f.dc, f[bassShelf], f[midPeak],
        f[trebleShelf], f[voicingPeak], f[presenceShelf]);
    fastmath::tanh (v, v, N * n);
    // This filter sits behind the power stage, so the mix with the dry signal happens at the end
    // of its chain instead of in a loop of its own.
    chain<N> (
        n, [v, powerDrive] (int i) { return get<N> (v, i) / powerDrive[i]; },
        [this, data, blend] (int i, T y) { finish<N> (data, i, y, blend); }, f[voicingB]);
    f.store (s);
}

// "Titan": four shaping functions, the power amp's tanh and the filters after it.
template <int N>
void AmpModel::runTitan (float* const* data, int n, const float* blend) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    auto& s = states[titan];
    const auto& record = records[titan];
    const float gain = record.preGain;
    const float secondGain = record.secondGain;
    const float offset = shape::asymmetricExp (0.2f);
    SlotLanes<N> f (s);
    float* v = shaped.data();
    const float* powerDrive = blockDrive.data();

    // The bias of 0.2 is added after the gain, so the working point on the curve does not move
    // with the gain control.
    chain<N> (
        n, [data] (int i) { return read<N> (data, i); }, [v, gain] (int i, T y) { put<N> (v, i, y * gain + 0.2f); },
        f[inputHighPass], f[inputShape]);
    fastmath::asymmetricExp (v, v, N * n);
    chain<N> (
        n, [v, offset] (int i) { return get<N> (v, i) - offset; },
        [v, secondGain] (int i, T y) { put<N> (v, i, y * secondGain); }, f[interstageA], f[interstageB]);
    fastmath::rootSaturate25 (v, v, N * n);
    chain<N> (
        n, [v] (int i) { return get<N> (v, i); }, [v] (int i, T y) { put<N> (v, i, 2.0f * y); }, f[secondStageA],
        f[secondStageB]);
    fastmath::rootSaturate (v, v, N * n, 3.0f);
    const auto powerAmpIn = [v, powerDrive] (int i, T y)
    {
        const T z = y * powerDrive[i];
        // Prepares the lower negative ceiling of the power stage; the factor 0.92 follows after
        // the tanh, chosen by the sign of its result.
        put<N> (v, i, select (z >= T{}, z, z / 0.92f));
    };
    // The DC blocker fills an idle lane of the chain in mono; in stereo it
    // would take a register of its own there, so it runs at the chain's input
    // (the same arithmetic, so the same bits, either way).
    if constexpr (N == 1)
        chain<N> (
            n, [v] (int i) { return 0.6f * get<N> (v, i); }, powerAmpIn, f.dc, f[bassShelf], f[midPeak], f[trebleShelf],
            f[voicingPeak], f[voicingB], f[presenceShelf]);
    else
        chain<N> (
            n, [v, &f] (int i) { return f.dc.process (0.6f * get<N> (v, i)); }, powerAmpIn, f[bassShelf], f[midPeak],
            f[trebleShelf], f[voicingPeak], f[voicingB], f[presenceShelf]);
    fastmath::tanh (v, v, N * n);
    chain<N> (
        n,
        [v, powerDrive] (int i)
        {
            const T t = get<N> (v, i);
            const T w = select (t >= T{}, t, 0.92f * t);
            // The drive is taken out before the resonance and the low pass, in the order core()
            // uses.
            return w / powerDrive[i];
        },
        [this, data, blend] (int i, T y) { finish<N> (data, i, y, blend); }, f[powerResonance], f[outputLowPass]);
    // Covers the DC blocker in stereo too, since the lambda that ran it held f by reference.
    f.store (s);
}

// Applies the ramped output gain and mixes with the dry sample still in data. With x = 0.2, y =
// 0.6 and a blend of 0.25 the result is 0.3; a blend of 0 leaves a finite signal as it was.
template <int N, typename T>
void AmpModel::finish (float* const* data, int i, T powerAmp, const float* blend) const noexcept
{
    using namespace lanes;
    const auto x = read<N> (data, i);
    const auto y = powerAmp * blockGain[static_cast<size_t> (i)];
    write<N> (data, i, x + (y - x) * blend[i]);
}
} // namespace cindral::dsp
