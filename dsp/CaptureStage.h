#pragma once

#include "dsp/EngineTiming.h"
#include "dsp/capture/CaptureNetwork.h"
#include "dsp/capture/RateBridge.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>

namespace cindral::dsp
{
// A loaded capture: one network per channel (each keeps its own state) and
// what the level rules need to know of it.
struct CaptureModel
{
    std::array<std::unique_ptr<capture::CaptureNetwork>, 2> channels;
    float loudnessDb = std::numeric_limits<float>::quiet_NaN(); // unknown when NaN
    double sampleRate = 48000.0;

    // Set up for a host rate other than the capture's own: each channel goes through a bridge.
    std::array<capture::RateBridge, 2> bridges;
    int latency = 0; // host samples the bridges delay by
    bool bridged = false;
    int bridgeBlock = 1; // the bridges take at most this many samples a call

    // Builder thread: for playing at hostRate in blocks of at most maximumBlock.
    void prepareFor (double hostRate, int maximumBlock);

    bool playable() const noexcept { return channels[0] != nullptr && channels[1] != nullptr; }
};

// The capture in place of the amp model, at the host rate after the
// oversampled section. A new capture crossfades with the one it replaces over
// `replaceSeconds`; switching the capture on or off ramps it in or out over
// `switchSeconds` while the engine ramps the amp model the other way.
//
// Models arrive from the message thread through `offer` and leave through
// `collectRetired`, both lock-free: the audio thread only exchanges pointers.
class CaptureStage
{
public:
    static constexpr double replaceSeconds = 0.05;
    static constexpr double switchSeconds = stageSwitchSeconds;

    CaptureStage() = default;
    ~CaptureStage();

    // Preparation thread, never while process runs.
    void prepare (double sampleRate, int maximumBlockSize);

    // Audio thread: takes a waiting model (when no crossfade runs) and tells
    // whether the capture plays in place of the amp model for this block.
    bool beginBlock (bool wanted) noexcept;

    // Audio thread: channels 0 and 1 in place (only 0 when mono). `gain` is the
    // capture level as a factor; normalise adds (-18 dB - the capture's loudness).
    void process (float* left, float* right, int n, bool mono, float gain, bool normalise) noexcept;

    // Audio thread: clears signal state; ramps jump to where they are heading.
    void reset() noexcept;

    // Audio thread: the delay the playing capture adds (its rate conversion; 0 at its own rate).
    int latencySamples() const noexcept { return current != nullptr ? current->latency : 0; }

    // The longest delay a capture can add at a host rate up to 384 kHz.
    static constexpr int maximumLatency = 1024;

    // Message thread: the model to play next (an empty one plays nothing).
    // A model offered earlier and not yet taken is released here.
    void offer (std::unique_ptr<CaptureModel> model);

    // Message thread: releases models the audio thread has finished with.
    void collectRetired();

    // Any thread: whether a model is playing or on its way (for the editor and tests).
    bool hasPending() const noexcept { return pending.load (std::memory_order_acquire) != nullptr; }

private:
    void runModel (CaptureModel& model, float* const* io, float* const* out, int channels, int n) noexcept;
    float levelFor (const CaptureModel& model, float gain, bool normalise) const noexcept;

    std::atomic<CaptureModel*> pending{ nullptr };
    std::atomic<CaptureModel*> retired{ nullptr };
    static_assert (std::atomic<CaptureModel*>::is_always_lock_free);

    std::unique_ptr<CaptureModel> current, previous; // audio thread's
    float replaceFade = 0.0f;                        // 1 -> 0 while previous fades out
    float replaceStep = 0.0f;
    float presence = 0.0f; // 0 (amp model) .. 1 (capture)
    float switchStep = 0.0f;
    bool wantedNow = false;
    float currentLevel = 1.0f, previousLevel = 1.0f;
    bool levelUnset = true; // a model just taken starts at its own level
    juce::AudioBuffer<float> newOut, oldOut, input, dry;
    std::array<std::vector<float>, 2> dryRing; // the input, delayed as the capture delays
    int dryMask = 0;
    long long dryWrite = 0;
};
} // namespace cindral::dsp
