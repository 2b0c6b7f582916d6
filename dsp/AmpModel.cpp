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
using lanes::dcOf;
using lanes::slotOf;

namespace
{
    constexpr float flushThreshold = 1.0e-25f;

    void flush (float& v) noexcept
    {
        if (std::fabs (v) < flushThreshold)
            v = 0.0f;
    }

    // Tone-stack corner frequencies of one model.
    struct ToneStack
    {
        double bassHz, midHz, midQ, trebleHz;
    };

    constexpr ToneStack toneStacks[AmpModel::numModels] = {
        { 110.0, 750.0, 0.7, 3200.0 }, { 90.0, 500.0, 0.6, 2800.0 },  { 120.0, 650.0, 0.8, 3600.0 },
        { 80.0, 400.0, 0.7, 2200.0 },  { 100.0, 700.0, 0.6, 2800.0 },
    };

    enum Slot
    {
        bassSlot = 6,
        midSlot = 7,
        trebleSlot = 8,
        presenceSlot = 13
    };
} // namespace

void AmpModel::ChannelState::clear() noexcept
{
    for (auto& filter : filters)
        filter.reset();
    first.reset();
    second.reset();
    dc.previousInput = dc.previousOutput = 0.0f;
    lowValue = 0.0f;
    integrator1 = integrator2 = 0.0f;
    updateCounter = 0;
}

AmpModel::AmpModel (bool isCalibrating)
    : calibrating (isCalibrating)
{
}

