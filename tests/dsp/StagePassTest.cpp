#include "dsp/AmpModel.h"
#include "dsp/BoostTight.h"
#include "dsp/DrivePedal.h"
#include "dsp/DspMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

// Two properties of the stages' block paths that must hold bit for bit: a
// stereo pass gives each channel what a mono pass gives it, and skipping the
// filter design while the settings stand still changes nothing.
namespace
{
using namespace cindral::dsp;

constexpr double rate = 96000.0;
constexpr int block = 64;
constexpr int blocks = 120;

float inputSample (int c, int i)
{
    const double t = i / rate;
    return static_cast<float> ((0.3 + 0.7 * std::fabs (std::sin (twoPi * 2.0 * t))) *
                               std::sin (twoPi * (110.0 + 61.0 * c) * t));
}

// One stage behind a common face: settings for block b, then a block of n samples.
struct Subject
{
    const char* name;
    std::function<void (int b, bool forget)> update;
    std::function<void (float* const* data, int channels, int n, const float* blend)> process;
};

// Setting k glides during blocks 10k .. 10k + 9 and stands still otherwise,
// so that each one alone decides whether a design is stale. The variant
// changes at block 90 and back at 100.
float glide (int b, int k) { return 0.2f + 0.04f * static_cast<float> (std::clamp (b - 10 * k, 0, 10)); }
bool changed (int b) { return b >= 90 && b < 100; }

template <typename Holder>
Subject drive (Holder& holder, int mode, int otherMode)
{
    return { "drive",
             [&holder, mode, otherMode] (int b, bool forget)
             {
                 DrivePedal::Parameters p;
                 p.mode = changed (b) ? otherMode : mode;
                 p.drive = glide (b, 0);
                 p.texture = 1.0f - glide (b, 1);
                 p.tone = glide (b, 2);
                 p.bias = glide (b, 3);
                 if (forget)
                     holder.forgetDesigns();
                 holder.update (p, block);
             },
             [&holder] (float* const* d, int c, int n, const float* blend) { holder.processBlock (d, c, n, blend); } };
}

template <typename Holder>
Subject amp (Holder& holder, int model, int otherModel)
{
    return { "amp",
             [&holder, model, otherModel] (int b, bool forget)
             {
                 AmpModel::Parameters p;
                 p.model = changed (b) ? otherModel : model;
                 p.gain = glide (b, 0);
                 p.bass = 10.0f * glide (b, 1) - 3.0f;
                 p.mid = 10.0f * glide (b, 2) - 3.0f;
                 p.treble = 3.0f - 10.0f * glide (b, 3);
                 p.presence = glide (b, 4);
                 p.master = 1.0f - glide (b, 5);
                 if (forget)
                     holder.forgetDesigns();
                 holder.update (p, block);
             },
             [&holder] (float* const* d, int c, int n, const float* blend) { holder.processBlock (d, c, n, blend); } };
}

Subject boostAndTight (BoostTight& holder)
{
    return { "boost and tight",
             [&holder] (int b, bool forget)
             {
                 if (forget)
                     holder.forgetDesigns();
                 holder.update (glide (b, 0), 12.0f * glide (b, 1) - 3.0f, 250.0f * glide (b, 2));
             },
             [&holder] (float* const* d, int c, int n, const float* blend)
             {
                 holder.processBoost (d, c, n, blend);
                 holder.processTight (d, c, n, blend);
             } };
}

// Runs a subject over `channels` channels; forget redesigns before every update.
std::vector<float> render (Subject subject, int channels, bool forget)
{
    std::vector<float> out[2];
    std::vector<float> blend (block, 1.0f);
    for (int b = 0; b < blocks; ++b)
    {
        subject.update (b, forget);
        std::vector<float> data[2];
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                data[c].push_back (inputSample (c, b * block + i));
        float* pointers[] = { data[0].data(), data[1].data() };
        subject.process (pointers, channels, block, blend.data());
        for (int c = 0; c < channels; ++c)
            out[c].insert (out[c].end(), data[c].begin(), data[c].end());
    }
    out[0].insert (out[0].end(), out[1].begin(), out[1].end());
    return out[0];
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b, size_t count)
{
    return a.size() >= count && b.size() >= count && std::memcmp (a.data(), b.data(), count * sizeof (float)) == 0;
}

// Every drive mode and amp model, with a change into another variant and
// back (the fades run the per-sample path).
template <typename Check>
void forEachSubject (Check&& check)
{
    for (int mode = 0; mode < DrivePedal::numModes; ++mode)
    {
        DrivePedal a, b;
        a.prepare (rate);
        b.prepare (rate);
        const int other = (mode + 3) % DrivePedal::numModes;
        check (drive (a, mode, other), drive (b, mode, other), mode);
    }
    for (int model = 0; model < AmpModel::numModels; ++model)
    {
        AmpModel a, b;
        a.prepare (rate);
        b.prepare (rate);
        const int other = (model + 1) % AmpModel::numModels;
        check (amp (a, model, other), amp (b, model, other), model);
    }
    BoostTight a, b;
    a.prepare (rate);
    b.prepare (rate);
    check (boostAndTight (a), boostAndTight (b), 0);
}

TEST (StagePass, StereoGivesTheLeftChannelTheMonoBits)
{
    forEachSubject (
        [] (Subject stereo, Subject mono, int variant)
        {
            const auto both = render (stereo, 2, false);
            const auto left = render (mono, 1, false);
            EXPECT_TRUE (sameBits (both, left, left.size())) << stereo.name << " " << variant;
        });
}

TEST (StagePass, SkippingAnUnchangedDesignChangesNoBit)
{
    forEachSubject (
        [] (Subject skipping, Subject redesigning, int variant)
        {
            const auto skipped = render (skipping, 2, false);
            const auto designed = render (redesigning, 2, true);
            EXPECT_TRUE (sameBits (skipped, designed, skipped.size())) << skipping.name << " " << variant;
        });
}
} // namespace
