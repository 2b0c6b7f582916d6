#pragma once

#include "dsp/capture/CaptureNetwork.h"
#include "dsp/capture/FrameHistory.h"

#include <vector>

namespace cindral::dsp::capture
{
// Stacked arrays of dilated, causal convolution layers with a skip sum into
// a 1x1 head per array; the raw input conditions every layer.
class WaveNet final : public CaptureNetwork
{
public:
    explicit WaveNet (const CaptureSpec& spec);

    void process (const float* in, float* out, int n) noexcept override;

private:
    static constexpr int chunk = 128;

    struct Layer
    {
        int dilation = 1;
        std::vector<float> taps; // per kernel tap, a (gated ? 2C : C) x C matrix
        std::vector<float> convBias;
        std::vector<float> mixer;      // (gated ? 2C : C) x 1
        std::vector<float> outWeights; // C x C
        std::vector<float> outBias;
        FrameHistory input; // this layer's input, with dilation * (K - 1) frames of the past
    };

    struct Array
    {
        WaveNetArray shape;
        std::vector<float> rechannel; // C x inputSize
        std::vector<Layer> layers;
        std::vector<float> headWeights; // H x C
        std::vector<float> headBias;
        std::vector<float> output; // the last layer's output: the next array's input, C x chunk
    };

    void processChunk (const float* in, float* out, int n) noexcept;
    void runLayer (Array& array, size_t layerIndex, const float* condition, int n) noexcept;

    void clearState() noexcept override;
    void saveSettledState() override;
    void restoreSettledState() noexcept override;

    std::vector<Array> arrays;
    float headScale = 1.0f;
    std::vector<float> z, skip, head; // scratch, rows x chunk
    std::vector<std::vector<float>> settled;
    std::vector<int> settledPositions;
};
} // namespace cindral::dsp::capture