void AmpModel::prepare (double rate)
{
    sampleRate = rate;
    if (!calibrating)
        table = &ampCalibration();

    const auto dcPole = static_cast<float> (std::exp (-2.0 * pi * 8.0 / sampleRate));
    const auto voidLowAmount =
        static_cast<float> (1.0 - std::exp (-2.0 * pi * std::min (300.0, 0.47 * sampleRate) / sampleRate));
    for (size_t m = 0; m < states.size(); ++m)
        for (auto& state : states[m])
        {
            state.dc.pole = dcPole;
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

void AmpModel::update (const Parameters& parameters, int numSamples) noexcept
{
    params = parameters;
    const auto change = variants.update (std::clamp (parameters.model, 0, numModels - 1), sampleRate);
    const int current = variants.current;
    if (change == VariantFade::Change::first)
    {
        design (current);
        const auto& record = records[static_cast<size_t> (current)];
        outputGain = record.levelCompensation * record.outputLevel;
        drive = record.powerDrive;
    }
    else if (change == VariantFade::Change::started)
        for (auto& state : states[static_cast<size_t> (current)])
            state.clear();

    design (current);
    if (variants.fading())
        design (variants.previous);

    const auto& record = records[static_cast<size_t> (current)];
    const auto length = static_cast<float> (std::max (numSamples, 1));
    outputGainStep = (record.levelCompensation * record.outputLevel - outputGain) / length;
    driveStep = (record.powerDrive - drive) / length;
}

void AmpModel::design (int model) noexcept
{
    const auto m = static_cast<size_t> (model);
    const auto& last = designedFor[m];
    const bool same = designValid[m] && last.gain == params.gain && last.bass == params.bass &&
                      last.mid == params.mid && last.treble == params.treble && last.presence == params.presence &&
                      last.master == params.master;
    if (!same)
    {
        designFilters (model);
        designedFor[m] = params;
        designValid[m] = true;
    }
    const auto& d = records[m].designs;
    for (auto& state : states[m])
        for (size_t i = 0; i < d.size(); ++i)
        {
            state.filters[i].c = d[i];
            state.filters[i].flushDenormals();
        }
}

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
            record.preGain = decibelsToGain (24.0f * g) * 1.2f;
            d[0] = design::onePoleHighPass (rate, 60.0);
            d[1] = design::highShelf (rate, 2500.0, 0.7071, (1.0 - double (g)) * 4.0);
            d[9] = design::peaking (rate, 2200.0, 1.0, 2.5);
            break;
        case velvet:
            record.preGain = decibelsToGain (30.0f * g + 6.0f);
            d[0] = design::onePoleHighPass (rate, 80.0);
            d[1] = design::onePoleLowPass (rate, 7000.0);
            d[2] = design::onePoleLowPass (rate, 5000.0);
            d[9] = design::peaking (rate, 450.0, 0.8, 2.0);
            break;
        case iron:
            record.preGain = decibelsToGain (42.0f * g + 12.0f);
            d[0] = design::onePoleHighPass (rate, 100.0);
            d[1] = design::peaking (rate, 1400.0, 0.7, 6.0);
            d[2] = design::highPass (rate, 150.0, 0.7);
            d[3] = design::onePoleLowPass (rate, 6500.0);
            d[9] = design::peaking (rate, 2800.0, 1.2, 3.0);
            d[10] = design::peaking (rate, 90.0, 1.0, 2.5);
            break;
        case voidModel:
            record.preGain = decibelsToGain (34.0f * g + 8.0f);
            d[0] = design::onePoleHighPass (rate, 50.0);
            d[1] = design::lowPass (rate, 2400.0, 0.7);
            d[9] = design::peaking (rate, 210.0, 2.5, 5.0);
            d[10] = design::peaking (rate, 1350.0, 3.0, 4.0);
            d[12] = design::lowPass (rate, 4500.0, 0.6);
            break;
        case titan:
        default:
            record.preGain = decibelsToGain (24.0f * g + 12.0f);
            record.secondGain = decibelsToGain (14.0f * g + 6.0f);
            d[0] = design::highPass (rate, 120.0, 0.6);
            d[1] = design::highShelf (rate, 1600.0, 0.7071, 3.5);
            d[2] = design::onePoleHighPass (rate, 160.0);
            d[3] = design::onePoleLowPass (rate, 9000.0);
            d[4] = design::onePoleHighPass (rate, 230.0);
            d[5] = design::onePoleLowPass (rate, 7000.0);
            d[9] = design::peaking (rate, 330.0, 0.9, -3.0);
            d[10] = design::peaking (rate, 1900.0, 1.1, 2.5);
            d[11] = design::peaking (rate, 110.0, 0.7, 7.0);
            d[12] = design::lowPass (rate, 7500.0, 0.7071);
            break;
    }
    d[bassSlot] = design::lowShelf (rate, stack.bassHz, 0.7071, params.bass);
    d[midSlot] = design::peaking (rate, stack.midHz, stack.midQ, params.mid);
    d[trebleSlot] = design::highShelf (rate, stack.trebleHz, 0.7071, params.treble);
    d[presenceSlot] = design::highShelf (rate, 3800.0, 0.7071, double (params.presence) * 9.0);

    record.levelCompensation =
        calibrating || table == nullptr ? 1.0f : calibration::lookup ((*table)[static_cast<size_t> (model)], g);
    record.powerDrive = decibelsToGain (24.0f * params.master - 12.0f);
    record.outputLevel = decibelsToGain (30.0f * (params.master - 0.5f));
}

const BiquadCoefficients& AmpModel::slotDesign (int slot) const noexcept
{
    return records[static_cast<size_t> (variants.current)]
        .designs[static_cast<size_t> (std::clamp (slot, 0, numSlots - 1))];
}

double AmpModel::filterResponseDb (double frequency) const
{
    double sum = 0.0;
    for (const auto& coefficients : records[static_cast<size_t> (variants.current)].designs)
        sum += magnitudeDb (coefficients, sampleRate, frequency);
    return sum;
}

