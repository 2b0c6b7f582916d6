/*
 * Distorts one or two channels in one of six modes, each a chain of input filter, gain, nonlinear
 * shaping, DC blocker and post filters. After prepare, update runs before each block: it refreshes
 * the mode's filters and sets the ramps of mix, trim and level. Audio then goes sample by sample
 * through process and advance, or through processBlock, whose run passes compute the same chain
 * with array shapers. Both paths keep their history in the same states, so they can alternate
 * between blocks, and a change to one path's formula belongs in the other too.
 */
#include "dsp/DrivePedal.h"

#include "dsp/Calibration.h"
#include "dsp/DspMath.h"
#include "dsp/FastMath.h"
#include "dsp/Shapers.h"
#include "dsp/StageLanes.h"

#include <algorithm>
#include <cmath>

namespace cindral::dsp
{
using lanes::dcOf;
using lanes::slotOf;

namespace
{
    // Far above the float denormal range (about 1.2e-38), so a decaying state is zeroed long
    // before its arithmetic could become slow.
    constexpr float flushThreshold = 1.0e-25f;

    // The share of the remaining distance a one-pole smoother covers per sample: 180 Hz at 48 kHz
    // gives 1 - exp(-0.02356), about 0.0233. The cap at 0.47 of the rate keeps the corner below
    // Nyquist when the sample rate is low.
    float onePoleAmount (double sampleRate, double frequency)
    {
        return static_cast<float> (1.0 - std::exp (-twoPi * std::min (frequency, 0.47 * sampleRate) / sampleRate));
    }

