#pragma once

#include "dsp/ConvolutionKernel.h"
#include "ir/IrDisplay.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>

namespace cindral::ir
{
// Factory responses shared by every IR library in the process: the synthesised
// response of a (choice, rate), and the finished build of a (request, rate),
// its kernel and its display. Each is made by the first library that asks and
// handed to the others read-only; an entry lives while anyone holds it and is
// freed with the last holder. Builder threads only (a build in progress makes
// the others wait).
namespace factoryCache
{
    using Response = std::shared_ptr<const juce::AudioBuffer<float>>;

    struct Build
    {
        std::shared_ptr<const dsp::ConvolutionKernel> kernel; // null when the build is not playable
        std::shared_ptr<const IrDisplay> display;
    };
    using SharedBuild = std::shared_ptr<const Build>;

    // The factory choice synthesised, trimmed and energy-normalised for the rate.
    Response synthesised (int choiceIndex, double sampleRate);

    // The build for the request at the rate; `make` runs when nobody holds one.
    SharedBuild built (const IrRequest& request, double sampleRate, const std::function<Build()>& make);

    // Entries alive now (responses and builds), for tests and figures.
    int liveEntries();
} // namespace factoryCache
} // namespace cindral::ir
