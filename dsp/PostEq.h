#pragma once

#include "dsp/Biquad.h"
#include "dsp/EngineParams.h"

#include <array>

namespace cindral::dsp
{
// The post EQ's twelve settings: frequencies in Hz, gains in dB, Q as it stands.
struct PostEqValues
{
    float hpf = 20.0f;
    float lowFreq = 120.0f;
    float lowGain = 0.0f;
    float midFreq = 900.0f;
    float midGain = 0.0f;
    float midQ = 1.0f;
    float highFreq = 4000.0f;
    float highGain = 0.0f;
    float lpf = 20000.0f;
    float mid2Freq = 2500.0f;
    float mid2Gain = 0.0f;
    float mid2Q = 1.0f;

    static PostEqValues fromParams (const EngineParams& p) noexcept
    {
        return { p.eqHpf,      p.eqLowFreq,  p.eqLowGain, p.eqMidFreq,  p.eqMidGain,  p.eqMidQ,
                 p.eqHighFreq, p.eqHighGain, p.eqLpf,     p.eqMid2Freq, p.eqMid2Gain, p.eqMid2Q };
    }
};

// Six second-order sections per channel after the cabinet: high-pass, low
// shelf, mid peak, high shelf, low-pass and a second peak. The settings glide
// towards their targets once per 32 samples, and switching the EQ off fades
// it out instead of cutting it.
class PostEq
{
public:
    static constexpr int numSections = 6;
    static constexpr int chunk = 32;
    using Design = std::array<BiquadCoefficients, numSections>;

    // Any thread: the six sections for a set of values (also drawn by the EQ graph).
    static Design design (const PostEqValues& values, double sampleRate) noexcept;

    // Preparation thread.
    void prepare (double sampleRate) noexcept;

    // Audio thread: the next block takes its values without gliding and starts from cleared states.
    void reset() noexcept;

    // Audio thread: equalises n samples of both channels in place. onTarget is
    // 1 when the EQ is on and 0 when off.
    void process (float* left, float* right, int n, const PostEqValues& targets, float onTarget) noexcept;

    // Audio thread (and tests): the present state of the glide.
    const PostEqValues& smoothedValues() const noexcept { return smoothed; }
    float onAmount() const noexcept { return on; }
    bool isMid2Active() const noexcept { return mid2Active; }

private:
    void glide (const PostEqValues& targets) noexcept;
    void loadDesign() noexcept;
    void clearStates() noexcept;
    // Section k would hand every sample on unchanged (bit for bit), so the cascade may leave it out.
    bool passesThrough (size_t k) const noexcept;

    double sampleRate = 48000.0;
    float glideAmount = 0.0f;
    float onFactor = 1.0f;

    PostEqValues smoothed;
    PostEqValues designed;
    bool designValid = false;
    bool firstBlock = true;
    bool clearPending = false;
    float on = 1.0f;
    bool mid2Active = false;

    std::array<std::array<Biquad, numSections>, 2> sections;
};
} // namespace cindral::dsp