float AmpModel::core (int model, ChannelState& s, float x, float powerDrive) noexcept
{
    const auto& record = records[static_cast<size_t> (model)];
    const float gain = record.preGain;
    auto& f = s.filters;
    const auto tone = [&f] (float v) { return f[8].process (f[7].process (f[6].process (v))); };

    switch (model)
    {
        case glass:
        {
            const float a = f[1].process (f[0].process (x));
            float b = std::tanh (0.9f * gain * a) / 0.9f;
            b = b + 0.04f * b * b;
            const float z = f[13].process (f[9].process (tone (s.dc.process (b))));
            return shape::rootSaturate (z * powerDrive, 2.5f) / powerDrive;
        }
        case velvet:
        {
            const float a = f[1].process (f[0].process (x)) * gain;
            const float e1 = s.first.process (a);
            float b = shape::asymmetricExp (a / (e1 * 0.8f + 1.0f) + 0.15f) - shape::asymmetricExp (0.15f);
            b = std::tanh (1.5f * f[2].process (b)) / 1.5f;
            const float z = f[13].process (f[9].process (tone (s.dc.process (b)))) * powerDrive;
            const float e2 = s.second.process (z);
            return std::tanh (z / (e2 * 0.5f + 1.0f)) / powerDrive;
        }
        case iron:
        {
            const float a = f[1].process (f[0].process (x)) * gain;
            const float b = a >= 0.0f ? shape::rootSaturate (a, 3.0f) : 0.8f * shape::rootSaturate (a / 0.8f, 3.0f);
            const float c = 4.0f * f[3].process (f[2].process (b));
            const float d = 0.5f * shape::rootSaturate (c, 4.0f);
            const float z = f[13].process (f[9].process (tone (s.dc.process (d)))) * powerDrive;
            return f[10].process (std::tanh (z) / powerDrive);
        }
        case voidModel:
        {
            const float v0 = f[1].process (f[0].process (x));
            const float e1 = s.first.process (v0 * gain);
            if (--s.updateCounter <= 0)
            {
                s.updateCounter = 8;
                const double sweep = std::clamp (1.5 * double (e1), 0.0, 1.0);
                const double fc = std::clamp (350.0 * std::pow (7.5, sweep), 1.0, 0.47 * sampleRate);
                const double t = std::tan (pi * fc / sampleRate);
                const double a1 = 1.0 / (1.0 + t * (t + 1.0 / 3.0));
                s.svfA1 = static_cast<float> (a1);
                s.svfA2 = static_cast<float> (t * a1);
                s.svfA3 = static_cast<float> (t * t * a1);
            }
            const float v3 = v0 - s.integrator2;
            const float band = s.svfA1 * s.integrator1 + s.svfA2 * v3;
            const float low = s.integrator2 + s.svfA2 * s.integrator1 + s.svfA3 * v3;
            s.integrator1 = 2.0f * band - s.integrator1;
            s.integrator2 = 2.0f * low - s.integrator2;
            flush (s.integrator1);
            flush (s.integrator2);

            const float y = 0.8f * band + low;
            s.lowValue += (y - s.lowValue) * s.lowAmount;
            const float u = std::tanh ((y - s.lowValue) * gain) * 0.7f +
                            std::sin (std::clamp (0.6f * gain * s.lowValue, -3.0f, 3.0f));
            const float z =
                f[13].process (f[12].process (tone (f[10].process (f[9].process (s.dc.process (u)))))) * powerDrive;
            return std::tanh (z) / powerDrive;
        }
        case titan:
        default:
        {
            const float a = f[1].process (f[0].process (x)) * gain;
            const float b = shape::asymmetricExp (a + 0.2f) - shape::asymmetricExp (0.2f);
            const float c = f[3].process (f[2].process (b)) * record.secondGain;
            const float d = shape::rootSaturate (c, 2.5f);
            const float e = 2.0f * f[5].process (f[4].process (d));
            const float g = 0.6f * shape::rootSaturate (e, 3.0f);
            const float z = f[13].process (f[10].process (f[9].process (tone (s.dc.process (g))))) * powerDrive;
            const float w = z >= 0.0f ? std::tanh (z) : 0.92f * std::tanh (z / 0.92f);
            return f[12].process (f[11].process (w / powerDrive));
        }
    }
}

