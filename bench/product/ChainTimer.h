#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace cindral::bench
{
inline constexpr int measuredPasses = 5;

struct ChainFigures
{
    double realTimeFactor = 0.0;       // audio seconds per CPU second
    double microsecondsPerBlock = 0.0; // CPU time of one block through the whole chain
    double outputRmsDb = -200.0;       // over the measured passes and every output channel
    bool finite = true;
};

// Streams a mono phrase through prepared processors in series, block by block:
// one warm-up pass, then measured passes of which the fastest is reported. The phrase
// feeds every input channel of the first processor. Only the process calls are
// timed. The warm-up runs offline, so work a hosted plug-in hands to its LV2
// worker (loading a cabinet response) is done before the measured passes.
ChainFigures timeChain (const std::vector<juce::AudioProcessor*>& chain, const juce::AudioBuffer<float>& phrase);
} // namespace cindral::bench
