#pragma once

#include "dsp/Biquad.h"
#include "dsp/EngineParams.h"
#include "dsp/IrHandoff.h"
#include "dsp/PartitionedConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace cindral::dsp
{
// The cabinet: two convolution slots blended by an equal-power morph and
// their levels, then a low cut and a high cut, stereo width and a wet/dry mix.
// Kernels arrive from the IR builder through one IrHandoff per slot and are
// installed on the audio thread at the start of a block, without waiting; the
// ones replaced go back through the same hand-off. Both slots share one
// zero-latency convolver, so each input spectrum is computed once.
//
// A kernel replacing another while its slot plays is crossfaded in over
// `crossfadeSeconds` with the smoothstep; a slot that starts playing, or a
// replacement while it is silent, starts from a cleared state.
class CabinetStage
{
public:
    static constexpr int numSlots = 2;
    static constexpr double crossfadeSeconds = 0.05;
    // The longest response the convolver is prepared for (user files are cut to 10 s).
    static constexpr double longestResponseSeconds = 10.0;

    // Preparation thread: sizes the buffers, installs any response waiting in
    // the hand-offs and prepares the convolver; ends with reset().
    void prepare (double sampleRate, int maximumBlock);

    // Audio thread: clears all signal state; the next block takes its settings without ramping.
    void reset() noexcept;

    // Audio thread: processes n samples of both channels in place. With
    // monoInput, both channels hold the same signal and a mono response is
    // convolved once.
    void process (float* left, float* right, int n, bool monoInput, const EngineParams& params) noexcept;

    // Builder thread writes, the audio thread takes (see IrHandoff).
    IrHandoff& handoff (int slot) noexcept { return slots[index (slot)].handoff; }

    // Message thread: a slot's gain reached at the end of the previous block.
    float publishedSlotGain (int slot) const noexcept
    {
        return slots[index (slot)].publishedGain.load (std::memory_order_relaxed);
    }

    // Audio thread (and tests): the slot's state as of the last block.
    bool slotHasIr (int slot) const noexcept { return slots[index (slot)].hasIr; }
    bool isSlotStereo (int slot) const noexcept { return slots[index (slot)].irStereo; }
    bool isSlotActive (int slot) const noexcept { return slots[index (slot)].active; }
    float slotGain (int slot) const noexcept { return slots[index (slot)].gain; }
    bool isSlotCrossfading (int slot) const noexcept { return slots[index (slot)].outgoing != nullptr; }
    float wetAmount() const noexcept { return wet; }
    float lowCutFrequency() const noexcept { return lowCut; }
    float highCutFrequency() const noexcept { return highCut; }

private:
    struct Slot
    {
        IrHandoff handoff;
        IrHandoff::Kernel kernel;                // plays in voices[playing]
        IrHandoff::Kernel outgoing;              // fading out in the other voice; null when no fade runs
        std::array<IrHandoff::Kernel, 4> unused; // waiting for room in the hand-off's retire ring
        std::array<ConvolutionVoice, 2> voices;
        int playing = 0;
        int fadePosition = 0;
        juce::AudioBuffer<float> signal;
        bool hasIr = false;
        bool irStereo = false;
        bool active = false;
        float gain = 0.0f;
        std::atomic<float> publishedGain{ 0.0f };
        static_assert (std::atomic<float>::is_always_lock_free);
    };

    static size_t index (int slot) noexcept { return slot == 0 ? 0u : 1u; }

    void pickUp (Slot& slot) noexcept;
    void retire (Slot& slot, IrHandoff::Kernel& kernel) noexcept;
    void stopSlot (Slot& slot) noexcept;
    void convolve (const float* left, const float* right, int n, bool monoInput, const bool* running) noexcept;
    void blendFade (Slot& slot, int n) noexcept;
    // A value that moves linearly across a block, reaching `end` at its last sample.
    struct Ramp
    {
        float start = 0.0f, end = 0.0f;
        float at (float t) const noexcept { return start + (end - start) * t; }
    };
    struct Ramps
    {
        Ramp gains[numSlots], dry, wet, width;
    };
    struct Targets
    {
        float gains[numSlots];
        float dry;
    };

    // One piece of at most maximumBlock samples: pick up new kernels, ramp
    // the slots, convolve, then mix through the cuts and the width.
    void processPiece (float* left, float* right, int n, bool monoInput, const EngineParams& params) noexcept;
    Targets targetsOf (const EngineParams& params) const noexcept;
    // Each slot's gain ramp for the block; starts the slots that play and stops the others.
    void rampSlots (const Targets& targets, bool first, float amount, Ramp* gains, bool* running) noexcept;
    // Each running slot's output (null for the others), crossfades blended.
    void slotOutputs (int n, const bool* running, const float** left, const float** right) noexcept;
    void mix (float* left, float* right, int n, const EngineParams& params, const Ramps& ramps,
              const float* const* slotLeft, const float* const* slotRight) noexcept;
    void designCuts() noexcept;
    void clearCuts() noexcept;

    double sampleRate = 48000.0;
    int maximumBlock = 1;
    int crossfadeLength = 2400;
    std::array<Slot, numSlots> slots;
    PartitionedConvolver convolver;
    bool convolverIdle = true;
    bool lastMonoInput = false;

    float dryThrough = 1.0f;
    float wet = 1.0f;
    float width = 1.0f;
    bool firstBlock = true;
    bool skipped = false;

    float lowCut = 60.0f, highCut = 16000.0f;
    float designedLowCut = 0.0f, designedHighCut = 0.0f;
    // The cut filters keep double state: near 1 Hz a float recursion's
    // rounding noise is amplified far above the signal's own precision, and
    // two identical filters whose states once differed never agree again.
    // The mix runs them (both channels of a cut side by side).
    struct CutFilter
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1 = 0.0, s2 = 0.0;

        void setCoefficients (const BiquadCoefficients& c) noexcept
        {
            b0 = c.b0;
            b1 = c.b1;
            b2 = c.b2;
            a1 = c.a1;
            a2 = c.a2;
        }
        void reset() noexcept { s1 = s2 = 0.0; }
    };
    std::array<CutFilter, 2> lowCutFilters, highCutFilters;
};
} // namespace cindral::dsp
