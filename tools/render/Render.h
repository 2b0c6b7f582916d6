#pragma once

#include "tools/render/AudioSink.h"
#include "tools/render/AudioSource.h"

#include "core/CindralProcessor.h"

#include <functional>

namespace cindral::render
{
// Called after every block with the fraction of the render done (0 .. 1).
using ProgressFunction = std::function<void (double fraction)>;

struct RenderResult
{
    int latencySamples = 0;
    juce::int64 samplesWritten = 0;
};

// Runs a whole source through the processor the way a host renders offline and
// writes stereo output that lines up with the input sample for sample: the
// processor is prepared at the source's rate (which lets the IR builder finish
// first), the source is followed by `latency` samples of silence and the first
// `latency` output samples are dropped. Mono sources use the mono-in, stereo-out
// layout. Set every parameter before calling: changes made later would reach
// the impulse responses only after a rebuild. False when the sink fails or the
// source cannot be read; `error` says which.
bool renderThroughProcessor (CindralProcessor& processor, SampleSource& source, int blockSize, SampleSink& sink,
                             const ProgressFunction& progress, RenderResult& result, juce::String& error);
} // namespace cindral::render