    void flush (float& v) noexcept
    {
        if (std::fabs (v) < flushThreshold)
            v = 0.0f;
    }
} // namespace

// Clears the history only: filter designs, smoother amounts and the ring's length stay, so a
// cleared state can be used at once and nothing is allocated.
void DrivePedal::ChannelState::clear() noexcept
{
    for (auto& filter : filters)
        filter.reset();
    dc.previousInput = dc.previousOutput = 0.0f;
    envelope.reset();
    low.value = mid.value = feedbackSmoother.value = 0.0f;
    // The logistic map needs a start away from 0, which it maps to itself. With the counter at 0
    // the first sample steps it at once, from 0.37 to 3.91 * 0.37 * 0.63, about 0.911.
    logistic = 0.37f;
    smoothedLogistic = 0.5f;
    logisticCounter = 0;
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
}

// A calibrating pedal doesn't ask for the calibration table in prepare. driveCalibration builds
// that table by measuring such a pedal inside the initialiser of its static, and a call back into
// it from there would re-enter an initialisation that is still running.
DrivePedal::DrivePedal (bool isCalibrating)
    : calibrating (isCalibrating)
{
}

// Allocates the feedback rings and may build the calibration table, so it doesn't belong on the
// audio thread. Everything derived from the sample rate is set here, before the first update.
void DrivePedal::prepare (double rate)
{
    sampleRate = rate;
    if (!calibrating)
        table = &driveCalibration();

    logisticSmoothing = static_cast<float> (1.0 - std::exp (-twoPi * 18.0 / sampleRate));
    // Samples between two steps of the logistic map, about 160 steps a second: 300 at 48 kHz.
    logisticPeriod = std::max (1, static_cast<int> (sampleRate / 160.0));
    // The ring holds 20 ms and the feedback reads 8.7 ms back: 960 and 417 samples at 48 kHz. The
    // distance stays below the ring's length, so adding that length once brings a negative read
    // index back into range.
    ringLength = std::max (8, static_cast<int> (std::ceil (sampleRate * 0.02)));
    feedbackDistance = std::min (static_cast<int> (sampleRate * 0.0087), ringLength - 1);
    amount180 = onePoleAmount (sampleRate, 180.0);
    amount2400 = onePoleAmount (sampleRate, 2400.0);
    amount3200 = onePoleAmount (sampleRate, 3200.0);

    // Each mode owns a full state per channel. All the rings are sized here, so that a later mode
    // change needs no allocation.
    for (auto& modeStates : states)
        for (auto& state : modeStates)
        {
            state.ring.assign (static_cast<size_t> (ringLength), 0.0f);
            state.envelope.setTimes (sampleRate, 0.003, 0.080);
            state.dc.pole = 0.999f;
        }
    // Filter coefficients depend on the rate, so designs made for an earlier one must not be
    // reused even if the parameters are the same.
    designValid.fill (false);
    reset();
}

// Clears the history of every mode, not just the current one. The designs and their valid flags
// are untouched, because silence doesn't change the coefficients.
void DrivePedal::reset() noexcept
{
    for (auto& modeStates : states)
        for (auto& state : modeStates)
            state.clear();
    variants.reset();
}

float DrivePedal::preGain (int mode, float drive) noexcept
{
    switch (mode)
    {
        case clean:
            return decibelsToGain (18.0f * drive);
        case tube:
            return decibelsToGain (36.0f * drive) * 1.5f;
        case crunch:
            return decibelsToGain (38.0f * drive + 6.0f);
        case fuzz:
            return decibelsToGain (42.0f * drive + 18.0f);
        case broken:
            return decibelsToGain (30.0f * drive + 10.0f);
        case abyss:
        default:
            return decibelsToGain (30.0f * drive + 6.0f);
    }
}

// Called before a block with the number of samples that will follow. It hands the variants one
// callback that clears a mode's states and one that designs the mode, then aims the three ramps at
// their targets.
void DrivePedal::update (const Parameters& parameters, int numSamples) noexcept
{
    // Stored before variants.begin, because the design callback reads params rather than its own
    // argument list.
    params = parameters;
    const bool first = variants.begin (
        std::clamp (parameters.mode, 0, numModes - 1), sampleRate,
        [this] (int mode)
        {
            for (auto& state : states[static_cast<size_t> (mode)])
                state.clear();
        },
        [this] (int mode) { design (mode); });
    const int current = variants.current;
    // On the first run there is no earlier value to ramp from, so the values jump to their targets
    // and the steps below come out as zero.
    if (first)
    {
        mix = params.mix;
        trim = params.trim;
        level = records[static_cast<size_t> (current)].levelCompensation;
    }

    // The steps are spread over the block: a mix going from 0.2 to 1.0 in 64 samples moves by
    // 0.0125 each. The next update measures from where the ramp really ended, so rounding doesn't
    // build up. The lower limit of 1 avoids a division by zero for an empty block.
    const auto length = static_cast<float> (std::max (numSamples, 1));
    mixStep = (params.mix - mix) / length;
    trimStep = (params.trim - trim) / length;
    levelStep = (records[static_cast<size_t> (current)].levelCompensation - level) / length;
}

// Brings one mode's filters up to date with params. The costly redesign is skipped while drive,
// texture, tone and bias are exactly those of the mode's last design, which is remembered per
// mode.
void DrivePedal::design (int mode) noexcept
{
    const auto m = static_cast<size_t> (mode);
    const auto& last = designedFor[m];
    // Mix and trim ramp in the block loop; everything else the design reads.
    const bool same = designValid[m] && last.drive == params.drive && last.texture == params.texture &&
                      last.tone == params.tone && last.bias == params.bias;
    if (!same)
    {
        designFilters (mode);
        designedFor[m] = params;
        designValid[m] = true;
    }

    // Runs even when the design was reused: both channels receive the coefficients, and this is
    // the regular point at which decayed filter and smoother states are flushed to zero.
    const auto& d = records[m].designs;
    for (auto& state : states[m])
    {
        for (size_t i = 0; i < d.size(); ++i)
        {
            state.filters[i].c = d[i];
            state.filters[i].flushDenormals();
        }
        flush (state.low.value);
        flush (state.mid.value);
        flush (state.feedbackSmoother.value);
    }
}

// Computes a mode's coefficients, pre-gain and level compensation into its record. The audio
// history is left alone, so a parameter change doesn't restart the filters.
void DrivePedal::designFilters (int mode) noexcept
{
    const double rate = sampleRate;
    // The clamped t is used as an exponent and keeps the low-pass corners within their intended
    // span; the shelves of clean take the tone as it is.
    const double t = std::clamp (double (params.tone), 0.0, 1.0);
    const double tone = params.tone;
    auto& record = records[static_cast<size_t> (mode)];
    auto& d = record.designs;
    const BiquadCoefficients identity;

    // Slots a mode doesn't set get the default coefficients, so design can copy every slot without
    // knowing which ones the mode uses.
    d[input] = d[second] = d[postA] = d[postB] = d[postC] = identity;
    switch (mode)
    {
        case clean:
            d[input] = design::onePoleHighPass (rate, 10.0);
            // The two shelves tilt against each other around tone 0.5, where both have 0 dB. Tone
            // 0.75 gives -3 dB below 300 Hz and +3 dB above 2500 Hz.
            d[postA] = design::lowShelf (rate, 300.0, 0.7071, (0.5 - tone) * 12.0);
            d[postB] = design::highShelf (rate, 2500.0, 0.7071, (tone - 0.5) * 12.0);
            break;
        case tube:
            d[input] = design::onePoleHighPass (rate, 40.0);
            d[second] = design::onePoleLowPass (rate, 10000.0);
            d[postA] = design::peaking (rate, 750.0, 0.7, 2.5);
            // The tone moves the corner by equal ratios: 2500 Hz at 0, about 5477 Hz at 0.5 and
            // 12000 Hz at 1.
            d[postB] = design::lowPass (rate, 2500.0 * std::pow (4.8, t), 0.6);
            break;
        case crunch:
            d[input] = design::onePoleHighPass (rate, 720.0);
            d[second] = design::onePoleLowPass (rate, 5500.0);
            d[postA] = design::peaking (rate, 1000.0, 0.8, 4.0);
            // Spans 1400 to 7500 Hz, since 1400 * 75 / 14 = 7500; tone 0.5 lands at their
            // geometric mean, about 3240 Hz.
            d[postB] = design::lowPass (rate, 1400.0 * std::pow (75.0 / 14.0, t), 0.7);
            d[postC] = design::onePoleLowPass (rate, 9000.0);
            break;
        case fuzz:
            d[input] = design::onePoleHighPass (rate, 90.0);
            d[postA] = design::lowPass (rate, 5500.0, 0.7);
            // These two run side by side on the output of postA, not in series. The tone sets
            // their balance in fuzzCore and runFuzz, so it changes no coefficient here.
            d[postB] = design::lowPass (rate, 900.0, 0.6);
            d[postC] = design::highPass (rate, 1100.0, 0.6);
            break;
        case broken:
            d[input] = design::onePoleHighPass (rate, 60.0);
            d[postA] = design::peaking (rate, 1700.0, 2.2, double (params.texture) * 5.0);
            d[postB] = design::lowPass (rate, 1500.0 * std::pow (6.0, t), 0.7);
            break;
        case abyss:
        default:
            d[input] = design::onePoleHighPass (rate, 30.0);
            d[postA] = design::lowPass (rate, 7500.0, 0.6);
            break;
    }

    record.preGain = preGain (mode, params.drive);
    record.levelCompensation = dsp::levelCompensation (table, mode, params.drive);

    // Broken follows its input faster than the other modes. The envelope is read only by the tube
    // and broken shapers; the other modes just carry it.
    const double attackSeconds = mode == broken ? 0.001 : 0.003;
    const double releaseSeconds = mode == broken ? 0.090 : 0.080;
    for (auto& state : states[static_cast<size_t> (mode)])
    {
        state.envelope.setTimes (rate, attackSeconds, releaseSeconds);
        state.low.amount = amount180;
        state.mid.amount = amount2400;
        state.feedbackSmoother.amount = amount3200;
    }
}

// One sample through a mode without level, mix or trim. The input filter runs here for every mode,
// so the cores start from its output u. Crunch also needs the unfiltered x.
float DrivePedal::core (int mode, ChannelState& s, float x) noexcept
{
    const float gain = records[static_cast<size_t> (mode)].preGain;
    const float u = s.filters[input].process (x);
    switch (mode)
    {
        case clean:
            return cleanCore (s, u, gain);
        case tube:
            return tubeCore (s, u, gain);
        case crunch:
            return crunchCore (s, x, u, gain);
        case fuzz:
            return fuzzCore (s, u, gain);
        case broken:
            return brokenCore (s, u, gain);
        case abyss:
        default:
            return abyssCore (s, u, gain);
    }
}

// The squared term adds an asymmetric part whose offset the DC blocker then removes. Dividing by
// gain undoes the drive, so quiet signals keep their level and only peaks beyond the knee are
// bent.
float DrivePedal::cleanCore (ChannelState& s, float u, float gain) const noexcept
{
    auto& f = s.filters;
    const float v = shape::softClip (u * gain, 0.8f - params.bias * 0.35f);
    const float w = s.dc.process (v + params.texture * 0.12f * v * v) / gain;
    return f[postB].process (f[postA].process (w));
}

float DrivePedal::tubeCore (ChannelState& s, float u, float gain) const noexcept
{
    auto& f = s.filters;
    const float g = f[second].process (u) * gain;
    const float e = std::min (s.envelope.process (g), 2.0f);
    // The bias point sinks as the envelope rises: bias 0.15, texture 0.3 and e = 1 give 0.175 -
    // 0.18 = -0.005. The cap of 2 on e limits how far it can go.
    const float b = (params.bias * 0.5f + 0.1f) - params.texture * 0.6f * e;
    // Subtracting the shaper's value at b makes the output zero for g = 0, wherever the envelope
    // has moved the bias point.
    const float w = s.dc.process (shape::asymmetricExp (g + b) - shape::asymmetricExp (b));
    return f[postB].process (f[postA].process (w));
}

// Crunch feeds the dry input x beside the filtered u into its second filter.
float DrivePedal::crunchCore (ChannelState& s, float x, float u, float gain) const noexcept
{
    auto& f = s.filters;
    const float g = f[second].process (u * gain + x * 0.6f);
    const float p = params.texture * 4.0f + 2.0f;
    float w;
    if (g >= 0.0f)
        w = shape::rootSaturate (g, p);
    else
    {
        // The negative half saturates at k times the positive limit, while the slope around zero
        // stays equal because k cancels there. Bias 0.15 gives k = 0.9325, and bias 1 still leaves
        // 0.55 to divide by.
        const float k = 1.0f - params.bias * 0.45f;
        w = k * shape::rootSaturate (g / k, p);
    }
    return f[postC].process (f[postB].process (f[postA].process (s.dc.process (w))));
}

float DrivePedal::fuzzCore (ChannelState& s, float u, float gain) const noexcept
{
    auto& f = s.filters;
    const float texture = params.texture;
    const float bias = params.bias;
    const float b = bias * 0.8f;
    float v = u * gain + b;
    if (v < 0.0f)
        v *= 1.0f - bias * 0.6f;
    // With no input v equals b, so for a bias of zero or more t is zero and the pedal is silent at
    // rest.
    const float t = std::tanh (v) - std::tanh (b);
    // One signal, two shapes: the saturator keeps the sign of t, while the absolute value
    // rectifies it and so adds even harmonics. Texture 0.3 weighs them 0.85 to 0.27.
    const float a = 2.5f * t;
    const float w =
        shape::rootSaturate (a, 4.0f) * (1.0f - texture * 0.5f) + std::fabs (std::tanh (1.5f * t)) * texture * 0.9f;
    const float z = f[postA].process (s.dc.process (w));
    const float tone = params.tone;
    // Crossfades the parallel low-pass and high-pass. Tone 0.5 takes half of the first and 0.6 of
    // the second.
    return (1.0f - tone) * f[postB].process (z) + f[postC].process (z) * tone * 1.2f;
}

float DrivePedal::brokenCore (ChannelState& s, float u, float gain) const noexcept
{
    auto& f = s.filters;
    const float texture = params.texture;
    // wander moves the logistic state on, so it must be called exactly once per sample and its
    // result reused for everything that depends on q.
    const float q = wander (s);
    const float g = (1.0f - texture * 0.3f * q) * u * gain;
    const float e = std::min (s.envelope.process (g), 1.5f);
    // Inputs smaller than the dead zone vanish, which gates quiet passages. Texture 0.3 and q =
    // 0.5 give 0.14 * 0.3 = 0.042, and at texture 0 there is no gap at all.
    const float deadZone = (q * 0.2f + 0.04f) * texture;
    const float k = 1.0f - texture * 0.35f * q;
    // Positive values saturate at k, which wanders with q, and negative ones at a fixed 0.55.
    // Dividing before tanh and multiplying after it changes the limit but not the slope at zero.
    const auto shaper = [deadZone, k] (float v)
    {
        v = v > 0.0f ? std::max (v - deadZone, 0.0f) : std::min (v + deadZone, 0.0f);
        return v >= 0.0f ? std::tanh (v / k) * k : std::tanh (v / 0.55f) * 0.55f;
    };
    // The bias point moves with the wandering q; its own image is taken
    // off so that the pedal stays silent without input instead of
    // putting out q's wobble.
    const float operatingPoint = params.bias * 0.5f;
    const float w = shaper (texture * 0.5f * e + operatingPoint + g) - shaper (operatingPoint);
    return f[postB].process (f[postA].process (s.dc.process (w)));
}

// The logistic map stepped once a period and smoothed every sample: Broken's wandering operating point q.
float DrivePedal::wander (ChannelState& s) const noexcept
{
    if (--s.logisticCounter <= 0)
    {
        s.logisticCounter = logisticPeriod;
        // The factor 3.91 lies in the map's chaotic range, so the values wander without settling.
        // Their peak is 3.91 / 4 = 0.9775, and the lower clamp keeps them off 0, where the map
        // would stay for good.
        s.logistic = std::clamp (3.91f * s.logistic * (1.0f - s.logistic), 0.001f, 0.999f);
    }
    s.smoothedLogistic += (s.logistic - s.smoothedLogistic) * logisticSmoothing;
    return s.smoothedLogistic;
}

float DrivePedal::abyssCore (ChannelState& s, float u, float gain) const noexcept
{
    const float texture = params.texture;
    // Splits u into three bands by subtraction, so low + mid + high gives u again: a one-pole at
    // 180 Hz takes the low, another at 2400 Hz takes the mid from what is left.
    s.low.value += (u - s.low.value) * s.low.amount;
    const float low = s.low.value;
    const float highPassed = u - low;
    s.mid.value += (highPassed - s.mid.value) * s.mid.amount;
    const float mid = s.mid.value;
    const float high = highPassed - mid;

    const float b = params.bias * 1.2f;
    // Each band has its own shape: the high is rectified and saturated, the low saturated with
    // only the square root of the gain, the mid folded by a sine. Taking off sin(b) leaves zero
    // for silence, and the rectified part's offset goes to the DC blocker.
    const float y = std::tanh (std::fabs (2.0f * gain * high)) * 0.7f * (params.tone * 0.8f + 0.2f) +
                    std::tanh (std::sqrt (gain) * 1.5f * low) * 0.6f +
                    (std::sin (mid * gain * (texture * 3.0f + 1.0f) + b) - std::sin (b)) * 0.8f;
    // Stores y in the ring as well as reading the echo, so it runs once per sample.
    const float feedback = feedbackRing (s, y);
    return s.filters[postA].process (s.dc.process (y * 0.7f + feedback * 0.5f));
}

// Abyss's feedback ring: returns the sample from feedbackDistance ago and
// writes y plus its smoothed, saturated echo.
float DrivePedal::feedbackRing (ChannelState& s, float y) const noexcept
{
    // With a ring of 960 and a distance of 417, write index 100 reads from -317 + 960 = 643.
    int readIndex = s.writeIndex - feedbackDistance;
    if (readIndex < 0)
        readIndex += ringLength;
    const float feedback = s.ring[static_cast<size_t> (readIndex)];
    s.feedbackSmoother.value += (feedback - s.feedbackSmoother.value) * s.feedbackSmoother.amount;
    // The tanh bounds the echo, and its weight is at most 0.75 for a texture up to 1, so repeats
    // die away. The smoother dulls each repeat a little more; the caller gets the raw sample from
    // before it.
    s.ring[static_cast<size_t> (s.writeIndex)] =
        std::tanh (s.feedbackSmoother.value) * (params.texture * 0.4f + 0.35f) + y;
    if (++s.writeIndex >= ringLength)
        s.writeIndex = 0;
    return feedback;
}

// One sample of one channel, with any channel but 0 using the second state. The stage blend isn't
// applied here, and the ramps stand still until advance.
float DrivePedal::process (int channel, float x) noexcept
{
    const size_t c = channel == 0 ? 0 : 1;
    const float y = variants.render (
        [this, c, x] (int mode, bool current)
        {
            const float shaped = core (mode, states[static_cast<size_t> (mode)][c], x);
            // Only the current mode follows the ramped level. Another mode rendered during a fade
            // keeps the compensation stored with its own design.
            return shaped * (current ? level : records[static_cast<size_t> (mode)].levelCompensation);
        });
    // Trim scales the dry share too: at mix 0 the result is x * trim.
    return ((y - x) * mix + x) * trim;
}

// Called once per sample after all channels have been processed. Calling it per channel would run
// the ramps of a stereo signal at twice their speed.
void DrivePedal::advance() noexcept
{
    mix += mixStep;
    trim += trimStep;
    level += levelStep;
    variants.advance();
}

// Processes one or two channels in place after an update for the same n. The scratch arrays hold
// maxBlock samples per channel, so longer blocks take the per-sample path as well.
void DrivePedal::processBlock (float* const* data, int channels, int n, const float* blend) noexcept
{
    // A mode fade runs through the per-sample path; it lasts 20 ms.
    if (n > maxBlock || variants.fading())
    {
        blendPerSample (*this, data, channels, n, blend);
        return;
    }

    // Each value is stored before advance moves it, so sample i sees the same mix, trim and level
    // as on the per-sample path. All channels then share these arrays.
    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<size_t> (i);
        blockMix[k] = mix;
        blockTrim[k] = trim;
        blockLevel[k] = level;
        advance();
    }
    // The mode passes only read data. It keeps the dry signal until finish overwrites it, which
    // needs that signal for the mix and the blend.
    if (channels == 2)
        runMode<2> (variants.current, data, n);
    else
        runMode<1> (variants.current, data, n);
    // Each mode's pass leaves its output in modeOutput.
    for (int c = 0; c < std::min (channels, 2); ++c)
        finish (data[c], modeOutput.data() + c * maxBlock, n, blend);
}

