#pragma once

#include "dsp/Biquad.h"

#include <array>

namespace cindral::dsp
{
// The two small stages between the drive pedal and the amplifier: a
// mid-humped booster with a fixed voicing that saturates as it is pushed, and
// the "tight" high-pass. One instance per oversampled section, at its rate.
class BoostTight
{
public:
    // Preparation thread: designs the fixed boost voicing and clears all state.
    void prepare (double sampleRate) noexcept;

    // Audio thread: clears boost and tight state.
    void reset() noexcept;

    // Audio thread, once per chunk: boostDrive 0..1, boostLevel in dB, tightFreq in Hz.
    void update (float boostDrive, float boostLevelDb, float tightFreq) noexcept;

    // Audio thread: one sample of channel 0 or 1.
    float boost (int channel, float x) noexcept;
    float tight (int channel, float x) noexcept;

    // Audio thread: n samples of `channels` channels in place, each sample x
    // becoming x + (boost (c, x) - x) * blend[i]: the same arithmetic as that
    // per-sample loop, with the saturator's tanh over whole arrays.
    void processBoost (float* const* data, int channels, int n, const float* blend) noexcept;

    // Audio thread: the same for tight (c, x), channels in one pass.
    void processTight (float* const* data, int channels, int n, const float* blend) noexcept;

    // Audio thread: the next update designs every filter afresh, as after
    // prepare (a check that skipping an unchanged design changes nothing).
    void forgetDesigns() noexcept { designValid = false; }

    // Audio thread: called when a stage fades in from fully off.
    void clearBoost() noexcept;
    void clearTight() noexcept;

private:
    struct BoostFilters
    {
        Biquad highPass, peak, lowPass;
    };

    // The longest piece processBoost shapes at once.
    static constexpr int maxBlock = 128;

    // boost() over N = 1 or 2 channels in one pass, n <= maxBlock.
    template <int N>
    void boostPiece (float* const* data, int n, const float* blend) noexcept;
    template <int N>
    void tightPass (float* const* data, int n, const float* blend) noexcept;

    double sampleRate = 48000.0;
    std::array<BoostFilters, 2> boosts;
    std::array<Biquad, 2> tights;
    float driveGain = 1.0f;
    float normaliser = 1.0f;
    float levelGain = 1.0f;
    // The settings of the last update: drive, level and tight frequency.
    std::array<float, 3> designedFor{};
    bool designValid = false;
    std::array<float, 2 * maxBlock> shaped{};
};
} // namespace cindral::dsp
