#include "dsp/AmpModel.h"
#include "dsp/BoostTight.h"
#include "dsp/DrivePedal.h"
#include "dsp/DspMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The oversampled section runs the drive pedal and the amplifier a block at
// a time. Each stage's per-sample interface (process, then advance) is kept
// as the reference: a block must give what that loop gives, within a stated
// tolerance, since the block paths evaluate the shaping functions over whole
// arrays.
namespace
{
using cindral::dsp::AmpModel;
using cindral::dsp::BoostTight;
using cindral::dsp::DrivePedal;
using cindral::dsp::twoPi;

constexpr double rate = 96000.0;
constexpr int block = 64; // a 32-sample chunk at 2x

float inputSample (int c, int i)
{
    const double t = i / rate;
    const double swell = 0.2 + 0.8 * std::fabs (std::sin (twoPi * 3.0 * t));
    return static_cast<float> (swell *
                               (std::sin (twoPi * (110.0 + 37.0 * c) * t) + 0.3 * std::sin (twoPi * 2900.0 * t)));
}

struct Result
{
    double worstDifference = 0.0;
    double peak = 0.0;
    // How far the per-sample loop itself moves when every input sample is
    // nudged by one float step: the rounding sensitivity of the stage's float
    // filters, against which the block path is judged.
    double nudgedDifference = 0.0;
};

// Runs `blocks` blocks of two channels through both paths. settings (b) gives
// the stage's parameters for block b; the stage blend ramps up, holds and
// ramps down again.
template <typename Stage, typename Settings>
Result compare (int blocks, Settings&& settings)
{
    Stage reference, blockwise, nudged;
    reference.prepare (rate);
    blockwise.prepare (rate);
    nudged.prepare (rate);

    Result result;
    int position = 0;
    for (int b = 0; b < blocks; ++b)
    {
        const auto parameters = settings (b);
        reference.update (parameters, block);
        blockwise.update (parameters, block);
        nudged.update (parameters, block);

        const float start = std::min (1.0f, static_cast<float> (b) / 8.0f) * (b > blocks - 8 ? 0.5f : 1.0f);
        const float end = std::min (1.0f, static_cast<float> (b + 1) / 8.0f) * (b + 1 > blocks - 8 ? 0.5f : 1.0f);
        std::vector<float> blend (block);
        for (int i = 0; i < block; ++i)
            blend[static_cast<size_t> (i)] = start + (end - start) * (static_cast<float> (i + 1) / block);

        std::vector<float> expected[2], actual[2];
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                expected[c].push_back (inputSample (c, position + i));
        actual[0] = expected[0];
        actual[1] = expected[1];
        std::vector<float> moved[2] = { expected[0], expected[1] };
        for (auto& channel : moved)
            for (auto& x : channel)
                x = std::nextafter (x, 2.0f * x + 1.0f);

        for (int i = 0; i < block; ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                float& x = expected[c][static_cast<size_t> (i)];
                x += (reference.process (c, x) - x) * blend[static_cast<size_t> (i)];
            }
            reference.advance();
            for (int c = 0; c < 2; ++c)
            {
                float& x = moved[c][static_cast<size_t> (i)];
                x += (nudged.process (c, x) - x) * blend[static_cast<size_t> (i)];
            }
            nudged.advance();
        }
        float* channels[] = { actual[0].data(), actual[1].data() };
        blockwise.processBlock (channels, 2, block, blend.data());

        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < block; ++i)
            {
                const double e = expected[c][i], a = actual[c][i];
                result.worstDifference = std::max (result.worstDifference, std::fabs (e - a));
                result.peak = std::max (result.peak, std::fabs (e));
                result.nudgedDifference = std::max (result.nudgedDifference, std::fabs (e - double (moved[c][i])));
            }
        position += block;
    }
    return result;
}

// The array-evaluated shapers are each within one float step of the library
// function. The filters after them carry such a step on, and their own
// rounding makes it grow the way any one-step change of their input does
// (the amplifier's low shelves at 96 kHz do that strongly). So the block
// path may differ from the per-sample loop by no more than the loop differs
// from itself when its input moves by one step, with a margin of 4.
bool withinRounding (const Result& r) { return r.worstDifference <= 4.0 * r.nudgedDifference; }

// The block path plays (a peak above 0.1) and stays within rounding of the loop.
void expectWithinRoundingOfTheLoop (const Result& r, const std::string& what = {})
{
    EXPECT_GT (r.peak, 0.1) << what;
    EXPECT_TRUE (withinRounding (r)) << what << r.worstDifference << " against " << r.nudgedDifference
                                     << " for a one-step nudge, peak " << r.peak;
}

