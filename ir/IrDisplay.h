#pragma once

#include "ir/Catalogue.h"
#include "ir/IrShaping.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace cindral
{
// What a slot's build produced, for the editor. Immutable once published.
struct IrDisplay
{
    enum Status
    {
        noFile = 0,
        factory = 1,
        userFile = 2,
        missing = 3,
        invalid = 4
    };

    int irIndex = -1; // choice index it was built for; -1 before the first build
    int status = noFile;
    juce::String name;
    juce::String message;
    int group = 0; // catalogue group, 3 for the user entry
    double lengthSeconds = 0.0;
    double decaySeconds = 0.0;
    double sourceSampleRate = 0.0;
    int numChannels = 0;
    bool longTail = false;
    std::vector<float> envelopeDb; // 256 values, dB re maximum
    std::vector<float> waveform;   // 160 (min, max) pairs over the first 60 ms
    std::vector<float> responseDb; // 96 bands from 20 Hz to 20 kHz, dB re maximum
};

// A slot's build request.
struct IrRequest
{
    int irIndex = ir::choice::openBack1x12;                       // an ir::choice::Index
    float length = 1.0f;                                          // fraction kept, 0.05..1
    int normaliseMode = static_cast<int> (ir::Normalise::energy); // an ir::Normalise as its index

    bool operator== (const IrRequest& other) const noexcept
    {
        return irIndex == other.irIndex && length == other.length && normaliseMode == other.normaliseMode;
    }
};
} // namespace cindral
