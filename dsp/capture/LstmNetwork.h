#pragma once

#include "dsp/capture/CaptureNetwork.h"

#include <vector>

namespace cindral::dsp::capture
{
// Stacked LSTM cells run frame by frame, a linear head on the last hidden state.
class LstmNetwork final : public CaptureNetwork
{
public:
    explicit LstmNetwork (const CaptureSpec& spec);

    void process (const float* in, float* out, int n) noexcept override;

private:
    struct Cell
    {
        int inputs = 1;
        std::vector<float> weightsByColumn; // (inputs + H) rows of 4H gate values: gates i, f, g, o
        std::vector<float> bias;
        std::vector<float> initialHidden, initialCell;
        std::vector<float> hidden, cell;
        std::vector<float> settledHidden, settledCell;
    };

    void clearState() noexcept override;
    void saveSettledState() override;
    void restoreSettledState() noexcept override;

    int hiddenSize = 1;
    std::vector<Cell> cells;
    std::vector<float> headWeights;
    float headBias = 0.0f;
    std::vector<float> gates, cellInput;
};
} // namespace cindral::dsp::capture