template <int N>
void DrivePedal::runMode (int mode, float* const* data, int n) noexcept
{
    switch (mode)
    {
        case clean:
            runClean<N> (data, n);
            break;
        case tube:
            runTube<N> (data, n);
            break;
        case crunch:
            runCrunch<N> (data, n);
            break;
        case fuzz:
            runFuzz<N> (data, n);
            break;
        case broken:
            runBroken<N> (data, n);
            break;
        // With a distance of 417, a block of 500 samples would run as pieces of 417 and 83.
        case abyss:
        default:
            // The feedback ring is read feedbackDistance samples back: pieces
            // no longer than that read only what earlier pieces wrote.
            for (int first = 0; first < n; first += feedbackDistance)
                runAbyss<N> (data, first, std::min (feedbackDistance, n - first));
            break;
    }
}

// "Clean" as in core(): the input filter up to the soft clipper's shoulder
// argument, its tanh over the block, then the clipper, the DC blocker and the
// post filters (one skewed chain).
template <int N>
void DrivePedal::runClean (float* const* data, int n) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    // The filter states are loaded into local lanes here and stored back at the end. Without the
    // store the next block, on either path, would resume from old history.
    auto& s = states[clean];
    const float gain = records[clean].preGain;
    const float texture = params.texture;
    const float knee = 0.8f - params.bias * 0.35f;
    const float width = 1.0f - knee;
    auto inputFilter = BiquadLanes<N>::load (slotOf (s, input));
    auto postAFilter = BiquadLanes<N>::load (slotOf (s, postA));
    auto postBFilter = BiquadLanes<N>::load (slotOf (s, postB));
    auto dc = DcLanes<N>::load (dcOf (s));
    float* driven = shaperInput.data();
    float* shoulder = shaperInput.data() + N * n;
    for (int i = 0; i < n; ++i)
    {
        const T v = inputFilter.process (read<N> (data, i)) * gain;
        put<N> (driven, i, v);
        // Computed for every sample, also below the knee where it goes unused, so that the tanh
        // can run over the whole array without a branch.
        put<N> (shoulder, i, (magnitude (v) - knee) / width);
    }
    fastmath::tanh (shoulder, shoulder, N * n);
    chain<N> (
        n,
        [&] (int i)
        {
            const T v = get<N> (driven, i);
            // At bias 0 the knee is 0.8 and the width 0.2: v = 1.2 gives a shoulder argument of 2,
            // tanh of about 0.964 and so 0.993. The sign is put back by the select, since the
            // shoulder was built from the magnitude.
            const T bent = knee + width * get<N> (shoulder, i);
            const T clipped = select (magnitude (v) <= T{} + knee, v, select (v < T{}, -bent, bent));
            return dc.process (clipped + texture * 0.12f * clipped * clipped) / gain;
        },
        [this] (int i, T y) { keep<N> (i, y); }, postAFilter, postBFilter);

    inputFilter.store (slotOf (s, input));
    postAFilter.store (slotOf (s, postA));
    postBFilter.store (slotOf (s, postB));
    dc.store (dcOf (s));
}

