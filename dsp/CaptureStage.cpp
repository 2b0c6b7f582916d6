/*
 * Blends a loaded capture with the delayed input and manages the passing of models between
 * threads. Each block needs beginBlock before process: the first takes or hands back models and
 * decides whether the capture is wanted, the second runs the current model and, during a
 * replacement, the previous one too. Two fades carry over between blocks, presence for capture
 * against input and replaceFade for old model against new. Models cross threads through two single
 * places, pending on the way in and retired on the way out.
 */
#include "dsp/CaptureStage.h"

#include <algorithm>

namespace cindral::dsp
{
namespace
{
    float towards (float value, bool up, float step) noexcept
    {
        return up ? std::min (1.0f, value + step) : std::max (0.0f, value - step);
    }
} // namespace

void CaptureModel::prepareFor (double hostRate, int maximumBlock)
{
    // Without a bridge the networks run directly on the host's samples and add no delay.
    bridged = capture::RateBridge::needed (hostRate, sampleRate);
    latency = bridged ? capture::RateBridge::latencyFor (hostRate, sampleRate) : 0;
    bridgeBlock = std::max (1, maximumBlock);
    if (bridged)
        for (auto& bridge : bridges)
            bridge.prepare (hostRate, sampleRate, maximumBlock);
}

// The two atomics hold raw pointers, so their models are deleted by hand; current and previous
// free their own.
CaptureStage::~CaptureStage()
{
    delete pending.exchange (nullptr);
    delete retired.exchange (nullptr);
}

void CaptureStage::prepare (double sampleRate, int maximumBlockSize)
{
    // Fade change per sample: 0.05 s at 48 kHz gives 1/2400.
    replaceStep = static_cast<float> (1.0 / (replaceSeconds * sampleRate));
    switchStep = static_cast<float> (1.0 / (switchSeconds * sampleRate));
    for (auto* buffer : { &newOut, &oldOut, &input, &dry })
        buffer->setSize (2, maximumBlockSize, false, true, false);
    // Holds the longest delay plus a whole block, rounded up to a power of two so that a mask can
    // wrap the index: 1024 + 512 + 1 = 1537 becomes 2048, with mask 2047.
    const auto ringSize = juce::nextPowerOfTwo (maximumLatency + maximumBlockSize + 1);
    for (auto& ring : dryRing)
        ring.assign (static_cast<size_t> (ringSize), 0.0f);
    dryMask = ringSize - 1;
    dryWrite = 0;
    // Models set up for another format go; the owner offers them again set up for this one.
    current.reset();
    previous.reset();
    reset();
}

bool CaptureStage::beginBlock (bool wanted) noexcept
{
    // Storing over a model not yet collected would leak it, so a faded-out model stays in
    // previous, unheard, until the place is empty.
    if (previous != nullptr && replaceFade <= 0.0f && retired.load (std::memory_order_acquire) == nullptr)
        retired.store (previous.release(), std::memory_order_release);

    // Both places must be free, because the model being replaced goes either to previous for a
    // crossfade or straight to retired. Until the message thread collects, a new model waits in
    // pending.
    if (previous == nullptr && retired.load (std::memory_order_acquire) == nullptr)
        if (auto* arrived = pending.exchange (nullptr, std::memory_order_acq_rel))
        {
            std::unique_ptr<CaptureModel> next (arrived);
            if (current != nullptr && current->playable() && presence > 0.0f)
            {
                previous = std::move (current);
                // The old model keeps the level it had reached, so its fade begins without a step.
                previousLevel = currentLevel;
                replaceFade = 1.0f;
            }
            else if (current != nullptr)
                retired.store (current.release(), std::memory_order_release);
            current = std::move (next);
            levelUnset = true;
        }

    wantedNow = wanted && current != nullptr && current->playable();
    return wantedNow;
}

// A loudness of -24 dB is raised by 6 dB, a factor of about 2. An unknown loudness is NaN, fails
// the finite test and leaves the gain as given.
float CaptureStage::levelFor (const CaptureModel& model, float gain, bool normalise) const noexcept
{
    if (normalise && std::isfinite (model.loudnessDb))
        gain *= std::pow (10.0f, (-18.0f - model.loudnessDb) / 20.0f);
    return gain;
}

// Bridged channels are fed in pieces to respect the bridge's limit: with bridgeBlock 512, 1000
// samples run as 512 and 488.
void CaptureStage::runModel (CaptureModel& model, float* const* in, float* const* out, int channels, int n) noexcept
{
    for (size_t c = 0; c < static_cast<size_t> (channels); ++c)
        if (model.bridged)
            for (int done = 0; done < n; done += model.bridgeBlock)
                model.bridges[c].process (*model.channels[c], in[c] + done, out[c] + done,
                                          std::min (model.bridgeBlock, n - done));
        else
            model.channels[c]->process (in[c], out[c], n);
}

void CaptureStage::process (float* left, float* right, int n, bool mono, float gain, bool normalise) noexcept
{
    const int delay = latencySamples();
    // With a delay the work goes on even while the capture is off, as the input must still come
    // out late by the same amount.
    if (presence <= 0.0f && !wantedNow && delay == 0)
        return;
    const int channels = mono ? 1 : 2;
    float* const io[2] = { left, right };
    float* const in[2] = { input.getWritePointer (0), input.getWritePointer (1) };
    float* const dryIn[2] = { dry.getWritePointer (0), dry.getWritePointer (1) };
    float* const fresh[2] = { newOut.getWritePointer (0), newOut.getWritePointer (1) };
    float* const old[2] = { oldOut.getWritePointer (0), oldOut.getWritePointer (1) };
    for (int c = 0; c < channels; ++c)
    {
        // What the amp path gives, delayed as the capture delays, so that the two line up.
        auto& ring = dryRing[static_cast<size_t> (c)];
        for (int k = 0; k < n; ++k)
        {
            in[c][k] = io[c][k];
            // Written before the read, so that a delay of 0 returns this very sample. The mask
            // wraps negative positions too: at the start, a delay of 10 with mask 2047 reads index
            // 2038, which is still silent.
            ring[static_cast<size_t> ((dryWrite + k) & dryMask)] = io[c][k];
            dryIn[c][k] = ring[static_cast<size_t> ((dryWrite + k - delay) & dryMask)];
        }
    }
    dryWrite += n;

    const bool currentPlays = current != nullptr && current->playable();
    // Without a playable model the delayed input stands in at level 1, so a previous model can
    // still fade out into it.
    if (currentPlays)
        runModel (*current, in, fresh, channels, n);
    else
        for (int c = 0; c < channels; ++c)
            std::copy (dryIn[c], dryIn[c] + n, fresh[c]);
    const bool fading = previous != nullptr && replaceFade > 0.0f;
    if (fading)
        runModel (*previous, in, old, channels, n);

    // Level changes move in a straight line across the block.
    const float currentTarget = currentPlays ? levelFor (*current, gain, normalise) : 1.0f;
    if (levelUnset)
        currentLevel = currentTarget;
    levelUnset = false;
    const float previousTarget = fading ? levelFor (*previous, gain, normalise) : 1.0f;
    const float currentSlope = (currentTarget - currentLevel) / static_cast<float> (n);
    const float previousSlope = (previousTarget - previousLevel) / static_cast<float> (n);

    for (int k = 0; k < n; ++k)
    {
        presence = towards (presence, wantedNow, switchStep);
        currentLevel += currentSlope;
        previousLevel += previousSlope;
        float oldWeight = 0.0f;
        if (fading)
        {
            // fading is fixed for the whole block. If the fade ends midway, the old weight stays 0
            // for the rest, and a later beginBlock hands the model back.
            replaceFade = std::max (0.0f, replaceFade - replaceStep);
            oldWeight = replaceFade;
        }
        for (int c = 0; c < channels; ++c)
        {
            const float captured =
                (1.0f - oldWeight) * currentLevel * fresh[c][k] + oldWeight * previousLevel * old[c][k];
            io[c][k] = presence * captured + (1.0f - presence) * dryIn[c][k];
        }
    }
    // Setting the exact target keeps the rounding of the per-sample additions from building up
    // over blocks.
    currentLevel = currentTarget;
    previousLevel = previousTarget;
}

void CaptureStage::reset() noexcept
{
    if (current != nullptr && current->playable())
    {
        for (auto& network : current->channels)
            network->reset();
        for (auto& bridge : current->bridges)
            bridge.reset();
    }
    for (auto& ring : dryRing)
        std::fill (ring.begin(), ring.end(), 0.0f);
    // If retired is occupied, previous stays here with its fade at 0 until beginBlock can pass it
    // on.
    if (previous != nullptr && retired.load (std::memory_order_acquire) == nullptr)
        retired.store (previous.release(), std::memory_order_release);
    replaceFade = 0.0f;
    presence = wantedNow ? 1.0f : 0.0f;
}

// The exchange gives an untaken model to one side only: either the audio thread already has it, or
// it comes back here and is deleted. A null pointer withdraws the waiting model and leaves the
// playing one alone.
void CaptureStage::offer (std::unique_ptr<CaptureModel> model)
{
    collectRetired();
    delete pending.exchange (model.release(), std::memory_order_acq_rel);
}

// Deleting here keeps the freeing of memory off the audio thread. The acquire pairs with the
// release store in beginBlock and reset, so the audio thread's last use of the model comes first.
void CaptureStage::collectRetired() { delete retired.exchange (nullptr, std::memory_order_acq_rel); }
} // namespace cindral::dsp
