#pragma once

#include "dsp/CabinetStage.h"
#include "dsp/CaptureStage.h"
#include "dsp/EngineMeters.h"
#include "dsp/EngineParams.h"
#include "dsp/EngineTiming.h"
#include "dsp/InputStage.h"
#include "dsp/IrHandoff.h"
#include "dsp/OutputStage.h"
#include "dsp/OversampledSection.h"
#include "dsp/PickDynamics.h"
#include "dsp/PostEq.h"
#include "dsp/PostGate.h"
#include "dsp/SectionSmoothers.h"
#include "dsp/Smoothers.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace cindral
{
// The real-time signal chain: input stage and gate, pick dynamics, the
// oversampled drive/boost/tight/amp section, the gate after the amp, DC
// blocker, capture, cabinet, post EQ and output with bypass. Its latency is
// the same for every oversampling choice, and any block that would carry a
// non-finite sample is muted.
class Engine
{
public:
    Engine();

    // Preparation thread, never while process runs. Allocates everything and ends with reset().
    void prepare (double sampleRate, int maximumBlockSize);

    // Audio thread (and the preparation thread before prepare): the snapshot for the next block.
    void setParameters (const EngineParams& params) noexcept;

    // Audio thread: processes channels 0 and 1 in place. monoInput means the
    // host gave one input channel, already copied into channel 1. Buffers with
    // fewer than two channels or no samples are left alone.
    void process (juce::AudioBuffer<float>& buffer, bool monoInput) noexcept;

    // Audio thread: clears all signal state and snaps every ramp to the snapshot.
    void reset() noexcept;

    // Any thread: the constant latency in samples, valid after prepare.
    int latencySamples() const noexcept { return latency; }

    // Message thread: the capture that plays in place of the amp model (see CaptureStage).
    dsp::CaptureStage& captureStage() noexcept { return capture; }

    // Builder thread writes finished impulse responses here for slot 0 (A) or 1 (B).
    IrHandoff& irHandoff (int slot) noexcept { return cabinet.handoff (slot); }

    // Message thread, for the editor: each value is published by the audio thread without waiting.
    float takeInputPeak() noexcept { return inputStage.takePeak(); }
    float gateGain() const noexcept { return inputStage.currentGateGain(); }
    float takeOutputPeak (int channel) noexcept { return meters.takeOutputPeak (channel); }
    int invalidBlockCount() const noexcept { return meters.invalidBlockCount(); }
    float cabinetSlotGain (int slot) const noexcept { return cabinet.publishedSlotGain (slot); }

    // Audio thread (and tests): the section index in use (0, 1, 2 for 1x, 2x, 4x)
    // and the remaining crossfade from the previous one.
    int currentSection() const noexcept { return current; }
    float sectionCrossfade() const noexcept { return crossfade; }
    int sectionLatency (int index) const noexcept { return sections[static_cast<size_t> (index)].ownLatency(); }
    const dsp::CabinetStage& cabinetStage() const noexcept { return cabinet; }

private:
    // A stage's on/off blend over one chunk: where it started and where it ends.
    struct StageRamp
    {
        float start = 0.0f;
        float current = 0.0f;
    };

    void processBlock (float* left, float* right, int n, bool monoInput) noexcept;
    void processChunk (float* const* chunk, int channels, int n) noexcept;
    void switchSection() noexcept;
    void crossfadeSections (const float* const* old, float* const* out, int channels, int n) noexcept;
    void advanceStageRamps (int n) noexcept;

    double sampleRate = 48000.0;
    int maximumBlock = 512;
    int latency = 0;
    bool prepared = false;

    EngineParams params;

    // The chain, in signal order.
    dsp::OutputStage output; // takes the dry signal first and ends the block
    dsp::InputStage inputStage;
    dsp::PickDynamics pick;
    dsp::SectionSmoothers smoothers;
    std::array<dsp::OversampledSection, dsp::maxOversamplingExponent + 1> sections; // 1x, 2x, 4x
    dsp::PostGate postGate;
    std::array<dsp::DcBlocker, 2> dcBlockers;
    dsp::CaptureStage capture;
    dsp::CabinetStage cabinet;
    dsp::PostEq postEq;

    bool ampReplaced = false; // this block's capture plays in place of the amp model

    int current = 1, previous = 1;
    float crossfade = 0.0f, crossfadeStep = 0.0f;

    StageRamp driveRamp, ampRamp, boostRamp, tightRamp;

    juce::AudioBuffer<float> scratchCurrent, scratchPrevious;

    dsp::EngineMeters meters;
};
} // namespace cindral