// "Tube" as in core(), in three passes: the filters and the envelope up to
// the shaper's two arguments, both exponentials over the block, then the DC
// blocker and the post filters. The filters of each pass run as one skewed
// chain (lanes::chain).
template <int N>
void DrivePedal::runTube (float* const* data, int n) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    auto& s = states[tube];
    const float gain = records[tube].preGain;
    const float texture = params.texture;
    const float bias = params.bias;
    auto inputFilter = BiquadLanes<N>::load (slotOf (s, input));
    auto secondFilter = BiquadLanes<N>::load (slotOf (s, second));
    auto postAFilter = BiquadLanes<N>::load (slotOf (s, postA));
    auto postBFilter = BiquadLanes<N>::load (slotOf (s, postB));
    const auto envelopeOf = [&s] (int c) -> EnvelopeFollower& { return s[static_cast<size_t> (c)].envelope; };
    auto envelope = EnvelopeLanes<N>::load (envelopeOf);
    auto dc = DcLanes<N>::load (dcOf (s));
    // The shaper's arguments side by side: g + b in the first half, b in the second.
    float* shifted = shaperInput.data();
    // Starts right behind the first half, so the single array call covers both. Two lanes of 64
    // samples put it at 128, and the call runs over 256 floats.
    float* offset = shaperInput.data() + N * n;

    chain<N> (
        n, [data] (int i) { return read<N> (data, i); },
        [&] (int i, T y)
        {
            const T g = y * gain;
            // The envelope sees the signal after the gain and both filters, as in tubeCore, and
            // its cap has to match the one there.
            const T e = atMost (envelope.process (g), 2.0f);
            const T b = (bias * 0.5f + 0.1f) - texture * 0.6f * e;
            put<N> (shifted, i, g + b);
            put<N> (offset, i, b);
        },
        inputFilter, secondFilter);
    fastmath::asymmetricExp (shifted, shifted, 2 * N * n);
    chain<N> (
        n, [&] (int i) { return dc.process (get<N> (shifted, i) - get<N> (offset, i)); },
        [this] (int i, T y) { keep<N> (i, y); }, postAFilter, postBFilter);

    inputFilter.store (slotOf (s, input));
    secondFilter.store (slotOf (s, second));
    postAFilter.store (slotOf (s, postA));
    postBFilter.store (slotOf (s, postB));
    envelope.store (envelopeOf);
    dc.store (dcOf (s));
}

