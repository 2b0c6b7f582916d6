#pragma once

#include "tools/render/LoudnessMeter.h"
#include "tools/render/Render.h"

#include "core/CindralProcessor.h"

#include <functional>
#include <memory>
#include <vector>

namespace cindral::render
{
struct BatchFile
{
    juce::File input, output;
};

// Where each input goes: DIR/NAME.wav, or DIR/NAME.flac for a FLAC input. False
// with a message when two inputs would write the same file or an output would
// replace its own input.
bool planBatch (const juce::StringArray& inputs, const juce::File& outDir, std::vector<BatchFile>& files,
                juce::String& error);

struct BatchSettings
{
    int blockSize = 512;
    Tail tail;
    bool measureLoudness = false;
};

struct BatchOutcome
{
    bool succeeded = false;
    juce::String error;
    RenderResult render;
    double sampleRate = 0.0;
    Loudness loudness;
    float peak = 0.0f;
    juce::int64 clippedSamples = 0;
};

// Renders files with the same settings on `workers` threads, one processor
// each. The processors are made by `makeProcessor` on the calling thread (the
// message thread: presets and files are loaded there), one at a time, each
// worker starting as soon as its processor is ready, so the first files are
// under way while the others are still being set up; a null processor stops
// the making. Each output is written atomically; a file that fails does not
// stop the others. On the calling thread, about every 50 ms, `progress` gets
// the fraction done, and `finished` is called once for each file as soon as it
// is finished, in the order they finish. Returns one outcome per file, in input
// order. Every processor is destroyed on the calling thread before returning.
std::vector<BatchOutcome> renderBatch (const std::vector<BatchFile>& files, size_t workers,
                                       const std::function<std::unique_ptr<CindralProcessor>()>& makeProcessor,
                                       const BatchSettings& settings,
                                       const std::function<void (double fraction)>& progress,
                                       const std::function<void (size_t file, const BatchOutcome& outcome)>& finished);
} // namespace cindral::render
