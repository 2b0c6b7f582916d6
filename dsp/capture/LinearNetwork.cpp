/*
 * Runs an FIR filter over the audio in chunks of at most 128 frames, keeping the taps oldest first
 * so that each output is one forward dot product over the history plus a bias.
 */
#include "dsp/capture/LinearNetwork.h"

#include "dsp/capture/CaptureKernels.h"

#include <algorithm>

namespace cindral::dsp::capture
{
LinearNetwork::LinearNetwork (const CaptureSpec& spec)
{
    const auto taps = static_cast<size_t> (spec.linearTaps);
    // The reverse walk skips a trailing bias, so {w0, w1, w2, b} with three taps becomes {w2, w1,
    // w0}.
    reversedTaps.assign (spec.weights.rbegin() + (spec.linearBias ? 1 : 0),
                         spec.weights.rbegin() + (spec.linearBias ? 1 : 0) + static_cast<std::ptrdiff_t> (taps));
    bias = spec.linearBias ? spec.weights.back() : 0.0f;
    input.allocate (1, spec.linearTaps - 1, chunk);
}

void LinearNetwork::process (const float* in, float* out, int n) noexcept
{
    const int taps = static_cast<int> (reversedTaps.size());
    for (int done = 0; done < n; done += chunk)
    {
        const int count = std::min (chunk, n - done);
        float* now = input.prepareWrite (count);
        std::copy (in + done, in + done + count, now);
        std::fill (out + done, out + done + count, bias);
        // One row of taps over the frames, oldest tap first.
        kernels().multiplyAdd (out + done, count, reversedTaps.data(), 1, taps, now - (taps - 1), 1, count);
        input.commit (count);
    }
}
} // namespace cindral::dsp::capture