// "Crunch" as in core(), in three passes: the input filters up to the
// saturator's argument, the saturator over the block, then the DC blocker
// and the post filters (one skewed chain). The saturator keeps the sign of its argument, so the negative half's scaling
// is chosen after the array call by the sign of the result.
template <int N>
void DrivePedal::runCrunch (float* const* data, int n) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    auto& s = states[crunch];
    const float gain = records[crunch].preGain;
    const float p = params.texture * 4.0f + 2.0f;
    const float k = 1.0f - params.bias * 0.45f;
    auto inputFilter = BiquadLanes<N>::load (slotOf (s, input));
    auto secondFilter = BiquadLanes<N>::load (slotOf (s, second));
    auto postAFilter = BiquadLanes<N>::load (slotOf (s, postA));
    auto postBFilter = BiquadLanes<N>::load (slotOf (s, postB));
    auto postCFilter = BiquadLanes<N>::load (slotOf (s, postC));
    auto dc = DcLanes<N>::load (dcOf (s));
    float* v = shaperInput.data();
    // The second filter takes the dry input beside the first one's output: two sections side by side, not a chain.
    for (int i = 0; i < n; ++i)
    {
        const T x = read<N> (data, i);
        // The dry share joins after the gain, so the drive doesn't scale it. The order and the
        // factor 0.6 are those of crunchCore.
        const T g = secondFilter.process (inputFilter.process (x) * gain + x * 0.6f);
        put<N> (v, i, select (g >= T{}, g, g / k));
    }
    fastmath::rootSaturate (v, v, N * n, p);
    chain<N> (
        n,
        [v, &dc, k] (int i)
        {
            // The division by k is undone only for negative results, matching the select before
            // the array call.
            const T r = get<N> (v, i);
            return dc.process (select (r >= T{}, r, k * r));
        },
        [this] (int i, T y) { keep<N> (i, y); }, postAFilter, postBFilter, postCFilter);

    inputFilter.store (slotOf (s, input));
    secondFilter.store (slotOf (s, second));
    postAFilter.store (slotOf (s, postA));
    postBFilter.store (slotOf (s, postB));
    postCFilter.store (slotOf (s, postC));
    dc.store (dcOf (s));
}

