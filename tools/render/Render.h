#pragma once

#include "tools/render/AudioSink.h"
#include "tools/render/AudioSource.h"

#include "core/CindralProcessor.h"

#include <functional>

namespace cindral::render
{
// Called after every block with the fraction of the render done (0 .. 1).
using ProgressFunction = std::function<void (double fraction)>;

// How long to keep rendering after the input ends, with silence in, so that
// reverbs and long spaces ring out. `automatic` takes the processor's own tail
// length (its longest impulse response), at most maximumAutomaticTailSeconds.
struct Tail
{
    bool automatic = false;
    double seconds = 0.0;
};

constexpr double maximumAutomaticTailSeconds = 10.0;
constexpr double maximumTailSeconds = 600.0;

struct RenderResult
{
    int latencySamples = 0;
    juce::int64 samplesWritten = 0;
    juce::int64 tailSamples = 0; // of samplesWritten, those after the end of the input
};

// Sets the bus layout for a mono or stereo source and prepares the processor at
// its rate the way a host renders offline (which lets the IR builder finish
// first). Set every parameter before calling: changes made later would reach
// the impulse responses only after a rebuild. False when the layout is refused
// or the engine does not yet hold every impulse response when prepared.
bool prepareForSource (CindralProcessor& processor, int numChannels, double sampleRate, int blockSize,
                       juce::String& error);

// Runs a whole source through a processor prepared for its rate and channel
// count, from a reset state, and writes stereo output that lines up with the
// input sample for sample: the source (and the tail) is followed by `latency`
// samples of silence and the first `latency` output samples are dropped. The
// output has the source's length plus the tail. False when the sink fails or
// the source cannot be read; `error` says which.
bool renderPrepared (CindralProcessor& processor, SampleSource& source, int blockSize, const Tail& tail,
                     SampleSink& sink, const ProgressFunction& progress, RenderResult& result, juce::String& error);

// prepareForSource, renderPrepared, then releaseResources: one render of its own.
bool renderThroughProcessor (CindralProcessor& processor, SampleSource& source, int blockSize, SampleSink& sink,
                             const ProgressFunction& progress, RenderResult& result, juce::String& error,
                             const Tail& tail = {});
} // namespace cindral::render
