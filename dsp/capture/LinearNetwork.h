#pragma once

#include "dsp/capture/CaptureNetwork.h"
#include "dsp/capture/FrameHistory.h"

#include <vector>

namespace cindral::dsp::capture
{
// A plain FIR: weights[0] takes the current sample, weights[i] the sample i frames before.
class LinearNetwork final : public CaptureNetwork
{
public:
    explicit LinearNetwork (const CaptureSpec& spec);

    void process (const float* in, float* out, int n) noexcept override;

private:
    static constexpr int chunk = 128;

    void clearState() noexcept override { input.clear(); }
    void saveSettledState() override {}
    void restoreSettledState() noexcept override { input.clear(); }

    std::vector<float> reversedTaps; // oldest first, as the history runs
    float bias = 0.0f;
    FrameHistory input;
};
} // namespace cindral::dsp::capture
