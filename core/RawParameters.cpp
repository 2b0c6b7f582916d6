#include "core/RawParameters.h"

#include <cmath>

namespace cindral
{
namespace convert
{
    float decibelsToGain (float dB) noexcept { return dB <= -100.0f ? 0.0f : std::pow (10.0f, dB * 0.05f); }
    float percentToUnit (float percent) noexcept { return percent * 0.01f; }
    bool isOn (float value) noexcept { return value >= 0.5f; }

    int choiceIndex (float value, int maxIndex) noexcept
    {
        if (!std::isfinite (value))
            return 0;
        const auto rounded = std::lround (value);
        return static_cast<int> (rounded < 0 ? 0 : (rounded > maxIndex ? maxIndex : rounded));
    }
} // namespace convert

namespace idx
{
    // Indices into parameterIds.
    enum Index : int
    {
        inGain,
        inHpf,
        gateOn,
        gateThresh,
        gateRelease,
        gateAttack,
        gateHold,
        gateHyst,
        gatePost,
        gateRange,
        driveOn,
        driveMode,
        drive,
        texture,
        tone,
        bias,
        driveMix,
        driveTrim,
        oversampling,
        boostOn,
        boostDrive,
        boostLevel,
        tightOn,
        tightFreq,
        ampOn,
        ampModel,
        ampGain,
        bass,
        mid,
        treble,
        presence,
        master,
        pickDynamics,
        cabOn,
        irA,
        irAOn,
        irALevel,
        irB,
        irBOn,
        irBLevel,
        morph,
        irLowCut,
        irHighCut,
        irMix,
        irWidth,
        irLength,
        irNormalise,
        eqOn,
        eqHpf,
        eqLowFreq,
        eqLowGain,
        eqMidFreq,
        eqMidGain,
        eqMidQ,
        eqHighFreq,
        eqHighGain,
        eqLpf,
        eqMid2Freq,
        eqMid2Gain,
        eqMid2Q,
        output,
        bypass,
        captureOn,
        captureLevel,
        captureNormalise
    };
    static_assert (captureNormalise + 1 == numParameters);
} // namespace idx

void RawParameters::lookUp (juce::AudioProcessorValueTreeState& tree)
{
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = tree.getRawParameterValue (parameterIds[i]);
}

float RawParameters::read (int index, float fallback) const noexcept
{
    const auto* value = values[static_cast<size_t> (index)];
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}

IrRequest RawParameters::irRequest (int slot) const noexcept
{
    IrRequest request;
    request.irIndex = convert::choiceIndex (read (slot == 0 ? idx::irA : idx::irB, slot == 0 ? 1.0f : 11.0f), 24);
    // irLength is in percent, kept to 0.1 % steps.
    const auto length = static_cast<float> (std::round (read (idx::irLength, 100.0f) * 10.0f)) / 1000.0f;
    request.length = std::isfinite (length) ? juce::jlimit (0.05f, 1.0f, length) : 1.0f;
    request.normaliseMode = convert::choiceIndex (read (idx::irNormalise, 0.0f), 2);
    return request;
}

EngineParams RawParameters::snapshot() const noexcept
{
    using namespace convert;
    EngineParams p;
    const auto gain = [this] (int i, float fallback)
    { return values[size_t (i)] ? decibelsToGain (read (i, 0.0f)) : fallback; };
    const auto unit = [this] (int i, float fallback)
    { return values[size_t (i)] ? percentToUnit (read (i, 0.0f)) : fallback; };
    const auto on = [this] (int i, bool fallback) { return values[size_t (i)] ? isOn (read (i, 0.0f)) : fallback; };
    const auto index = [this] (int i, int maxIndex, int fallback)
    { return values[size_t (i)] ? choiceIndex (read (i, 0.0f), maxIndex) : fallback; };

    p.inGain = gain (idx::inGain, p.inGain);
    p.inHpf = read (idx::inHpf, p.inHpf);
    p.gateOn = on (idx::gateOn, p.gateOn);
    p.gatePost = on (idx::gatePost, p.gatePost);
    p.gateThresh = read (idx::gateThresh, p.gateThresh);
    p.gateHyst = read (idx::gateHyst, p.gateHyst);
    p.gateRange = read (idx::gateRange, p.gateRange);
    p.gateAttack = read (idx::gateAttack, p.gateAttack);
    p.gateHold = read (idx::gateHold, p.gateHold);
    p.gateRelease = read (idx::gateRelease, p.gateRelease);
    p.pickDynamics = unit (idx::pickDynamics, p.pickDynamics);

    p.driveOn = on (idx::driveOn, p.driveOn);
    p.boostOn = on (idx::boostOn, p.boostOn);
    p.tightOn = on (idx::tightOn, p.tightOn);
    p.ampOn = on (idx::ampOn, p.ampOn);
    p.cabOn = on (idx::cabOn, p.cabOn);
    p.irAOn = on (idx::irAOn, p.irAOn);
    p.irBOn = on (idx::irBOn, p.irBOn);
    p.eqOn = on (idx::eqOn, p.eqOn);
    p.bypass = on (idx::bypass, p.bypass);

    p.driveMode = index (idx::driveMode, 5, p.driveMode);
    p.drive = unit (idx::drive, p.drive);
    p.texture = unit (idx::texture, p.texture);
    p.tone = unit (idx::tone, p.tone);
    p.bias = unit (idx::bias, p.bias);
    p.driveMix = unit (idx::driveMix, p.driveMix);
    p.driveTrim = gain (idx::driveTrim, p.driveTrim);

    p.boostDrive = unit (idx::boostDrive, p.boostDrive);
    p.boostLevel = read (idx::boostLevel, p.boostLevel);
    p.tightFreq = read (idx::tightFreq, p.tightFreq);
    p.oversampling = index (idx::oversampling, 2, p.oversampling);

    p.ampModel = index (idx::ampModel, 4, p.ampModel);
    p.ampGain = unit (idx::ampGain, p.ampGain);
    p.bass = read (idx::bass, p.bass);
    p.mid = read (idx::mid, p.mid);
    p.treble = read (idx::treble, p.treble);
    p.presence = unit (idx::presence, p.presence);
    p.master = unit (idx::master, p.master);

    p.irALevel = gain (idx::irALevel, p.irALevel);
    p.irBLevel = gain (idx::irBLevel, p.irBLevel);
    p.morph = unit (idx::morph, p.morph);
    p.irLowCut = read (idx::irLowCut, p.irLowCut);
    p.irHighCut = read (idx::irHighCut, p.irHighCut);
    p.irMix = unit (idx::irMix, p.irMix);
    p.irWidth = unit (idx::irWidth, p.irWidth);

    p.eqHpf = read (idx::eqHpf, p.eqHpf);
    p.eqLowFreq = read (idx::eqLowFreq, p.eqLowFreq);
    p.eqLowGain = read (idx::eqLowGain, p.eqLowGain);
    p.eqMidFreq = read (idx::eqMidFreq, p.eqMidFreq);
    p.eqMidGain = read (idx::eqMidGain, p.eqMidGain);
    p.eqMidQ = read (idx::eqMidQ, p.eqMidQ);
    p.eqHighFreq = read (idx::eqHighFreq, p.eqHighFreq);
    p.eqHighGain = read (idx::eqHighGain, p.eqHighGain);
    p.eqLpf = read (idx::eqLpf, p.eqLpf);
    p.eqMid2Freq = read (idx::eqMid2Freq, p.eqMid2Freq);
    p.eqMid2Gain = read (idx::eqMid2Gain, p.eqMid2Gain);
    p.eqMid2Q = read (idx::eqMid2Q, p.eqMid2Q);

    p.output = gain (idx::output, p.output);

    p.captureOn = on (idx::captureOn, p.captureOn);
    p.captureLevel = gain (idx::captureLevel, p.captureLevel);
    p.captureNormalise = on (idx::captureNormalise, p.captureNormalise);
    return p;
}
} // namespace cindral
