#pragma once

#include "bench/product/ResidentMemory.h"
#include "core/CindralProcessor.h"

#include <memory>
#include <utility>
#include <vector>

namespace cindral::bench
{
// A full processor at the bench rate and block size with one factory preset
// loaded and its responses in place (prepareToPlay waits for the builder).
// inputChannels is 1 or 2; the output is stereo. Null with the reason in `error`.
std::unique_ptr<CindralProcessor> preparedProcessor (const juce::String& presetName, int inputChannels,
                                                     juce::String& error);

// What the processor plays, read back from its parameters and the built
// responses: oversampling, both IR slots and the morph.
juce::String describeSetup (CindralProcessor& processor);

// The values the factory table must give a preset; returns what differs
// ("irBOn is 1, not 0"), empty when all hold.
juce::String factoryValueMismatches (const juce::String& presetName,
                                     const std::vector<std::pair<juce::String, float>>& expected);

struct FactoryIrCache
{
    int built = 0;
    int expected = 0;
    double totalSeconds = 0.0; // lengths of the built responses, summed
    ResidentMemory beforeInstance, withDefaultIrs, withSecondInstance, withAllBuilt;
    juce::StringArray problems;
};

// One processor that steps IR A through every factory choice, waiting for each
// build; memory is read before the instance exists, once it has built its
// default pair, with a second instance prepared beside it, and after the last
// build (factory responses live while an instance holds them, so the peak is
// the figure with every response built).
FactoryIrCache buildEveryFactoryIr();
} // namespace cindral::bench
