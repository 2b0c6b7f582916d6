#pragma once

#include "dsp/capture/CaptureKernels.h"

// The two builds of the kernels, each defined in a file of its own.
namespace cindral::dsp::capture
{
namespace baseline
{
    extern const Kernels kernels;
}
namespace avx2
{
    extern const Kernels kernels;
}
} // namespace cindral::dsp::capture