// "Fuzz" as in core(): the input filter up to the first tanh, the tanh, the
// saturator and the second tanh over the block, then the DC blocker and the
// post filters.
template <int N>
void DrivePedal::runFuzz (float* const* data, int n) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    auto& s = states[fuzz];
    const float gain = records[fuzz].preGain;
    const float texture = params.texture;
    const float tone = params.tone;
    const float b = params.bias * 0.8f;
    const float negativeScale = 1.0f - params.bias * 0.6f;
    // The tanh of the resting point is constant for the block, so it is worked out once instead of
    // per sample.
    const float offset = std::tanh (b);
    auto inputFilter = BiquadLanes<N>::load (slotOf (s, input));
    auto postAFilter = BiquadLanes<N>::load (slotOf (s, postA));
    auto postBFilter = BiquadLanes<N>::load (slotOf (s, postB));
    auto postCFilter = BiquadLanes<N>::load (slotOf (s, postC));
    auto dc = DcLanes<N>::load (dcOf (s));
    const int count = N * n;
    float* saturated = shaperInput.data();
    float* folded = shaperInput.data() + count;
    for (int i = 0; i < n; ++i)
    {
        const T v = inputFilter.process (read<N> (data, i)) * gain + b;
        put<N> (saturated, i, select (v < T{}, v * negativeScale, v));
    }
    fastmath::tanh (saturated, saturated, count);
    // The two shapers need different multiples of the same t, so the loop reuses the first array
    // for one and fills the second with the other. t must be taken before its slot is overwritten.
    for (int j = 0; j < count; ++j)
    {
        const float t = saturated[j] - offset;
        saturated[j] = 2.5f * t;
        folded[j] = 1.5f * t;
    }
    fastmath::rootSaturate (saturated, saturated, count, 4.0f);
    fastmath::tanh (folded, folded, count);
    for (int j = 0; j < count; ++j)
        saturated[j] = saturated[j] * (1.0f - texture * 0.5f) + std::fabs (folded[j]) * texture * 0.9f;
    // Only postA belongs to the chain. The low-pass and the high-pass both take its output z, so
    // they run in the closing step and are mixed there by the tone.
    chain<N> (
        n, [&] (int i) { return dc.process (get<N> (saturated, i)); },
        [&] (int i, T z)
        { keep<N> (i, (1.0f - tone) * postBFilter.process (z) + postCFilter.process (z) * tone * 1.2f); },
        postAFilter);

    inputFilter.store (slotOf (s, input));
    postAFilter.store (slotOf (s, postA));
    postBFilter.store (slotOf (s, postB));
    postCFilter.store (slotOf (s, postC));
    dc.store (dcOf (s));
}