float AmpModel::process (int channel, float x) noexcept
{
    const size_t c = channel == 0 ? 0 : 1;
    const int current = variants.current;
    float y = core (current, states[static_cast<size_t> (current)][c], x, drive) * outputGain;
    if (variants.fading())
    {
        const int previous = variants.previous;
        const auto& record = records[static_cast<size_t> (previous)];
        y = variants.mix (y, core (previous, states[static_cast<size_t> (previous)][c], x, record.powerDrive) *
                                 record.levelCompensation * record.outputLevel);
    }
    return y;
}

void AmpModel::advance() noexcept
{
    outputGain += outputGainStep;
    drive += driveStep;
    variants.advance();
}

void AmpModel::processBlock (float* const* data, int channels, int n, const float* blend) noexcept
{
    const int current = variants.current;
    // A model fade runs through the per-sample path; it lasts 20 ms.
    if (n > maxBlock || variants.fading() || !(current == glass || current == iron || current == titan))
    {
        blendPerSample (*this, data, channels, n, blend);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<size_t> (i);
        blockGain[k] = outputGain;
        blockDrive[k] = drive;
        advance();
    }
    const bool stereo = channels == 2;
    if (current == glass)
        stereo ? runGlass<2> (data, n, blend) : runGlassInPasses<1> (data, n, blend);
    else if (current == iron)
        stereo ? runIron<2> (data, n, blend) : runIronInPasses<1> (data, n, blend);
    else
        stereo ? runTitan<2> (data, n, blend) : runTitanInPasses<1> (data, n, blend);
}

namespace
{
    // The working copies of a model's filters (the compiler keeps them in
    // registers, since they cannot alias the data), loaded and stored as one.
    template <int N, size_t... Slots>
    struct Filters
    {
        std::array<lanes::BiquadLanes<N>, sizeof...(Slots)> f;

        template <typename States>
        explicit Filters (States& s) noexcept
            : f{ lanes::BiquadLanes<N>::load (slotOf (s, Slots))... }
        {
        }

        template <typename States>
        void store (States& s) const noexcept
        {
            size_t k = 0;
            ((f[k++].store (slotOf (s, Slots))), ...);
        }

        // The filter in slot `slot`.
        template <size_t slot>
        lanes::BiquadLanes<N>& at() noexcept
        {
            constexpr size_t slots[] = { Slots... };
            size_t k = 0;
            while (slots[k] != slot)
                ++k;
            return f[k];
        }
    };
} // namespace

// Mono runs the same arithmetic as passes over the block in which each pair
// of neighbouring sections shares one register (lanes::cascade), shortening
// the chain of dependent operations; stereo keeps the sections in one loop,
// its two channels already filling the lanes.

// "Glass" as in core(), in passes: the input filters, the preamp tanh over
// the block, the filter network up to the power amp, its saturator over the
// block, then output gain and the stage blend.
template <int N>
void AmpModel::runGlass (float* const* data, int n, const float* blend) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    auto& s = states[glass];
    const float gain = records[glass].preGain;
    Filters<N, 0, 1, 6, 7, 8, 9, 13> f (s);
    auto& f0 = f.template at<0>();
    auto& f1 = f.template at<1>();
    auto& f6 = f.template at<6>();
    auto& f7 = f.template at<7>();
    auto& f8 = f.template at<8>();
    auto& f9 = f.template at<9>();
    auto& f13 = f.template at<13>();
    auto dc = DcLanes<N>::load (dcOf (s));
    float* v = shaped.data();
    for (int i = 0; i < n; ++i)
        put<N> (v, i, 0.9f * gain * f1.process (f0.process (read<N> (data, i))));
    fastmath::tanh (v, v, N * n);
    for (int i = 0; i < n; ++i)
    {
        T b = get<N> (v, i) / 0.9f;
        b = b + 0.04f * b * b;
        const T z = f13.process (f9.process (f8.process (f7.process (f6.process (dc.process (b))))));
        put<N> (v, i, z * blockDrive[static_cast<size_t> (i)]);
    }
    fastmath::rootSaturate25 (v, v, N * n);
    for (int i = 0; i < n; ++i)
        put<N> (v, i, get<N> (v, i) / blockDrive[static_cast<size_t> (i)]);
    finish<N> (data, v, n, blend);
    f.store (s);
    dc.store (dcOf (s));
}

