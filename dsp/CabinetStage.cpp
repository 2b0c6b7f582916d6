#include "dsp/CabinetStage.h"

#include "dsp/FftSetup.h"

#include <algorithm>
#include <cmath>

namespace cindral::dsp
{
namespace
{
    constexpr double cutQ = 0.7071;
    constexpr int cutRedesignInterval = 32;

    // Block-rate one-pole step that lands exactly on the target once it is close.
    float approach (float current, float target, float amount) noexcept
    {
        const float next = current + (target - current) * amount;
        return std::abs (target - next) < 1.0e-5f ? target : next;
    }

    float glideCut (float value, float target) noexcept
    {
        if (value <= 0.0f || target <= 0.0f || std::abs (target - value) <= 1.0e-6f * target)
            return target;
        return value * std::pow (target / value, 0.15f);
    }
} // namespace

void CabinetStage::prepare (double newSampleRate, int newMaximumBlock)
{
    ensureFftThreadSafety();

    sampleRate = newSampleRate;
    maximumBlock = std::max (1, newMaximumBlock);

    const juce::dsp::ProcessSpec spec{ sampleRate, static_cast<juce::uint32> (convolutionBlock), 2 };
    for (auto& slot : slots)
    {
        slot.signal.setSize (2, maximumBlock, false, true, false);
        pickUp (slot);
        // Preparing also finishes any response just handed to the convolver.
        slot.convolver.prepare (spec);
    }
    reset();
}

void CabinetStage::reset() noexcept
{
    for (auto& slot : slots)
    {
        slot.convolver.reset();
        slot.gain = 0.0f;
        slot.publishedGain.store (0.0f, std::memory_order_relaxed);
        slot.active = false;
    }
    designedLowCut = designedHighCut = 0.0f;
    designCuts();
    clearCuts();
    firstBlock = true;
    skipped = false;
    dryThrough = (slots[0].hasIr || slots[1].hasIr) ? 0.0f : 1.0f;
}

void CabinetStage::pickUp (Slot& slot) noexcept
{
    slot.handoff.tryTake (
        [&slot] (juce::AudioBuffer<float>& response, double rate)
        {
            if (response.getNumChannels() == 0 || response.getNumSamples() == 0 || !(rate > 0.0))
            {
                slot.hasIr = false;
                return;
            }
            slot.irStereo = response.getNumChannels() > 1;
            slot.convolver.loadImpulseResponse (
                std::move (response), rate,
                slot.irStereo ? juce::dsp::Convolution::Stereo::yes : juce::dsp::Convolution::Stereo::no,
                juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
            slot.hasIr = true;
        });
}

void CabinetStage::designCuts() noexcept
{
    if (lowCut != designedLowCut)
    {
        const auto c = design::highPass (sampleRate, lowCut, cutQ);
        for (auto& f : lowCutFilters)
            f.c = c;
        designedLowCut = lowCut;
    }
    if (highCut != designedHighCut)
    {
        const auto c = design::lowPass (sampleRate, highCut, cutQ);
        for (auto& f : highCutFilters)
            f.c = c;
        designedHighCut = highCut;
    }
}

void CabinetStage::clearCuts() noexcept
{
    for (auto& f : lowCutFilters)
        f.reset();
    for (auto& f : highCutFilters)
        f.reset();
}

void CabinetStage::convolve (Slot& slot, const float* left, const float* right, int n, int channels) noexcept
{
    auto* const* data = slot.signal.getArrayOfWritePointers();
    std::copy (left, left + n, data[0]);
    if (channels == 2)
        std::copy (right, right + n, data[1]);

    for (int start = 0; start < n; start += convolutionBlock)
    {
        const int length = std::min (convolutionBlock, n - start);
        juce::dsp::AudioBlock<float> block (data, static_cast<size_t> (channels), static_cast<size_t> (start),
                                            static_cast<size_t> (length));
        slot.convolver.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

void CabinetStage::process (float* left, float* right, int n, bool monoInput, const EngineParams& params) noexcept
{
    for (int start = 0; start < n; start += maximumBlock)
        processPiece (left + start, right + start, std::min (maximumBlock, n - start), monoInput, params);
}

void CabinetStage::processPiece (float* left, float* right, int n, bool monoInput, const EngineParams& p) noexcept
{
    for (auto& slot : slots)
        pickUp (slot);

    const bool first = firstBlock;
    firstBlock = false;
    const float wetTarget = p.cabOn ? p.irMix : 0.0f;
    if (first)
    {
        wet = wetTarget;
        width = p.irWidth;
        lowCut = p.irLowCut;
        highCut = p.irHighCut;
    }

    if (!p.cabOn && wet <= 0.0f)
    {
        for (auto& slot : slots)
            slot.active = false;
        skipped = true;
        return;
    }
    if (skipped)
    {
        // Filter memory from before the pause would otherwise leak into the fade-in.
        clearCuts();
        skipped = false;
    }

    auto& a = slots[0];
    auto& b = slots[1];
    const bool useA = p.irAOn && a.hasIr;
    const bool useB = p.irBOn && b.hasIr;
    float weightA = 0.0f, weightB = 0.0f;
    if (useA && useB)
    {
        const double theta = std::clamp (static_cast<double> (p.morph), 0.0, 1.0) * juce::MathConstants<double>::halfPi;
        weightA = static_cast<float> (std::cos (theta));
        weightB = static_cast<float> (std::sin (theta));
    }
    else if (useA)
        weightA = 1.0f;
    else if (useB)
        weightB = 1.0f;
    const float dryTarget = (useA || useB) ? 0.0f : 1.0f;
    const float gainTargets[numSlots] = { weightA * p.irALevel, weightB * p.irBLevel };

    const auto amount = static_cast<float> (1.0 - std::exp (-static_cast<double> (n) / (sampleRate * 0.02)));

    float startGain[numSlots], endGain[numSlots];
    bool running[numSlots];
    const float* slotLeft[numSlots] = { nullptr, nullptr };
    const float* slotRight[numSlots] = { nullptr, nullptr };
    for (size_t s = 0; s < numSlots; ++s)
    {
        auto& slot = slots[s];
        startGain[s] = first ? gainTargets[s] : slot.gain;
        endGain[s] = first ? gainTargets[s] : approach (slot.gain, gainTargets[s], amount);
        running[s] = startGain[s] > 0.0f || endGain[s] > 0.0f;
        if (!running[s])
        {
            slot.active = false;
            continue;
        }
        if (!slot.active)
        {
            slot.convolver.reset();
            slot.active = true;
        }
        const int channels = (monoInput && !slot.irStereo) ? 1 : 2;
        convolve (slot, left, right, n, channels);
        slotLeft[s] = slot.signal.getReadPointer (0);
        slotRight[s] = slot.signal.getReadPointer (channels == 2 ? 1 : 0);
    }

    const float dryStart = first ? dryTarget : dryThrough;
    const float dryEnd = first ? dryTarget : approach (dryThrough, dryTarget, amount);
    const float wetEnd = approach (wet, wetTarget, amount);
    const float widthEnd = approach (width, p.irWidth, amount);

    const float invN = 1.0f / static_cast<float> (n);
    const float dryDelta = dryEnd - dryStart, wetDelta = wetEnd - wet, widthDelta = widthEnd - width;
    const float gainDeltaA = endGain[0] - startGain[0], gainDeltaB = endGain[1] - startGain[1];

    for (int j = 0; j < n; ++j)
    {
        if (j % cutRedesignInterval == 0)
        {
            lowCut = glideCut (lowCut, p.irLowCut);
            highCut = glideCut (highCut, p.irHighCut);
            designCuts();
        }

        const float t = static_cast<float> (j + 1) * invN;
        const float dry0 = left[j], dry1 = right[j];
        const float d = dryStart + dryDelta * t;
        float l = d * dry0, r = d * dry1;
        if (running[0])
        {
            const float g = startGain[0] + gainDeltaA * t;
            l += g * slotLeft[0][j];
            r += g * slotRight[0][j];
        }
        if (running[1])
        {
            const float g = startGain[1] + gainDeltaB * t;
            l += g * slotLeft[1][j];
            r += g * slotRight[1][j];
        }
        l = highCutFilters[0].process (lowCutFilters[0].process (l));
        r = highCutFilters[1].process (lowCutFilters[1].process (r));

        const float mid = (l + r) * 0.5f;
        const float side = (l - r) * 0.5f * (width + widthDelta * t);
        // Weighted so that a mix of exactly 0 or 1 gives exactly the dry or the wet signal.
        const float w = wet + wetDelta * t;
        left[j] = dry0 * (1.0f - w) + (mid + side) * w;
        right[j] = dry1 * (1.0f - w) + (mid - side) * w;
    }

    for (auto* f : { &lowCutFilters[0], &lowCutFilters[1], &highCutFilters[0], &highCutFilters[1] })
        f->flushDenormals();

    for (size_t s = 0; s < numSlots; ++s)
    {
        slots[s].gain = endGain[s];
        slots[s].publishedGain.store (endGain[s], std::memory_order_relaxed);
    }
    dryThrough = dryEnd;
    wet = wetEnd;
    width = widthEnd;
}
} // namespace cindral::dsp
