#include "dsp/Engine.h"

#include "dsp/FftSetup.h"

#include <algorithm>
#include <cmath>

namespace cindral
{
namespace
{

    float moveTowards (float value, bool on, float step) noexcept
    {
        return on ? std::min (value + step, 1.0f) : std::max (value - step, 0.0f);
    }

    constexpr int chunkLength = dsp::OversampledSection::maxChunk;
    constexpr float outputLimit = 4.0f;
} // namespace

Engine::Engine() = default;

void Engine::prepare (double newSampleRate, int maximumBlockSize)
{
    prepared = false;
    dsp::ensureFftThreadSafety();

    sampleRate = newSampleRate;
    maximumBlock = std::max (maximumBlockSize, chunkLength);

    inputStage.prepare (sampleRate);

    latency = 0;
    for (size_t i = 0; i < sections.size(); ++i)
    {
        sections[i].prepare (static_cast<int> (i), sampleRate);
        latency = std::max (latency, sections[i].ownLatency());
    }
    for (auto& section : sections)
        section.setTotalLatency (latency);

    const int ringSize = juce::nextPowerOfTwo (latency + chunkLength + 1); // smallest power of two above
    gateRing.assign (static_cast<size_t> (ringSize), 1.0f);
    pickRing.assign (static_cast<size_t> (ringSize), 1.0f);
    ringMask = ringSize - 1;

    pickRelease = static_cast<float> (dsp::onePoleCoefficient (sampleRate, 0.06));
    pickSmoothing = static_cast<float> (dsp::onePoleCoefficient (sampleRate, 0.001));

    // Room for the delay a capture at another sample rate adds as well.
    const int drySize = juce::nextPowerOfTwo (latency + dsp::CaptureStage::maximumLatency + maximumBlock + 1);
    for (auto& ring : dryRings)
        ring.assign (static_cast<size_t> (drySize), 0.0f);
    dryMask = drySize - 1;

    scratchCurrent.setSize (2, chunkLength);
    scratchPrevious.setSize (2, chunkLength);
    dry.setSize (2, maximumBlock);

    cabinet.prepare (sampleRate, maximumBlock);
    capture.prepare (sampleRate, maximumBlock);
    postEq.prepare (sampleRate);

    const auto rampLength = static_cast<int> (std::floor (sampleRate * 0.03));
    for (auto& smoother : smoothers)
        smoother.setRampLength (rampLength);

    crossfadeStep = static_cast<float> (1.0 / (sampleRate * 0.03));
    outputCoefficient = static_cast<float> (dsp::onePoleCoefficient (sampleRate, 0.02));
    bypassStep = static_cast<float> (1.0 / (sampleRate * 0.02));

    prepared = true;
    reset();
}

void Engine::setParameters (const EngineParams& newParams) noexcept
{
    params = newParams;
    setSmootherTargets();
}

void Engine::setSmootherTargets() noexcept
{
    const float values[numSmoothed] = { params.drive,      params.texture,    params.tone,     params.bias,
                                        params.driveMix,   params.driveTrim,  params.ampGain,  params.bass,
                                        params.mid,        params.treble,     params.presence, params.master,
                                        params.boostDrive, params.boostLevel, params.tightFreq };
    for (size_t i = 0; i < smoothers.size(); ++i)
        smoothers[i].setTarget (values[i]);
}

void Engine::reset() noexcept
{
    inputStage.reset();
    for (auto& section : sections)
        section.reset();
    cabinet.reset();
    ampReplaced = capture.beginBlock (params.captureOn && params.ampOn);
    capture.reset();
    postEq.reset();

    for (auto& blocker : dcBlockers)
        blocker.reset (sampleRate);
    for (auto& ring : dryRings)
        std::fill (ring.begin(), ring.end(), 0.0f);
    dryWrite = 0;

    std::fill (gateRing.begin(), gateRing.end(), 1.0f);
    std::fill (pickRing.begin(), pickRing.end(), 1.0f);
    ringWrite = 0;
    pickEnvelope = 0.0f;
    pickGain = 1.0f;
    pickActive = params.pickDynamics > 0.0f;
    pickDrain = 0;

    current = previous = std::clamp (params.oversampling, 0, 2);
    crossfade = 0.0f;

    setSmootherTargets();
    for (auto& smoother : smoothers)
        smoother.jumpTo (smoother.getTarget());

    const auto snap = [] (StageRamp& ramp, bool on) { ramp.start = ramp.current = on ? 1.0f : 0.0f; };
    snap (driveRamp, params.driveOn);
    snap (ampRamp, params.ampOn && !ampReplaced);
    snap (boostRamp, params.boostOn);
    snap (tightRamp, params.tightOn);
    postGateRamp = params.gatePost ? 1.0f : 0.0f;

    outputGain = params.output;
    bypassRamp = params.bypass ? 1.0f : 0.0f;
}

void Engine::process (juce::AudioBuffer<float>& buffer, bool monoInput) noexcept
{
    const int n = buffer.getNumSamples();
    if (!prepared || buffer.getNumChannels() < 2 || n <= 0)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    for (int start = 0; start < n; start += maximumBlock)
        processBlock (left + start, right + start, std::min (maximumBlock, n - start), monoInput);
}

void Engine::processBlock (float* left, float* right, int n, bool monoInput) noexcept
{
    const int channels = monoInput ? 1 : 2;

    // Dry copy, delayed to line up with the processed signal for the bypass crossfade.
    {
        float* dryLeft = dry.getWritePointer (0);
        float* dryRight = dry.getWritePointer (1);
        const float* sourceRight = monoInput ? left : right;
        auto& ring0 = dryRings[0];
        auto& ring1 = dryRings[1];
        for (int j = 0; j < n; ++j)
        {
            const auto w = static_cast<size_t> ((dryWrite + j) & dryMask);
            const auto r = static_cast<size_t> ((dryWrite + j - latency - capture.latencySamples()) & dryMask);
            ring0[w] = left[j];
            ring1[w] = sourceRight[j];
            dryLeft[j] = ring0[r];
            dryRight[j] = ring1[r];
        }
        dryWrite = (dryWrite + n) & dryMask;
    }

    const int requested = std::clamp (params.oversampling, 0, 2);
    if (requested != current && crossfade <= 0.0f)
    {
        previous = current;
        current = requested;
        sections[static_cast<size_t> (current)].reset();
        crossfade = 1.0f;
    }

    ampReplaced = capture.beginBlock (params.captureOn && params.ampOn);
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

    // Output gain, safety clamp and bypass; a non-finite sample mutes the block.
    const float* dryLeft = dry.getReadPointer (0);
    const float* dryRight = dry.getReadPointer (1);
    const float gainTarget = params.output;
    const bool bypassOn = params.bypass;
    bool invalid = false;
    float peaks[2] = { 0.0f, 0.0f };
    float* const out[2] = { left, right };
    const float* const dryIn[2] = { dryLeft, dryRight };
    for (int j = 0; j < n; ++j)
    {
        outputGain += (gainTarget - outputGain) * outputCoefficient;
        if (std::abs (gainTarget - outputGain) < 1.0e-6f)
            outputGain = gainTarget;
        bypassRamp = moveTowards (bypassRamp, bypassOn, bypassStep);

        for (size_t c = 0; c < 2; ++c)
        {
            float x = out[c][j] * outputGain;
            if (!std::isfinite (x))
            {
                invalid = true;
                x = 0.0f;
            }
            else
                x = std::clamp (x, -outputLimit, outputLimit);
            const float y = bypassRamp * dryIn[c][j] + (1.0f - bypassRamp) * x;
            if (!std::isfinite (y))
                invalid = true;
            out[c][j] = y;
            if (std::abs (y) > peaks[c])
                peaks[c] = std::abs (y);
        }
    }

    if (invalid)
    {
        meters.countInvalidBlock();
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        reset();
    }

    meters.raiseOutputPeaks (peaks[0], peaks[1]);
}

void Engine::processChunk (float* const* chunk, int channels, int n) noexcept
{
    inputStage.process (chunk, channels, n, params);
    const float* gateGains = inputStage.gainHistory();
    for (int k = 0; k < n; ++k)
        gateRing[static_cast<size_t> ((ringWrite + k) & ringMask)] = gateGains[k];

    const bool pickRuns = params.pickDynamics > 0.0f || pickActive;
    if (pickRuns)
        runPickDynamics (chunk, channels, n);

    for (auto& smoother : smoothers)
        smoother.skip (n);
    advanceStageRamps (n);

    const auto settings = smoothedSettings();
    const dsp::OversampledSection::Blends blends{ { driveRamp.start, driveRamp.current },
                                                  { boostRamp.start, boostRamp.current },
                                                  { tightRamp.start, tightRamp.current },
                                                  { ampRamp.start, ampRamp.current } };

    float* const out[2] = { scratchCurrent.getWritePointer (0), scratchCurrent.getWritePointer (1) };
    sections[static_cast<size_t> (current)].process (chunk, out, channels, n, settings, blends);

    if (crossfade > 0.0f)
    {
        float* const old[2] = { scratchPrevious.getWritePointer (0), scratchPrevious.getWritePointer (1) };
        sections[static_cast<size_t> (previous)].process (chunk, old, channels, n, settings, blends);
        for (int k = 0; k < n; ++k)
        {
            crossfade = std::max (crossfade - crossfadeStep, 0.0f);
            for (int c = 0; c < channels; ++c)
                out[c][k] = crossfade * old[c][k] + (1.0f - crossfade) * out[c][k];
        }
    }

    if (params.gatePost || postGateRamp > 0.0f)
    {
        const auto step = static_cast<float> (1.0 / (sampleRate * 0.015));
        for (int k = 0; k < n; ++k)
        {
            postGateRamp = moveTowards (postGateRamp, params.gatePost, step);
            const float g = gateRing[static_cast<size_t> ((ringWrite + k - latency) & ringMask)];
            const float factor = (g - 1.0f) * postGateRamp + 1.0f;
            for (int c = 0; c < channels; ++c)
                out[c][k] *= factor;
        }
    }

    if (pickRuns)
        for (int k = 0; k < n; ++k)
        {
            const float g = pickRing[static_cast<size_t> ((ringWrite + k - latency) & ringMask)];
            for (int c = 0; c < channels; ++c)
                out[c][k] *= g;
        }

    ringWrite = (ringWrite + n) & ringMask;

    for (int c = 0; c < channels; ++c)
    {
        auto& blocker = dcBlockers[static_cast<size_t> (c)];
        for (int k = 0; k < n; ++k)
            chunk[c][k] = blocker.process (out[c][k]);
    }
}

void Engine::runPickDynamics (float* const* chunk, int channels, int n) noexcept
{
    const float amount = std::clamp (params.pickDynamics, 0.0f, 1.0f);
    const bool off = params.pickDynamics <= 0.0f;
    bool moved = false;
    for (int k = 0; k < n; ++k)
    {
        float level = std::abs (chunk[0][k]);
        if (channels == 2)
            level = std::max (level, std::abs (chunk[1][k]));
        pickEnvelope = level > pickEnvelope ? level : pickEnvelope + (level - pickEnvelope) * pickRelease;
        const float envDb = pickEnvelope > 0.0f ? std::max (20.0f * std::log10 (pickEnvelope), -120.0f) : -120.0f;
        const float gainDb = std::clamp ((envDb + 12.0f) * amount * 0.5f, -30.0f, 6.0f);
        pickGain += (std::pow (10.0f, gainDb / 20.0f) - pickGain) * pickSmoothing;
        if (off && std::abs (pickGain - 1.0f) < 1.0e-5f)
            pickGain = 1.0f;
        pickRing[static_cast<size_t> ((ringWrite + k) & ringMask)] = pickGain;
        moved = moved || pickGain != 1.0f;
    }
    if (std::abs (pickEnvelope) < 1.0e-25f)
        pickEnvelope = 0.0f;

    // The ring still holds gains that are applied one latency later; keep
    // running until it holds nothing but unity so that none is lost and none
    // is read stale when the detector starts again.
    if (!off || moved)
        pickDrain = ringMask + 1;
    else
        pickDrain = std::max (0, pickDrain - n);
    pickActive = !off || moved || pickDrain > 0;
}

void Engine::advanceStageRamps (int n) noexcept
{
    const auto step = static_cast<float> (n / (sampleRate * 0.015));
    const auto advance = [step] (StageRamp& ramp, bool on)
    {
        ramp.start = ramp.current;
        ramp.current = moveTowards (ramp.current, on, step);
        return ramp.start == 0.0f && ramp.current > 0.0f;
    };

    if (advance (driveRamp, params.driveOn))
        for (auto& section : sections)
            section.clearDrive();
    if (advance (boostRamp, params.boostOn))
        for (auto& section : sections)
            section.clearBoost();
    if (advance (tightRamp, params.tightOn))
        for (auto& section : sections)
            section.clearTight();
    if (advance (ampRamp, params.ampOn && !ampReplaced))
        for (auto& section : sections)
            section.clearAmp();
}

dsp::OversampledSection::Settings Engine::smoothedSettings() const noexcept
{
    dsp::OversampledSection::Settings s;
    s.drive.mode = params.driveMode;
    s.drive.drive = smoothed (drive);
    s.drive.texture = smoothed (texture);
    s.drive.tone = smoothed (tone);
    s.drive.bias = smoothed (bias);
    s.drive.mix = smoothed (driveMix);
    s.drive.trim = smoothed (driveTrim);
    s.amp.model = params.ampModel;
    s.amp.gain = smoothed (ampGain);
    s.amp.bass = smoothed (bass);
    s.amp.mid = smoothed (mid);
    s.amp.treble = smoothed (treble);
    s.amp.presence = smoothed (presence);
    s.amp.master = smoothed (master);
    s.boostDrive = smoothed (boostDrive);
    s.boostLevel = smoothed (boostLevel);
    s.tightFreq = smoothed (tightFreq);
    return s;
}
} // namespace cindral
