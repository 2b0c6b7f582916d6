/*
 * Runs the whole signal chain in place on a stereo buffer, cutting each host buffer into blocks
 * and each block into short chunks. Within a chunk the input stage feeds the current oversampled
 * section, whose output passes the post gate, pick stage and DC blockers; capture, cabinet, EQ and
 * output then work on the whole block. Dynamics are measured ahead of the section and applied
 * behind it, so those stages share one latency figure. prepare must have finished before process
 * does anything, and setParameters only stores settings that later blocks read.
 */
#include "dsp/Engine.h"

#include "dsp/EngineTiming.h"
#include "dsp/FftSetup.h"

#include <algorithm>
#include <cmath>

namespace cindral
{
namespace
{
    constexpr int chunkLength = dsp::chunkLength;
    constexpr int highestSection = dsp::maxOversamplingExponent;

    // A change of oversampling crossfades the old section into the new one over this long.
    constexpr double sectionCrossfadeSeconds = 0.03;

    int sectionFor (int oversampling) noexcept { return std::clamp (oversampling, 0, highestSection); }
} // namespace

Engine::Engine() = default;

void Engine::prepare (double newSampleRate, int maximumBlockSize)
{
    prepared = false;
    dsp::ensureFftThreadSafety();

    sampleRate = newSampleRate;
    // Never shorter than a chunk, which also keeps the step of the loop in process above zero when
    // the caller passes 0.
    maximumBlock = std::max (maximumBlockSize, chunkLength);

    inputStage.prepare (sampleRate);

    // The largest section latency is known only after all of them are prepared, hence the second
    // loop. Every section gets the same total, so switching oversampling leaves the latency figure
    // used by the other stages unchanged.
    latency = 0;
    for (size_t i = 0; i < sections.size(); ++i)
    {
        sections[i].prepare (static_cast<int> (i), sampleRate);
        latency = std::max (latency, sections[i].ownLatency());
    }
    for (auto& section : sections)
        section.setTotalLatency (latency);

    pick.prepare (sampleRate, latency);
    postGate.prepare (sampleRate, latency);
    // Room for the delay a capture at another sample rate adds as well.
    output.prepare (sampleRate, maximumBlock, latency + dsp::CaptureStage::maximumLatency);

    scratchCurrent.setSize (2, chunkLength);
    scratchPrevious.setSize (2, chunkLength);

    cabinet.prepare (sampleRate, maximumBlock);
    capture.prepare (sampleRate, maximumBlock);
    postEq.prepare (sampleRate);

    smoothers.prepare (sampleRate);
    // The crossfade's change per sample: at 48 kHz, 0.03 s is 1440 samples, so each step is
    // 1/1440.
    crossfadeStep = static_cast<float> (1.0 / (sampleRate * sectionCrossfadeSeconds));

    prepared = true;
    reset();
}

void Engine::setParameters (const EngineParams& newParams) noexcept
{
    params = newParams;
    smoothers.setTargets (params);
}

void Engine::reset() noexcept
{
    inputStage.reset();
    pick.reset (params.pickDynamics);
    for (auto& section : sections)
        section.reset();
    postGate.reset (params.gatePost);
    for (auto& blocker : dcBlockers)
        blocker.reset (sampleRate);
    // Must come before the ramps are snapped below, because the amp's ramp depends on whether the
    // capture takes its place.
    ampReplaced = capture.beginBlock (params.captureOn && params.ampOn);
    capture.reset();
    cabinet.reset();
    postEq.reset();
    output.reset (params.output, params.bypass);

    current = previous = sectionFor (params.oversampling);
    crossfade = 0.0f;

    smoothers.setTargets (params);
    smoothers.jumpToTargets();

    // Equal start and end values make the next chunk begin at the settled on or off state instead
    // of fading towards it.
    const auto snap = [] (StageRamp& ramp, bool on) { ramp.start = ramp.current = on ? 1.0f : 0.0f; };
    snap (driveRamp, params.driveOn);
    snap (ampRamp, params.ampOn && !ampReplaced);
    snap (boostRamp, params.boostOn);
    snap (tightRamp, params.tightOn);
}

void Engine::process (juce::AudioBuffer<float>& buffer, bool monoInput) noexcept
{
    const int n = buffer.getNumSamples();
    if (!prepared || buffer.getNumChannels() < 2 || n <= 0)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    // With a maximumBlock of 512, a buffer of 1200 samples runs as 512, 512 and 176, so no stage
    // sees more than it was prepared for.
    for (int start = 0; start < n; start += maximumBlock)
        processBlock (left + start, right + start, std::min (maximumBlock, n - start), monoInput);
}

void Engine::processBlock (float* left, float* right, int n, bool monoInput) noexcept
{
    // The dry copy, delayed to line up with the processed signal for the bypass crossfade.
    output.takeDry (left, monoInput ? left : right, n, latency + capture.latencySamples());

    switchSection();
    ampReplaced = capture.beginBlock (params.captureOn && params.ampOn);
    // Mono input is processed on the left channel alone up to and including the capture, then
    // copied to the right, since the cabinet and later stages are handed both channels.
    const int channels = monoInput ? 1 : 2;
    for (int start = 0; start < n; start += chunkLength)
    {
        float* const chunk[2] = { left + start, right + start };
        processChunk (chunk, channels, std::min (chunkLength, n - start));
    }
    capture.process (left, right, n, monoInput, params.captureLevel, params.captureNormalise);

    if (monoInput)
        std::copy (left, left + n, right);

    cabinet.process (left, right, n, monoInput, params);
    postEq.process (left, right, n, dsp::PostEqValues::fromParams (params), params.eqOn ? 1.0f : 0.0f);

    const auto outcome = output.process (left, right, n, params.output, params.bypass);
    // A muted block resets the whole engine, so state left in filters and delays by that block
    // does not carry into the next. This also ends any section crossfade and jumps the smoothers
    // to their targets.
    if (outcome.muted)
    {
        meters.countInvalidBlock();
        reset();
    }
    meters.raiseOutputPeaks (outcome.peaks[0], outcome.peaks[1]);
}

void Engine::switchSection() noexcept
{
    // A change asked for during a crossfade waits until it has ended.
    const int requested = sectionFor (params.oversampling);
    // Nothing is queued: the request is read from params again at each block, so if the setting
    // moves from 1 to 2 to 3 during a fade, only 3 is picked up afterwards.
    if (requested != current && crossfade <= 0.0f)
    {
        previous = current;
        current = requested;
        // The incoming section has not been running while another was current, so its old state is
        // cleared before it is heard.
        sections[static_cast<size_t> (current)].reset();
        crossfade = 1.0f;
    }
}

void Engine::processChunk (float* const* chunk, int channels, int n) noexcept
{
    inputStage.process (chunk, channels, n, params);
    // The gain history is recorded here and applied after the section, where the signal arrives
    // later by the section's latency.
    postGate.record (inputStage.gainHistory(), n);
    pick.measure (chunk, channels, n, params.pickDynamics);

    // Advancing by n first means the settings read below are those for the end of this chunk.
    smoothers.skip (n);
    advanceStageRamps (n);
    const auto settings = smoothers.settings (params);
    const dsp::OversampledSection::Blends blends{ { driveRamp.start, driveRamp.current },
                                                  { boostRamp.start, boostRamp.current },
                                                  { tightRamp.start, tightRamp.current },
                                                  { ampRamp.start, ampRamp.current } };

    float* const out[2] = { scratchCurrent.getWritePointer (0), scratchCurrent.getWritePointer (1) };
    sections[static_cast<size_t> (current)].process (chunk, out, channels, n, settings, blends);
    // Both sections read the same input, which works because they write to scratch buffers and
    // chunk is not overwritten until the DC blockers run.
    if (crossfade > 0.0f)
    {
        float* const old[2] = { scratchPrevious.getWritePointer (0), scratchPrevious.getWritePointer (1) };
        sections[static_cast<size_t> (previous)].process (chunk, old, channels, n, settings, blends);
        crossfadeSections (old, out, channels, n);
    }

    postGate.apply (out, channels, n, params.gatePost);
    pick.apply (out, channels, n);

    // The blockers' state in locals, both channels in one loop: stores to
    // the chunk could alias the members, and the two recursions overlap.
    auto blockers = dcBlockers;
    if (channels == 2)
        for (int k = 0; k < n; ++k)
        {
            chunk[0][k] = blockers[0].process (out[0][k]);
            chunk[1][k] = blockers[1].process (out[1][k]);
        }
    else
        for (int k = 0; k < n; ++k)
            chunk[0][k] = blockers[0].process (out[0][k]);
    // Without this copy back, the next chunk would restart the blockers from stale state and the
    // signal would jump at the boundary.
    dcBlockers = blockers;
}

void Engine::crossfadeSections (const float* const* old, float* const* out, int channels, int n) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        // Clamping lands on exactly 0 despite rounding, and that ends the second section's
        // processing and lets switchSection accept a new request. The two weights sum to 1 at
        // every sample.
        crossfade = std::max (crossfade - crossfadeStep, 0.0f);
        for (int c = 0; c < channels; ++c)
            out[c][k] = crossfade * old[c][k] + (1.0f - crossfade) * out[c][k];
    }
}

