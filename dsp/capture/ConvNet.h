#pragma once

#include "dsp/capture/CaptureNetwork.h"
#include "dsp/capture/FrameHistory.h"

#include <vector>

namespace cindral::dsp::capture
{
// Dilated causal convolutions of kernel 2, each followed by an optional batch
// norm (folded into a scale and an offset per channel) and an activation,
// then a linear head over the channels.
class ConvNet final : public CaptureNetwork
{
public:
    explicit ConvNet (const CaptureSpec& spec);

    void process (const float* in, float* out, int n) noexcept override;

private:
    static constexpr int chunk = 128;

    struct Block
    {
        int dilation = 1;
        int inputs = 1;
        std::vector<float> taps; // two C x inputs matrices: the older tap first
        std::vector<float> scale, offset;
        FrameHistory input;
        std::vector<float> settled;
        int settledPosition = 0;
    };

    void clearState() noexcept override;
    void saveSettledState() override;
    void restoreSettledState() noexcept override;

    int channels = 1;
    Activation activation = Activation::tanh;
    std::vector<Block> blocks;
    std::vector<float> headWeights;
    float headBias = 0.0f;
    std::vector<float> result; // C x chunk
};
} // namespace cindral::dsp::capture