// "Iron" as in core(), in passes around its three saturators. Each keeps the
// sign of its argument, so the negative half's scaling is chosen after the
// array call by the sign of the result.
template <int N>
void AmpModel::runIron (float* const* data, int n, const float* blend) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    auto& s = states[iron];
    const float gain = records[iron].preGain;
    Filters<N, 0, 1, 2, 3, 6, 7, 8, 9, 10, 13> f (s);
    auto& f0 = f.template at<0>();
    auto& f1 = f.template at<1>();
    auto& f2 = f.template at<2>();
    auto& f3 = f.template at<3>();
    auto& f6 = f.template at<6>();
    auto& f7 = f.template at<7>();
    auto& f8 = f.template at<8>();
    auto& f9 = f.template at<9>();
    auto& f10 = f.template at<10>();
    auto& f13 = f.template at<13>();
    auto dc = DcLanes<N>::load (dcOf (s));
    float* v = shaped.data();
    for (int i = 0; i < n; ++i)
    {
        const T a = f1.process (f0.process (read<N> (data, i))) * gain;
        put<N> (v, i, select (a >= T{}, a, a / 0.8f));
    }
    fastmath::rootSaturate (v, v, N * n, 3.0f);
    for (int i = 0; i < n; ++i)
    {
        const T r = get<N> (v, i);
        const T b = select (r >= T{}, r, 0.8f * r);
        put<N> (v, i, 4.0f * f3.process (f2.process (b)));
    }
    fastmath::rootSaturate (v, v, N * n, 4.0f);
    for (int i = 0; i < n; ++i)
    {
        const T d = 0.5f * get<N> (v, i);
        put<N> (v, i,
                f13.process (f9.process (f8.process (f7.process (f6.process (dc.process (d)))))) *
                    blockDrive[static_cast<size_t> (i)]);
    }
    fastmath::tanh (v, v, N * n);
    for (int i = 0; i < n; ++i)
        put<N> (v, i, f10.process (get<N> (v, i) / blockDrive[static_cast<size_t> (i)]));
    finish<N> (data, v, n, blend);
    f.store (s);
    dc.store (dcOf (s));
}

// "Titan" as in core(), in passes around its four shaping functions. The
// power amp's tanh keeps the sign of its argument, so its negative half's
// scaling is chosen after the array call by the sign of the result.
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
    Filters<N, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13> f (s);
    auto& f0 = f.template at<0>();
    auto& f1 = f.template at<1>();
    auto& f2 = f.template at<2>();
    auto& f3 = f.template at<3>();
    auto& f4 = f.template at<4>();
    auto& f5 = f.template at<5>();
    auto& f6 = f.template at<6>();
    auto& f7 = f.template at<7>();
    auto& f8 = f.template at<8>();
    auto& f9 = f.template at<9>();
    auto& f10 = f.template at<10>();
    auto& f11 = f.template at<11>();
    auto& f12 = f.template at<12>();
    auto& f13 = f.template at<13>();
    auto dc = DcLanes<N>::load (dcOf (s));
    float* v = shaped.data();
    for (int i = 0; i < n; ++i)
        put<N> (v, i, f1.process (f0.process (read<N> (data, i))) * gain + 0.2f);
    fastmath::asymmetricExp (v, v, N * n);
    for (int i = 0; i < n; ++i)
        put<N> (v, i, f3.process (f2.process (get<N> (v, i) - offset)) * secondGain);
    fastmath::rootSaturate25 (v, v, N * n);
    for (int i = 0; i < n; ++i)
        put<N> (v, i, 2.0f * f5.process (f4.process (get<N> (v, i))));
    fastmath::rootSaturate (v, v, N * n, 3.0f);
    for (int i = 0; i < n; ++i)
    {
        const T g = 0.6f * get<N> (v, i);
        const T z = f13.process (f10.process (f9.process (f8.process (f7.process (f6.process (dc.process (g))))))) *
                    blockDrive[static_cast<size_t> (i)];
        put<N> (v, i, select (z >= T{}, z, z / 0.92f));
    }
    fastmath::tanh (v, v, N * n);
    for (int i = 0; i < n; ++i)
    {
        const T t = get<N> (v, i);
        const T w = select (t >= T{}, t, 0.92f * t);
        put<N> (v, i, f12.process (f11.process (w / blockDrive[static_cast<size_t> (i)])));
    }
    finish<N> (data, v, n, blend);
    f.store (s);
    dc.store (dcOf (s));
}