// "Broken" as in core(): the input filter, the wandering operating point and
// the envelope up to the dead zone and the two tanh arguments, both tanh over
// the block, then the DC blocker and the post filters (one skewed chain).
// The logistic map steps per channel, since a channel that sat out mono
// blocks keeps its own count.
template <int N>
void DrivePedal::runBroken (float* const* data, int n) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    auto& s = states[broken];
    const float gain = records[broken].preGain;
    const float texture = params.texture;
    const float operatingPoint = params.bias * 0.5f;
    auto inputFilter = BiquadLanes<N>::load (slotOf (s, input));
    auto postAFilter = BiquadLanes<N>::load (slotOf (s, postA));
    auto postBFilter = BiquadLanes<N>::load (slotOf (s, postB));
    const auto envelopeOf = [&s] (int c) -> EnvelopeFollower& { return s[static_cast<size_t> (c)].envelope; };
    auto envelope = EnvelopeLanes<N>::load (envelopeOf);
    auto dc = DcLanes<N>::load (dcOf (s));
    // Smoothing runs on both lanes at once, so the map's values are gathered from the channel
    // states and scattered back after the loop.
    T logistic = Lanes<N>::gather ([&s] (int c) { return s[static_cast<size_t> (c)].logistic; });
    T wandering = Lanes<N>::gather ([&s] (int c) { return s[static_cast<size_t> (c)].smoothedLogistic; });
    const int count = N * n;
    // The shaped argument and the operating point's image, then the scale each is taken back by.
    float* shaped = shaperInput.data();
    // Four arrays of count floats in a row. The two tanh arguments must stay next to each other,
    // because one call of 2 * count covers both.
    float* image = shaped + count;
    float* shapedScale = image + count;
    float* imageScale = shapedScale + count;
    // The dead zone without branches: a value that would cross zero is held at zero. With a zone
    // of 0.042, 0.1 becomes 0.058 and -0.03 becomes 0.
    const auto deadZoned = [] (T v, T deadZone)
    {
        const T above = v - deadZone, below = v + deadZone;
        return select (v > T{}, select (above < T{}, T{}, above), select (T{} < below, T{}, below));
    };
    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < N; ++c)
        {
            // A reference into the state, so the counter is already up to date when the loop ends
            // and needs no store below.
            int& counter = s[static_cast<size_t> (c)].logisticCounter;
            if (--counter <= 0)
            {
                counter = logisticPeriod;
                const float l = laneOf (logistic, c);
                setLane (logistic, c, std::clamp (3.91f * l * (1.0f - l), 0.001f, 0.999f));
            }
        }
        // Follows the map's step, as in wander, so a new value already counts in the sample that
        // made it.
        wandering += (logistic - wandering) * logisticSmoothing;
        const T q = wandering;
        const T g = (1.0f - texture * 0.3f * q) * inputFilter.process (read<N> (data, i)) * gain;
        const T e = atMost (envelope.process (g), 1.5f);
        const T deadZone = (q * 0.2f + 0.04f) * texture;
        const T k = 1.0f - texture * 0.35f * q;
        const T v = deadZoned (texture * 0.5f * e + operatingPoint + g, deadZone);
        const T o = deadZoned (T{} + operatingPoint, deadZone);
        const T narrow = T{} + 0.55f;
        // tanh(v / k) * k is split in two: the quotient goes into the array call, and the factor
        // is kept for the chain to multiply back.
        put<N> (shaped, i, select (v >= T{}, v / k, v / narrow));
        put<N> (image, i, select (o >= T{}, o / k, o / narrow));
        put<N> (shapedScale, i, select (v >= T{}, k, narrow));
        put<N> (imageScale, i, select (o >= T{}, k, narrow));
    }
    fastmath::tanh (shaped, shaped, 2 * count);
    chain<N> (
        n,
        [&] (int i) {
            return dc.process (get<N> (shaped, i) * get<N> (shapedScale, i) -
                               get<N> (image, i) * get<N> (imageScale, i));
        },
        [this] (int i, T y) { keep<N> (i, y); }, postAFilter, postBFilter);

    Lanes<N>::scatter (logistic, [&s] (int c, float v) { s[static_cast<size_t> (c)].logistic = v; });
    Lanes<N>::scatter (wandering, [&s] (int c, float v) { s[static_cast<size_t> (c)].smoothedLogistic = v; });
    inputFilter.store (slotOf (s, input));
    postAFilter.store (slotOf (s, postA));
    postBFilter.store (slotOf (s, postB));
    envelope.store (envelopeOf);
    dc.store (dcOf (s));
}

