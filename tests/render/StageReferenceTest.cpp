#include "StageReference.h"

#include "dsp/AmpModel.h"
#include "dsp/Calibration.h"
#include "dsp/DrivePedal.h"
#include "dsp/EachSimdLevel.h"
#include "dsp/SimdDispatch.h"
#include "tools/render/DemoPhrase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The drive pedal's and the amplifier's block paths (array shapers, two
// channels in one pass, skewed filter chains, on each instruction set)
// against the plain scalar rendering of the same formulas with the library's
// functions kept in StageReference.h. On the demo phrase and on a swept sine,
// each measured on its own, at 1x, 2x and 4x, mono and stereo, the difference
// stays 80 dB below the signal, and the calibration level of every mode and
// model stays within 0.1 dB.
//
// The amplifier's reference runs in double, so the bound holds it to its
// formulas' exact response: 80 dB is what its float filters in the delta
// form keep well inside (their rounding lies near the signal's last place)
// and what the plain transposed form misses by up to 20 dB at 4x. The drive's
// reference runs in float, like the stage; where that rendering is
// sensitive, its bound is what the reference does to itself when its input
// moves by one float step, plus 3 dB.
namespace
{
using namespace cindral::dsp;
namespace simd = cindral::dsp::simd;

constexpr double hostRate = 48000.0;
constexpr double phraseSeconds = 1.0;
constexpr double sweepSeconds = 0.4;

// The first chords of the demo phrase, then a logarithmic sweep from 40 Hz to 16 kHz at -6 dBFS.
std::vector<float> testSignal (double rate)
{
    const auto phrase = cindral::render::synthesiseDemoPhrase (rate);
    std::vector<float> x (phrase.getReadPointer (0),
                          phrase.getReadPointer (0) + static_cast<int> (phraseSeconds * rate));
    const int sweepLength = static_cast<int> (sweepSeconds * rate);
    double phase = 0.0;
    for (int i = 0; i < sweepLength; ++i)
    {
        const double f = 40.0 * std::pow (400.0, i / double (sweepLength));
        phase += 2.0 * 3.14159265358979323846 * f / rate;
        x.push_back (static_cast<float> (0.5 * std::sin (phase)));
    }
    return x;
}

// The first phraseSeconds of a test signal are the phrase, the rest the sweep.
int phraseLength (double rate) { return static_cast<int> (phraseSeconds * rate); }

struct Difference
{
    double errorEnergy = 0.0, nudgedEnergy = 0.0, signalEnergy = 0.0;
    static double db (double energy, double reference)
    {
        return 10.0 * std::log10 (std::max (energy, 1.0e-30) / reference);
    }
    double errorDb() const { return db (errorEnergy, signalEnergy); }
    // The scalar rendering against itself with every input sample one float step away.
    double nudgedDb() const { return db (nudgedEnergy, signalEnergy); }
    double boundDb() const { return std::max (-80.0, nudgedDb() + 3.0); }
};

// The phrase's and the sweep's differences.
struct Segments
{
    Difference phrase, sweep;
};

// Renders `input` (and, for stereo, a quieter copy running half a second
// later on the right) through both paths in chunks of 32 host samples.
template <typename Stage, typename Reference, typename Parameters>
Segments compare (const Parameters& parameters, int factor, int channels, const std::vector<float>& input)
{
    const double rate = hostRate * factor;
    Reference reference, nudged;
    Stage blockwise;
    reference.prepare (rate);
    blockwise.prepare (rate);
    nudged.prepare (rate);
    const int chunk = 32 * factor;
    const auto length = static_cast<int> (input.size());
    const int offset = static_cast<int> (0.5 * rate);
    std::vector<float> blend (static_cast<size_t> (chunk), 1.0f);
    std::vector<float> expected[2], actual[2];
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            expected[c].push_back (c == 0 ? input[static_cast<size_t> (i)]
                                          : 0.6f * input[static_cast<size_t> ((i + offset) % length)]);
    actual[0] = expected[0];
    actual[1] = expected[1];
    std::vector<float> moved[2] = { expected[0], expected[1] };
    for (auto& channel : moved)
        for (auto& x : channel)
            x = std::nextafter (x, 2.0f * x + 1.0f);

    Segments d;
    for (int start = 0; start + chunk <= length; start += chunk)
    {
        reference.update (parameters, chunk);
        blockwise.update (parameters, chunk);
        nudged.update (parameters, chunk);
        for (int i = start; i < start + chunk; ++i)
        {
            for (int c = 0; c < channels; ++c)
            {
                float& x = expected[c][static_cast<size_t> (i)];
                x += (reference.process (c, x) - x) * blend[0];
                float& m = moved[c][static_cast<size_t> (i)];
                m += (nudged.process (c, m) - m) * blend[0];
            }
            reference.advance();
            nudged.advance();
        }
        float* pointers[] = { actual[0].data() + start, channels == 2 ? actual[1].data() + start : nullptr };
        blockwise.processBlock (pointers, channels, chunk, blend.data());
        for (int c = 0; c < channels; ++c)
            for (int i = start; i < start + chunk; ++i)
            {
                const auto k = static_cast<size_t> (i);
                const double e = expected[c][k], a = actual[c][k], m = moved[c][k];
                const int source = c == 0 ? i : (i + offset) % length;
                auto& segment = source < phraseLength (rate) ? d.phrase : d.sweep;
                segment.errorEnergy += (a - e) * (a - e);
                segment.nudgedEnergy += (m - e) * (m - e);
                segment.signalEnergy += e * e;
            }
    }
    return d;
}

// A stage run one sample at a time through its block path, for the calibration measurement.
template <typename Stage>
struct BlockPath
{
    Stage stage;
    void prepare (double rate) { stage.prepare (rate); }
    template <typename Parameters>
    void update (const Parameters& p, int n)
    {
        stage.update (p, n);
    }
    void reset() { stage.reset(); }
    float process (int, float x)
    {
        float* data[] = { &x };
        const float one = 1.0f;
        stage.processBlock (data, 1, 1, &one);
        return x;
    }
    void advance() {}
};

// The block path's level on the calibration signal against the reference's.
template <typename Stage, typename Reference, typename Parameters>
double calibrationShiftDb (const Parameters& parameters)
{
    Reference plain;
    plain.prepare (calibration::rate);
    BlockPath<Stage> block;
    block.prepare (calibration::rate);
    const double a = calibration::measure (plain, parameters).compensation();
    const double b = calibration::measure (block, parameters).compensation();
    return 20.0 * std::log10 (b / a);
}

class StageReference : public cindral::test::EachSimdLevel
{
};

INSTANTIATE_TEST_SUITE_P (EachLevel, StageReference, cindral::test::eachSimdLevel(), cindral::test::simdLevelName);

TEST_P (StageReference, EveryDriveModeMatchesTheLibraryRendering)
{
    for (int factor : { 1, 2, 4 })
    {
        const auto input = testSignal (hostRate * factor);
        for (int mode = 0; mode < DrivePedal::numModes; ++mode)
        {
            DrivePedal::Parameters p;
            p.mode = mode;
            p.drive = 0.6f;
            p.texture = 0.45f;
            for (int channels : { 1, 2 })
            {
                const auto d = compare<DrivePedal, cindral::test::reference::Drive> (p, factor, channels, input);
                for (const auto& [segment, name] : { std::pair (d.phrase, "phrase"), std::pair (d.sweep, "sweep") })
                    EXPECT_LT (segment.errorDb(), segment.boundDb())
                        << "mode " << mode << " at " << factor << "x, " << channels << " channels, " << name
                        << "; nudged " << segment.nudgedDb() << " dB";
            }
        }
    }
    for (int mode = 0; mode < DrivePedal::numModes; ++mode)
        for (float drive : { 0.0f, 0.5f, 1.0f })
        {
            DrivePedal::Parameters p;
            p.mode = mode;
            p.drive = drive;
            EXPECT_LT (std::fabs (calibrationShiftDb<DrivePedal, cindral::test::reference::Drive> (p)), 0.1)
                << "mode " << mode << " drive " << drive;
        }
}

TEST_P (StageReference, EveryAmpModelMatchesTheLibraryRendering)
{
    for (int factor : { 1, 2, 4 })
    {
        const auto input = testSignal (hostRate * factor);
        for (int model = 0; model < AmpModel::numModels; ++model)
        {
            AmpModel::Parameters p;
            p.model = model;
            p.gain = 0.7f;
            p.bass = 3.0f;
            p.treble = -2.0f;
            for (int channels : { 1, 2 })
            {
                const auto d = compare<AmpModel, cindral::test::reference::Amp> (p, factor, channels, input);
                for (const auto& [segment, name] : { std::pair (d.phrase, "phrase"), std::pair (d.sweep, "sweep") })
                    EXPECT_LT (segment.errorDb(), -80.0)
                        << "model " << model << " at " << factor << "x, " << channels << " channels, " << name;
            }
        }
    }
    for (int model = 0; model < AmpModel::numModels; ++model)
        for (float gain : { 0.0f, 0.5f, 1.0f })
        {
            AmpModel::Parameters p;
            p.model = model;
            p.gain = gain;
            EXPECT_LT (std::fabs (calibrationShiftDb<AmpModel, cindral::test::reference::Amp> (p)), 0.1)
                << "model " << model << " gain " << gain;
        }
}
} // namespace
