#pragma once

#include "dsp/AmpModel.h"
#include "dsp/BoostTight.h"
#include "dsp/DelayRing.h"
#include "dsp/DrivePedal.h"
#include "dsp/EngineTiming.h"
#include "dsp/HalfBandOversampler.h"

#include <array>

namespace cindral::dsp
{
// Drive, boost, tight and amplifier at 1x, 2x or 4x the host rate, each blended
// in by its on/off ramp, followed by a delay that brings the section's latency
// up to the engine's so that every section lines up with the dry path.
class OversampledSection
{
public:
    static constexpr int maxChunk = chunkLength;

    // A stage's ramp over one chunk: its value at the start and at the end.
    struct Ramp
    {
        float start = 0.0f;
        float end = 0.0f;
        bool running() const noexcept { return start > 0.0f || end > 0.0f; }
    };

    struct Blends
    {
        Ramp drive, boost, tight, amp;
    };

    // The smoothed settings for one chunk.
    struct Settings
    {
        DrivePedal::Parameters drive;
        AmpModel::Parameters amp;
        float boostDrive = 0.2f;
        float boostLevel = 6.0f;
        float tightFreq = 110.0f;
    };

    // Preparation thread: factor 2^factorExponent of hostRate; builds the
    // oversampler for chunks of maxChunk samples.
    void prepare (int factorExponent, double hostRate);

    // Preparation thread, after prepare: delay the output so that the section
    // shows engineLatency samples in total.
    void setTotalLatency (int engineLatency);

    // Audio thread.
    void reset() noexcept;
    void clearDrive() noexcept { drive.reset(); }
    void clearBoost() noexcept { boostTight.clearBoost(); }
    void clearTight() noexcept { boostTight.clearTight(); }
    void clearAmp() noexcept { amp.reset(); }

    // Audio thread: n <= maxChunk samples of `channels` channels from input into output.
    void process (const float* const* input, float* const* output, int channels, int n, const Settings& settings,
                  const Blends& blends) noexcept;

    int ownLatency() const noexcept { return latency; }
    double rate() const noexcept { return sectionRate; }

private:
    void runChain (float* const* data, int channels, int n, const Blends& blends) noexcept;
    void align (float* const* data, int channels, int n) noexcept;

    HalfBandOversampler oversampler;
    int factor = 1;
    double sectionRate = 48000.0;
    int latency = 0;

    DrivePedal drive;
    BoostTight boostTight;
    AmpModel amp;

    // Each stage's blend over the last chunk and the ramp it was written for.
    struct StageBlend
    {
        std::array<float, maxOversampledChunk> values{};
        float start = -1.0f, end = -1.0f; // none yet
        int length = 0;
    };
    std::array<StageBlend, 4> stageBlends; // drive, boost, tight, amp

    std::array<DelayRing, 2> alignRings;
    int alignDelay = 0;
};
} // namespace cindral::dsp
