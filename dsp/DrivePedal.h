#pragma once

#include "dsp/Biquad.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/Smoothers.h"
#include "dsp/StageBlend.h"

#include <array>
#include <vector>

namespace cindral::dsp
{
using DriveCalibrationTable = std::array<std::array<float, 21>, 6>;

// The drive pedal: six small circuit models, each levelled by its calibration
// row so that the drive amount changes distortion rather than loudness. Mode
// changes crossfade over 20 ms. One instance per oversampled section, at that
// section's rate.
class DrivePedal
{
public:
    static constexpr int numModes = 6;
    enum Mode
    {
        clean = 0,
        tube,
        crunch,
        fuzz,
        broken,
        abyss
    };

    // One chunk's settings: drive, texture, tone, bias and mix in 0..1, trim as a gain.
    struct Parameters
    {
        int mode = tube;
        float drive = 0.35f;
        float texture = 0.30f;
        float tone = 0.50f;
        float bias = 0.15f;
        float mix = 1.0f;
        float trim = 1.0f;
    };

    // A calibrating instance levels nothing (compensation 1); it is what the
    // calibration table is measured with.
    explicit DrivePedal (bool calibrating = false);

    // Preparation thread. Builds the process-wide calibration table on first
    // use and sizes the feedback rings; ends with reset().
    void prepare (double sampleRate);

    // Audio thread.
    void reset() noexcept;

    // Audio thread, once per chunk: numSamples is the chunk length at this
    // instance's rate; mix, trim and level ramp across it.
    void update (const Parameters& parameters, int numSamples) noexcept;

    // Audio thread: one sample of channel 0 or 1.
    float process (int channel, float x) noexcept;

    // Audio thread, after each sample of all channels.
    void advance() noexcept;

    // Audio thread: the next update designs every filter afresh, as after
    // prepare (a check that skipping an unchanged design changes nothing).
    void forgetDesigns() noexcept { designValid.fill (false); }

    // Audio thread: the longest block processBlock takes in one piece.
    static constexpr int maxBlock = 128;

    // Audio thread: n samples of `channels` channels in place, each sample x
    // becoming x + (process (c, x) - x) * blend[i], with advance() after each
    // sample: the same arithmetic as that per-sample loop, run stage-wise over
    // the block so that the shaping functions work on whole arrays, and both
    // channels of a stereo block in one pass.
    void processBlock (float* const* data, int channels, int n, const float* blend) noexcept;

    int currentMode() const noexcept { return variants.current; }
    bool isFading() const noexcept { return variants.fading(); }

    // The mode's pre-gain at a drive amount (0..1), for the drive curve display too.
    static float preGain (int mode, float drive) noexcept;

private:
    struct ModeRecord
    {
        std::array<BiquadCoefficients, 5> designs{};
        float preGain = 1.0f;
        float levelCompensation = 1.0f;
    };

    struct OnePole
    {
        float value = 0.0f;
        float amount = 1.0f;
    };

    enum Filter
    {
        input = 0,
        second,
        postA,
        postB,
        postC
    };

    struct ChannelState
    {
        std::array<Biquad, 5> filters;
        DcBlocker dc;
        EnvelopeFollower envelope;
        OnePole low, mid, feedbackSmoother;
        float logistic = 0.37f;
        float smoothedLogistic = 0.5f;
        int logisticCounter = 0;
        std::vector<float> ring;
        int writeIndex = 0;

        void clear() noexcept;
    };

    // Redesigns the mode's filters only when a setting they depend on has
    // moved since the last design: the same settings give the same
    // coefficients, so skipping changes no output bit.
    void design (int mode) noexcept;
    void designFilters (int mode) noexcept;
    // One sample of a mode: the input filter, then the mode's own circuit on its output u.
    float core (int mode, ChannelState& state, float x) noexcept;
    float cleanCore (ChannelState& s, float u, float gain) const noexcept;
    float tubeCore (ChannelState& s, float u, float gain) const noexcept;
    float crunchCore (ChannelState& s, float x, float u, float gain) const noexcept;
    float fuzzCore (ChannelState& s, float u, float gain) const noexcept;
    float brokenCore (ChannelState& s, float u, float gain) const noexcept;
    float abyssCore (ChannelState& s, float u, float gain) const noexcept;
    float wander (ChannelState& s) const noexcept;
    float feedbackRing (ChannelState& s, float y) const noexcept;
    // The array paths of the modes over N = 1 or 2 channels in one pass.
    template <int N>
    void runMode (int mode, float* const* data, int n) noexcept;
    template <int N>
    void runClean (float* const* data, int n) noexcept;
    template <int N>
    void runTube (float* const* data, int n) noexcept;
    template <int N>
    void runCrunch (float* const* data, int n) noexcept;
    template <int N>
    void runFuzz (float* const* data, int n) noexcept;
    template <int N>
    void runBroken (float* const* data, int n) noexcept;
    // Abyss over samples first .. first + n - 1 of the block, n at most the feedback distance.
    template <int N>
    void runAbyss (float* const* data, int first, int n) noexcept;
    // Sample i of the mode's output y per channel, then level, mix, trim and
    // the stage blend over one channel's block: the same arithmetic per
    // sample, in a loop the compiler runs several samples at a time.
    template <int N, typename T>
    void keep (int i, T y) noexcept;
    void finish (float* x, const float* y, int n, const float* blend) const noexcept;

    double sampleRate = 48000.0;
    bool calibrating = false;
    const DriveCalibrationTable* table = nullptr;
    Parameters params;

    std::array<ModeRecord, numModes> records;
    std::array<std::array<ChannelState, 2>, numModes> states;

    // The settings each mode's filters were last designed for.
    std::array<Parameters, numModes> designedFor{};
    std::array<bool, numModes> designValid{};

    VariantFade variants;
    float mix = 1.0f, mixStep = 0.0f;
    float trim = 1.0f, trimStep = 0.0f;
    float level = 1.0f, levelStep = 0.0f;

    // Per-sample values of the block being processed, and scratch arrays for
    // the shapers' arguments: up to five per sample of two channels.
    std::array<float, maxBlock> blockMix{}, blockTrim{}, blockLevel{};
    std::array<float, 10 * maxBlock> shaperInput{};
    std::array<float, 2 * maxBlock> modeOutput{};

    float logisticSmoothing = 0.0f;
    int logisticPeriod = 1;
    int ringLength = 8;
    int feedbackDistance = 1;
    float amount180 = 0.0f, amount2400 = 0.0f, amount3200 = 0.0f;
};

// The process-wide table: level compensation per mode at drive 0, 0.05, ..., 1.
// Built once, thread-safely, on first call (never call it first on the audio thread).
const DriveCalibrationTable& driveCalibration();
} // namespace cindral::dsp