template <int N>
void AmpModel::runGlassInPasses (float* const* data, int n, const float* blend) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    auto& s = states[glass];
    const float gain = records[glass].preGain;
    Filters<N, 0, 1, 6, 7, 8, 9, 13> f (s);
    auto& f0 = f.template at<0>();
    auto& f1 = f.template at<1>();
    auto& f6 = f.template at<6>();
    auto& f7 = f.template at<7>();
    auto& f8 = f.template at<8>();
    auto& f9 = f.template at<9>();
    auto& f13 = f.template at<13>();
    auto dc = DcLanes<N>::load (dcOf (s));
    float* v = shaped.data();
    // Pairs of sections run as passes over the block (two lanes of one register in mono).
    for (int i = 0; i < n; ++i)
        put<N> (v, i, read<N> (data, i));
    cascade (f0, f1, v, n);
    for (int i = 0; i < n; ++i)
        put<N> (v, i, 0.9f * gain * get<N> (v, i));
    fastmath::tanh (v, v, N * n);
    for (int i = 0; i < n; ++i)
    {
        T b = get<N> (v, i) / 0.9f;
        b = b + 0.04f * b * b;
        put<N> (v, i, f6.process (dc.process (b)));
    }
    cascade (f7, f8, v, n);
    cascade (f9, f13, v, n);
    for (int i = 0; i < n; ++i)
        put<N> (v, i, get<N> (v, i) * blockDrive[static_cast<size_t> (i)]);
    fastmath::rootSaturate25 (v, v, N * n);
    for (int i = 0; i < n; ++i)
        put<N> (v, i, get<N> (v, i) / blockDrive[static_cast<size_t> (i)]);
    finish<N> (data, v, n, blend);
    f.store (s);
    dc.store (dcOf (s));
}

template <int N>
void AmpModel::runIronInPasses (float* const* data, int n, const float* blend) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    auto& s = states[iron];
    const float gain = records[iron].preGain;
    Filters<N, 0, 1, 2, 3, 6, 7, 8, 9, 10, 13> f (s);
    auto& f0 = f.template at<0>();
    auto& f1 = f.template at<1>();
    auto& f2 = f.template at<2>();
    auto& f3 = f.template at<3>();
    auto& f6 = f.template at<6>();
    auto& f7 = f.template at<7>();
    auto& f8 = f.template at<8>();
    auto& f9 = f.template at<9>();
    auto& f10 = f.template at<10>();
    auto& f13 = f.template at<13>();
    auto dc = DcLanes<N>::load (dcOf (s));
    float* v = shaped.data();
    for (int i = 0; i < n; ++i)
        put<N> (v, i, read<N> (data, i));
    cascade (f0, f1, v, n);
    for (int i = 0; i < n; ++i)
    {
        const T a = get<N> (v, i) * gain;
        put<N> (v, i, select (a >= T{}, a, a / 0.8f));
    }
    fastmath::rootSaturate (v, v, N * n, 3.0f);
    for (int i = 0; i < n; ++i)
    {
        const T r = get<N> (v, i);
        put<N> (v, i, select (r >= T{}, r, 0.8f * r));
    }
    cascade (f2, f3, v, n);
    for (int i = 0; i < n; ++i)
        put<N> (v, i, 4.0f * get<N> (v, i));
    fastmath::rootSaturate (v, v, N * n, 4.0f);
    for (int i = 0; i < n; ++i)
        put<N> (v, i, f6.process (dc.process (0.5f * get<N> (v, i))));
    cascade (f7, f8, v, n);
    cascade (f9, f13, v, n);
    for (int i = 0; i < n; ++i)
        put<N> (v, i, get<N> (v, i) * blockDrive[static_cast<size_t> (i)]);
    fastmath::tanh (v, v, N * n);
    for (int i = 0; i < n; ++i)
        put<N> (v, i, f10.process (get<N> (v, i) / blockDrive[static_cast<size_t> (i)]));
    finish<N> (data, v, n, blend);
    f.store (s);
    dc.store (dcOf (s));
}

