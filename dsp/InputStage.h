#pragma once

#include "dsp/Biquad.h"
#include "dsp/EngineParams.h"
#include "dsp/EngineTiming.h"

#include <array>
#include <atomic>

namespace cindral::dsp
{
// Input gain, input high-pass and the noise gate, run in place on chunks of at
// most maxChunk samples at the host rate. The gate is an expander below its
// close threshold (4 dB of attenuation per dB, limited to the range), opens at
// the open threshold and holds before it may close again.
class InputStage
{
public:
    static constexpr int maxChunk = chunkLength;

    // Preparation thread.
    void prepare (double sampleRate) noexcept;

    // Audio thread. Clears the filter and detector; the next chunk takes gain
    // and cut-off without ramping.
    void reset() noexcept;

    // Audio thread. Processes numSamples (<= maxChunk) of numChannels (1 or 2)
    // in place and records the gate gain of every sample.
    void process (float* const* channels, int numChannels, int numSamples, const EngineParams& params) noexcept;

    // Audio thread, after process: the gate gain applied to each sample of the
    // last chunk (as many entries as that chunk had samples).
    const float* gainHistory() const noexcept { return history.data(); }

    // Message thread: the largest detector level since the previous call (read and reset).
    float takePeak() noexcept { return peak.exchange (0.0f); }

    // Message thread: the gate gain at the end of the last chunk.
    float currentGateGain() const noexcept { return publishedGain.load (std::memory_order_relaxed); }

private:
    // The gate's settings as they stand, and the values the loop derives from them.
    struct GateSettings
    {
        float thresh, hyst, range, attack, hold, release;
        bool operator== (const GateSettings& o) const noexcept
        {
            return thresh == o.thresh && hyst == o.hyst && range == o.range && attack == o.attack && hold == o.hold &&
                   release == o.release;
        }
    };
    struct GateDesign
    {
        float threshold = 0.0f, closeThreshold = 0.0f, closeDb = 0.0f, range = 0.0f, attack = 0.0f, release = 0.0f;
        int holdLength = 0;
    };

    void designGate (const GateSettings& settings) noexcept;
    // The per-sample loop over numChannels (0, 1 or 2) channels; returns the
    // block's detector peak. Without gated the gate's gain must be 1 and stay there.
    template <int numChannels, bool gated>
    float runSamples (float* const* channels, int n, float gain, float gainStep, bool gateOn) noexcept;
    void publishPeak (float level) noexcept;

    double sampleRate = 48000.0;
    bool firstChunk = true;
    float lastGain = 1.0f;
    float cutoff = 70.0f;
    float designedCutoff = -1.0f; // the cut-off the filters hold; none yet
    GateSettings gateSettings{};
    GateDesign gate;
    bool gateValid = false;
    std::array<Biquad, 2> filters;
    float envelope = 0.0f;
    float releaseCoefficient = 0.0f;
    int holdCounter = 0;
    bool open = false;
    float gateGain = 1.0f;
    std::array<float, maxChunk> history{};

    std::atomic<float> peak{ 0.0f };
    std::atomic<float> publishedGain{ 1.0f };
    static_assert (std::atomic<float>::is_always_lock_free);
};
} // namespace cindral::dsp
