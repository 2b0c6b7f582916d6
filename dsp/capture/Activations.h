/*
 * Applies a network's activation to a run of samples, sending tanh and sigmoid to the vector
 * kernels and computing the piecewise linear ones here.
 */
#pragma once

#include "dsp/capture/CaptureKernels.h"
#include "dsp/capture/CaptureSpec.h"

namespace cindral::dsp::capture
{
// Audio thread: applies an activation in place over n values.
inline void activate (Activation activation, float* x, int n) noexcept
{
    switch (activation)
    {
        case Activation::tanh:
            kernels().tanh (x, n);
            return;
        case Activation::sigmoid:
            kernels().sigmoid (x, n);
            return;
        case Activation::relu:
            // The self-comparison fails just for NaN, which is passed on instead of being turned
            // into 0.
            for (int i = 0; i < n; ++i)
                x[i] = x[i] > 0.0f ? x[i] : (x[i] == x[i] ? 0.0f : x[i]);
            return;
        case Activation::hardTanh:
            // NaN fails both comparisons and so stays NaN.
            for (int i = 0; i < n; ++i)
                x[i] = x[i] > 1.0f ? 1.0f : (x[i] < -1.0f ? -1.0f : x[i]);
            return;
        case Activation::leakyRelu:
            for (int i = 0; i < n; ++i)
                x[i] = x[i] > 0.0f ? x[i] : 0.01f * x[i];
            return;
    }
}
} // namespace cindral::dsp::capture