// "Abyss" as in core() over one piece: the input filter, the band split and
// the feedback ring's reads and smoother up to the three tanh and the sine
// arguments, those over the piece, then the sum, the ring's writes, the DC
// blocker and the post filter.
template <int N>
void DrivePedal::runAbyss (float* const* data, int first, int n) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    auto& s = states[abyss];
    const float gain = records[abyss].preGain;
    const float texture = params.texture;
    const float b = params.bias * 1.2f;
    // Everything that holds still during the block is computed once here; the formulas are those
    // of abyssCore and feedbackRing.
    const float sineOffset = std::sin (b);
    const float lowGain = std::sqrt (gain) * 1.5f;
    const float highWeight = params.tone * 0.8f + 0.2f;
    const float midGain = texture * 3.0f + 1.0f;
    const float echo = texture * 0.4f + 0.35f;
    auto inputFilter = BiquadLanes<N>::load (slotOf (s, input));
    auto postAFilter = BiquadLanes<N>::load (slotOf (s, postA));
    auto dc = DcLanes<N>::load (dcOf (s));
    const auto valueOf = [&s] (OnePole ChannelState::*pole)
    { return Lanes<N>::gather ([&s, pole] (int c) { return (s[static_cast<size_t> (c)].*pole).value; }); };
    T low = valueOf (&ChannelState::low), mid = valueOf (&ChannelState::mid);
    T smoother = valueOf (&ChannelState::feedbackSmoother);
    // Channel 0 speaks for both, because designFilters gives every channel of a mode the same
    // amounts.
    const float lowAmount = s[0].low.amount, midAmount = s[0].mid.amount;
    const float smootherAmount = s[0].feedbackSmoother.amount;
    const int count = N * n;
    // Three tanh arguments side by side, then the sine's, then the ring's
    // reads; the third tanh's results become the ring's writes.
    float* highs = shaperInput.data();
    float* lows = highs + count;
    float* echoes = lows + count;
    float* sines = echoes + count;
    float* reads = sines + count;
    // Channel c's ring from `from` on, n samples with one wrap at most, to or from a scratch array.
    const auto ringSpan = [this, n] (int from, auto&& move)
    {
        // A ring of 960 read from -317 starts at 643. For n = 417 the first move takes the 317
        // samples up to the end, and the second takes 100 from index 0 and puts them behind those.
        from += from < 0 ? ringLength : 0;
        const int head = std::min (n, ringLength - from);
        move (from, 0, head);
        move (0, head, n - head);
    };
    // All reads happen before any write of this piece. That is sound only because n never exceeds
    // feedbackDistance.
    for (int c = 0; c < N; ++c)
    {
        const float* ring = s[static_cast<size_t> (c)].ring.data();
        ringSpan (s[static_cast<size_t> (c)].writeIndex - feedbackDistance,
                  [ring, reads, c] (int at, int i, int length)
                  {
                      for (int k = 0; k < length; ++k)
                          reads[N * (i + k) + c] = ring[at + k];
                  });
    }
    for (int i = 0; i < n; ++i)
    {
        const T u = inputFilter.process (read<N> (data, first + i));
        low += (u - low) * lowAmount;
        const T highPassed = u - low;
        mid += (highPassed - mid) * midAmount;
        const T high = highPassed - mid;
        const T feedback = get<N> (reads, i);
        // The smoother has to run in sample order, so it stays in this loop; only its tanh is left
        // to the array call.
        smoother += (feedback - smoother) * smootherAmount;
        put<N> (highs, i, magnitude (2.0f * gain * high));
        put<N> (lows, i, lowGain * low);
        put<N> (echoes, i, smoother);
        put<N> (sines, i, mid * gain * midGain + b);
    }
    fastmath::tanh (highs, highs, 3 * count);
    fastmath::sin (sines, sines, count);
    chain<N> (
        n,
        [&] (int i)
        {
            const T y = get<N> (highs, i) * 0.7f * highWeight + get<N> (lows, i) * 0.6f +
                        (get<N> (sines, i) - sineOffset) * 0.8f;
            // The slot held the echo's tanh and now takes the value bound for the ring, the same
            // sum feedbackRing writes. The ring itself is filled after the chain.
            put<N> (echoes, i, get<N> (echoes, i) * echo + y);
            return dc.process (y * 0.7f + get<N> (reads, i) * 0.5f);
        },
        [&] (int i, T y) { keep<N> (first + i, y); }, postAFilter);
    for (int c = 0; c < N; ++c)
    {
        auto& state = s[static_cast<size_t> (c)];
        float* ring = state.ring.data();
        ringSpan (state.writeIndex,
                  [ring, echoes, c] (int at, int i, int length)
                  {
                      for (int k = 0; k < length; ++k)
                          ring[at + k] = echoes[N * (i + k) + c];
                  });
        // Moves on only after the writes, which start at the old index: 900 + 417 wraps to 357 in
        // a ring of 960. Each channel keeps its own index.
        state.writeIndex = (state.writeIndex + n) % ringLength;
    }

    const auto storeValue = [&s] (OnePole ChannelState::*pole, T v)
    { Lanes<N>::scatter (v, [&s, pole] (int c, float x) { (s[static_cast<size_t> (c)].*pole).value = x; }); };
    storeValue (&ChannelState::low, low);
    storeValue (&ChannelState::mid, mid);
    storeValue (&ChannelState::feedbackSmoother, smoother);
    inputFilter.store (slotOf (s, input));
    postAFilter.store (slotOf (s, postA));
    dc.store (dcOf (s));
}

// Keeps sample i of the mode's output for finish().
template <int N, typename T>
void DrivePedal::keep (int i, T y) noexcept
{
    // Turns lanes side by side into one run per channel, channel c starting at c * maxBlock, which
    // is where processBlock points finish.
    lanes::Lanes<N>::scatter (y,
                              [this, i] (int c, float v) { modeOutput[static_cast<size_t> (c * maxBlock + i)] = v; });
}

// Level, mix, trim and the stage blend on one channel's block x of the mode's output y.
void DrivePedal::finish (float* __restrict x, const float* __restrict y, int n,
                         const float* __restrict blend) const noexcept
{
    // A blend of 0 leaves the dry sample and 1 gives the full pedal. For dry 0.5, a levelled y of
    // 0.9, mix 0.5 and trim 1, out is 0.7, and a blend of 0.25 yields 0.55. The input and output
    // arrays must not overlap, as __restrict promises.
    for (int i = 0; i < n; ++i)
    {
        const auto j = static_cast<size_t> (i);
        const float dry = x[i];
        const float out = ((y[i] * blockLevel[j] - dry) * blockMix[j] + dry) * blockTrim[j];
        x[i] = dry + (out - dry) * blend[i];
    }
}
} // namespace cindral::dsp
