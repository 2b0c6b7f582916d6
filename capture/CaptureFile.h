#pragma once

#include "dsp/capture/CaptureSpec.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace cindral::capture
{
// What a capture file says about the gear it was made from; every field may be missing.
struct CaptureMetadata
{
    juce::String name, modeledBy, gearMake, gearModel, gearType, toneType;
    std::optional<double> loudness, inputLevelDbu, outputLevelDbu;
};

struct CaptureReadResult
{
    std::optional<dsp::capture::CaptureSpec> spec; // set when the file can be played
    CaptureMetadata metadata;
    juce::String version;
    juce::String error; // the reason, when it cannot

    bool ok() const noexcept { return spec.has_value(); }
};

// Capture files larger than this are refused before they are parsed.
constexpr juce::int64 maximumCaptureFileBytes = 32 * 1024 * 1024;

// Any thread: reads capture text (JSON) and checks it completely: the version,
// the architecture and its configuration, the weight count it implies, every
// weight finite, the dimensions bounded.
CaptureReadResult readCaptureText (const char* text, size_t size);

// Any thread but the audio thread: the same for a file. Only regular files are read.
CaptureReadResult readCaptureFile (const juce::File& file);
} // namespace cindral::capture