// Block b of a drive sweep: drive, tone, mix and trim move through their
// ranges; texture is the caller's, and the bias steps up to `lateBias`.
DrivePedal::Parameters driveSweep (int mode, int b, float texture, float lateBias)
{
    DrivePedal::Parameters p;
    p.mode = mode;
    p.drive = 0.1f + 0.8f * static_cast<float> (b % 100) / 100.0f;
    p.texture = texture;
    p.tone = static_cast<float> (b % 60) / 60.0f;
    p.bias = b < 200 ? 0.15f : lateBias;
    p.mix = b < 100 ? 1.0f : 0.6f;
    p.trim = b < 250 ? 1.0f : 0.5f;
    return p;
}

TEST (StageBlock, TubeDriveMatchesThePerSampleLoop)
{
    expectWithinRoundingOfTheLoop (compare<DrivePedal> (
        300, [] (int b) { return driveSweep (DrivePedal::tube, b, b < 150 ? 0.3f : 0.9f, 0.6f); }));
}

TEST (StageBlock, CrunchDriveMatchesThePerSampleLoop)
{
    // Texture sweeps the saturator's exponent over its whole range 2..6.
    expectWithinRoundingOfTheLoop (compare<DrivePedal> (
        300, [] (int b) { return driveSweep (DrivePedal::crunch, b, static_cast<float> (b % 75) / 74.0f, 0.9f); }));
}

TEST (StageBlock, CleanFuzzBrokenAndAbyssDrivesMatchThePerSampleLoop)
{
    // Texture from soft to hard; the bias steps late, across Fuzz's and
    // Broken's operating points.
    for (int mode : { DrivePedal::clean, DrivePedal::fuzz, DrivePedal::broken, DrivePedal::abyss })
        expectWithinRoundingOfTheLoop (
            compare<DrivePedal> (300, [mode] (int b)
                                 { return driveSweep (mode, b, static_cast<float> (b % 75) / 74.0f, 0.8f); }),
            "mode " + std::to_string (mode) + ": ");
}

TEST (StageBlock, EveryAmpModelMatchesThePerSampleLoop)
{
    for (int model = 0; model < AmpModel::numModels; ++model)
    {
        const auto result = compare<AmpModel> (300,
                                               [model] (int b)
                                               {
                                                   AmpModel::Parameters p;
                                                   p.model = model;
                                                   p.gain = 0.05f + 0.9f * static_cast<float> (b % 100) / 100.0f;
                                                   p.bass = b < 150 ? 0.0f : 6.0f;
                                                   p.mid = b < 100 ? 0.0f : -4.0f;
                                                   p.treble = 3.0f;
                                                   p.presence = 0.7f;
                                                   p.master = 0.2f + 0.7f * static_cast<float> (b % 50) / 50.0f;
                                                   return p;
                                               });
        expectWithinRoundingOfTheLoop (result, "model " + std::to_string (model) + ": ");
    }
}

// The boost in the interface of the other stages: settings per chunk, nothing to advance.
struct Boost
{
    struct Parameters
    {
        float drive = 0.2f;
        float levelDb = 6.0f;
    };

    BoostTight stage;

    void prepare (double sampleRate) { stage.prepare (sampleRate); }
    void update (const Parameters& p, int) { stage.update (p.drive, p.levelDb, 110.0f); }
    float process (int channel, float x) { return stage.boost (channel, x); }
    void advance() {}
    void processBlock (float* const* data, int channels, int n, const float* blend)
    {
        stage.processBoost (data, channels, n, blend);
    }
};

TEST (StageBlock, BoostMatchesThePerSampleLoop)
{
    const auto result = compare<Boost> (300,
                                        [] (int b)
                                        {
                                            Boost::Parameters p;
                                            p.drive = static_cast<float> (b % 100) / 99.0f;
                                            p.levelDb = b < 150 ? 6.0f : -3.0f;
                                            return p;
                                        });
    expectWithinRoundingOfTheLoop (result);
}

// Every fade between modes and models runs the per-sample code inside the
// block. Changes into the array-path modes and models and out again pass
// through the fades into and out of that path.
TEST (StageBlock, EveryFadeStaysWithinRoundingOfTheLoop)
{
    const auto drive = compare<DrivePedal> (240,
                                            [] (int b)
                                            {
                                                DrivePedal::Parameters p;
                                                p.mode = (b / 20) % DrivePedal::numModes;
                                                p.drive = 0.7f;
                                                p.texture = 0.6f;
                                                return p;
                                            });
    const auto amp = compare<AmpModel> (200,
                                        [] (int b)
                                        {
                                            AmpModel::Parameters p;
                                            p.model = (b / 20) % AmpModel::numModels;
                                            p.gain = 0.7f;
                                            return p;
                                        });
    EXPECT_TRUE (withinRounding (drive)) << drive.worstDifference << " against " << drive.nudgedDifference;
    EXPECT_TRUE (withinRounding (amp)) << amp.worstDifference << " against " << amp.nudgedDifference;
}
} // namespace