void Engine::advanceStageRamps (int n) noexcept
{
    // The share of a full switch that n samples cover, so the fade time does not depend on chunk
    // length or sample rate.
    const auto step = static_cast<float> (n / (sampleRate * dsp::stageSwitchSeconds));
    const auto advance = [step] (StageRamp& ramp, bool on)
    {
        ramp.start = ramp.current;
        ramp.current = dsp::stepSwitchRamp (ramp.current, on, step);
        // True only for the chunk in which the ramp leaves 0. A stage switched back on halfway
        // through its fade-out is still sounding, so it keeps its state.
        return ramp.start == 0.0f && ramp.current > 0.0f;
    };

    // A stage that fades in from fully off starts from cleared state.
    if (advance (driveRamp, params.driveOn))
        for (auto& section : sections)
            section.clearDrive();
    if (advance (boostRamp, params.boostOn))
        for (auto& section : sections)
            section.clearBoost();
    if (advance (tightRamp, params.tightOn))
        for (auto& section : sections)
            section.clearTight();
    // The amp also fades out when a capture replaces it, and starts cleared when it returns. As
    // with the other stages, every section is cleared, not just the current one, because two can
    // be running during a crossfade.
    if (advance (ampRamp, params.ampOn && !ampReplaced))
        for (auto& section : sections)
            section.clearAmp();
}
} // namespace cindral
