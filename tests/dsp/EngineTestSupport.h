#pragma once

#include "dsp/DspMath.h"
#include "dsp/EngineParams.h"
#include "dsp/IrHandoff.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace cindral::enginetest
{
using dsp::pi;

// Every stage off and the input high-pass as low as it goes: the chain is then
// the oversamplers, the alignment delays and the DC blocker.
inline EngineParams transparentParams()
{
    EngineParams p;
    p.inHpf = 1.0f;
    p.driveOn = p.boostOn = p.tightOn = p.ampOn = false;
    p.cabOn = p.eqOn = false;
    p.gateOn = false;
    return p;
}

// Drive, boost, tight, amp, gate, pick dynamics, cabinet and EQ all on.
inline EngineParams fullChainParams()
{
    EngineParams p;
    p.gateOn = p.gatePost = true;
    p.pickDynamics = 0.5f;
    p.driveOn = p.boostOn = p.tightOn = p.ampOn = true;
    p.cabOn = p.eqOn = true;
    p.morph = 0.5f;
    p.eqMidGain = 3.0f;
    p.eqMid2Gain = -2.0f;
    return p;
}

inline float sineSample (double frequency, double amplitude, double rate, int64_t index)
{
    return static_cast<float> (amplitude * std::sin (2.0 * pi * frequency * static_cast<double> (index) / rate));
}

// Every channel of the buffer: the same sine, from sample `firstIndex` of it on.
inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double amplitude, double rate,
                      int64_t firstIndex)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, sineSample (frequency, amplitude, rate, firstIndex + i));
}

// A guitar-like test signal: two partials with a slow level swell.
inline float testSignal (double rate, int64_t index)
{
    const double t = static_cast<double> (index) / rate;
    const double envelope = 0.3 + 0.25 * std::sin (2.0 * pi * 1.5 * t);
    return static_cast<float> (envelope * (std::sin (2.0 * pi * 196.0 * t) + 0.4 * std::sin (2.0 * pi * 587.0 * t)));
}

inline void fillTestSignal (juce::AudioBuffer<float>& buffer, double rate, int64_t firstIndex)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, testSignal (rate, firstIndex + i + 7 * c));
}

// Exponentially decaying noise, as a stand-in for a cabinet or room response.
inline juce::AudioBuffer<float> decayingNoise (int channels, int length, double rate, double decaySeconds, int64_t seed)
{
    juce::AudioBuffer<float> ir (channels, length);
    juce::Random random (seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
        {
            const double env = std::exp (-static_cast<double> (i) / (rate * decaySeconds));
            ir.setSample (c, i, static_cast<float> ((random.nextDouble() * 2.0 - 1.0) * env * 0.05));
        }
    return ir;
}

// Hands a response to the engine as the IR builder does: built into a kernel,
// or as "no response" when empty.
inline void handOver (IrHandoff& handoff, juce::AudioBuffer<float> response, double rate)
{
    handoff.write (response.getNumSamples() > 0 ? dsp::ConvolutionKernel::build (std::move (response), rate) : nullptr);
}

inline double rms (const float* data, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += static_cast<double> (data[i]) * static_cast<double> (data[i]);
    return std::sqrt (sum / static_cast<double> (to - from));
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

inline bool allZero (const juce::AudioBuffer<float>& buffer, int channels = 2)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (c, i) != 0.0f)
                return false;
    return true;
}
} // namespace cindral::enginetest