template <int N>
void AmpModel::runTitanInPasses (float* const* data, int n, const float* blend) noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    auto& s = states[titan];
    const auto& record = records[titan];
    const float gain = record.preGain;
    const float secondGain = record.secondGain;
    const float offset = shape::asymmetricExp (0.2f);
    Filters<N, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13> f (s);
    auto& f0 = f.template at<0>();
    auto& f1 = f.template at<1>();
    auto& f2 = f.template at<2>();
    auto& f3 = f.template at<3>();
    auto& f4 = f.template at<4>();
    auto& f5 = f.template at<5>();
    auto& f6 = f.template at<6>();
    auto& f7 = f.template at<7>();
    auto& f8 = f.template at<8>();
    auto& f9 = f.template at<9>();
    auto& f10 = f.template at<10>();
    auto& f11 = f.template at<11>();
    auto& f12 = f.template at<12>();
    auto& f13 = f.template at<13>();
    auto dc = DcLanes<N>::load (dcOf (s));
    float* v = shaped.data();
    for (int i = 0; i < n; ++i)
        put<N> (v, i, read<N> (data, i));
    cascade (f0, f1, v, n);
    for (int i = 0; i < n; ++i)
        put<N> (v, i, get<N> (v, i) * gain + 0.2f);
    fastmath::asymmetricExp (v, v, N * n);
    for (int i = 0; i < n; ++i)
        put<N> (v, i, get<N> (v, i) - offset);
    cascade (f2, f3, v, n);
    for (int i = 0; i < n; ++i)
        put<N> (v, i, get<N> (v, i) * secondGain);
    fastmath::rootSaturate25 (v, v, N * n);
    cascade (f4, f5, v, n);
    for (int i = 0; i < n; ++i)
        put<N> (v, i, 2.0f * get<N> (v, i));
    fastmath::rootSaturate (v, v, N * n, 3.0f);
    for (int i = 0; i < n; ++i)
        put<N> (v, i, dc.process (0.6f * get<N> (v, i)));
    cascade (f6, f7, v, n);
    cascade (f8, f9, v, n);
    cascade (f10, f13, v, n);
    for (int i = 0; i < n; ++i)
    {
        const T z = get<N> (v, i) * blockDrive[static_cast<size_t> (i)];
        put<N> (v, i, select (z >= T{}, z, z / 0.92f));
    }
    fastmath::tanh (v, v, N * n);
    for (int i = 0; i < n; ++i)
    {
        const T t = get<N> (v, i);
        const T w = select (t >= T{}, t, 0.92f * t);
        put<N> (v, i, w / blockDrive[static_cast<size_t> (i)]);
    }
    cascade (f11, f12, v, n);
    finish<N> (data, v, n, blend);
    f.store (s);
    dc.store (dcOf (s));
}

template <int N>
void AmpModel::finish (float* const* data, const float* powerAmp, int n, const float* blend) const noexcept
{
    using namespace lanes;
    using T = typename Lanes<N>::T;
    for (int i = 0; i < n; ++i)
    {
        const T x = read<N> (data, i);
        const T y = get<N> (powerAmp, i) * blockGain[static_cast<size_t> (i)];
        write<N> (data, i, x + (y - x) * blend[i]);
    }
}
} // namespace cindral::dsp
