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

CaptureStage::~CaptureStage()
{
    delete pending.exchange (nullptr);
    delete retired.exchange (nullptr);
}

void CaptureStage::prepare (double sampleRate, int maximumBlockSize)
{
    replaceStep = static_cast<float> (1.0 / (replaceSeconds * sampleRate));
    switchStep = static_cast<float> (1.0 / (switchSeconds * sampleRate));
    for (auto* buffer : { &newOut, &oldOut, &dry })
        buffer->setSize (2, maximumBlockSize, false, true, false);
    reset();
}

bool CaptureStage::beginBlock (bool wanted) noexcept
{
    if (previous != nullptr && replaceFade <= 0.0f && retired.load (std::memory_order_acquire) == nullptr)
        retired.store (previous.release(), std::memory_order_release);

    if (previous == nullptr && retired.load (std::memory_order_acquire) == nullptr)
        if (auto* arrived = pending.exchange (nullptr, std::memory_order_acq_rel))
        {
            std::unique_ptr<CaptureModel> next (arrived);
            if (current != nullptr && current->playable() && presence > 0.0f)
            {
                previous = std::move (current);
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

float CaptureStage::levelFor (const CaptureModel& model, float gain, bool normalise) const noexcept
{
    if (normalise && std::isfinite (model.loudnessDb))
        gain *= std::pow (10.0f, (-18.0f - model.loudnessDb) / 20.0f);
    return gain;
}

void CaptureStage::runModel (CaptureModel& model, float* const* in, float* const* out, int channels, int n) noexcept
{
    for (int c = 0; c < channels; ++c)
        model.channels[static_cast<size_t> (c)]->process (in[c], out[c], n);
}

void CaptureStage::process (float* left, float* right, int n, bool mono, float gain, bool normalise) noexcept
{
    if (presence <= 0.0f && !wantedNow)
        return;
    const int channels = mono ? 1 : 2;
    float* const io[2] = { left, right };
    float* const dryIn[2] = { dry.getWritePointer (0), dry.getWritePointer (1) };
    float* const fresh[2] = { newOut.getWritePointer (0), newOut.getWritePointer (1) };
    float* const old[2] = { oldOut.getWritePointer (0), oldOut.getWritePointer (1) };
    for (int c = 0; c < channels; ++c)
        std::copy (io[c], io[c] + n, dryIn[c]);

    const bool currentPlays = current != nullptr && current->playable();
    if (currentPlays)
        runModel (*current, dryIn, fresh, channels, n);
    else
        for (int c = 0; c < channels; ++c)
            std::copy (dryIn[c], dryIn[c] + n, fresh[c]);
    const bool fading = previous != nullptr && replaceFade > 0.0f;
    if (fading)
        runModel (*previous, dryIn, old, channels, n);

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
    currentLevel = currentTarget;
    previousLevel = previousTarget;
}

void CaptureStage::reset() noexcept
{
    if (current != nullptr && current->playable())
        for (auto& network : current->channels)
            network->reset();
    if (previous != nullptr && retired.load (std::memory_order_acquire) == nullptr)
        retired.store (previous.release(), std::memory_order_release);
    replaceFade = 0.0f;
    presence = wantedNow ? 1.0f : 0.0f;
}

void CaptureStage::offer (std::unique_ptr<CaptureModel> model)
{
    collectRetired();
    delete pending.exchange (model.release(), std::memory_order_acq_rel);
}

void CaptureStage::collectRetired() { delete retired.exchange (nullptr, std::memory_order_acq_rel); }
} // namespace cindral::dsp
