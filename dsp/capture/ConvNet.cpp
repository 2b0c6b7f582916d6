/*
 * Runs a stack of dilated two-tap convolutions, each followed by a scale, an offset and an
 * activation, and mixes the last block's channels down to one sample. The constructor reads the
 * weights in file order and rearranges them for the kernels. process works in chunks: a block
 * reads its own input history, leaves its output in the shared result buffer and hands it to the
 * next block's history. Those histories are the state that is cleared, saved and restored.
 */
#include "dsp/capture/ConvNet.h"

#include "dsp/capture/Activations.h"
#include "dsp/capture/CaptureKernels.h"
#include "dsp/capture/WeightReader.h"

#include <algorithm>
#include <cmath>

namespace cindral::dsp::capture
{
ConvNet::ConvNet (const CaptureSpec& spec)
    : channels (spec.convChannels)
    , activation (spec.convActivation)
{
    WeightReader weights (spec.weights);
    const auto c = static_cast<size_t> (channels);
    for (size_t b = 0; b < spec.convDilations.size(); ++b)
    {
        Block block;
        block.dilation = spec.convDilations[b];
        block.inputs = b == 0 ? 1 : channels;
        const auto inputs = static_cast<size_t> (block.inputs);
        const auto conv = weights.take (c * inputs * 2); // (out, in, tap), tap fastest
        block.taps.resize (conv.size());
        // Splits the weights into two matrices, tap 0 then tap 1, each with outputs as rows and
        // inputs as columns, as multiplyAdd expects. With c = 2 and 2 inputs, o = 1, i = 0, k = 1
        // moves conv[5] to taps[6].
        for (size_t o = 0; o < c; ++o)
            for (size_t i = 0; i < inputs; ++i)
                for (size_t k = 0; k < 2; ++k)
                    block.taps[(k * c + o) * inputs + i] = conv[(o * inputs + i) * 2 + k];
        if (spec.convBatchNorm)
        {
            const auto mean = weights.take (c);
            const auto variance = weights.take (c);
            const auto gain = weights.take (c);
            const auto bias = weights.take (c);
            const auto epsilon = weights.take (1)[0];
            for (size_t o = 0; o < c; ++o)
            {
                // Folds gain * (x - mean) / sqrt(epsilon + variance) + bias into one scale and
                // offset. Gain 2, variance 4, epsilon 0, mean 1 and bias 0.5 give scale 1 and
                // offset -0.5; x = 3 yields 2.5 either way.
                const auto s = gain[o] / std::sqrt (epsilon + variance[o]);
                block.scale.push_back (s);
                block.offset.push_back (bias[o] - s * mean[o]);
            }
        }
        else
        {
            // A scale of 1 lets process use one path with or without batch normalisation.
            block.scale.assign (c, 1.0f);
            block.offset = weights.take (c); // the convolution's own bias
        }
        block.input.allocate (block.inputs, block.dilation, chunk);
        blocks.push_back (std::move (block));
    }
    headWeights = weights.take (c);
    headBias = weights.take (1)[0];
    result.assign (c * chunk, 0.0f);
}

void ConvNet::process (const float* in, float* out, int n) noexcept
{
    const auto& k = kernels();
    for (int done = 0; done < n; done += chunk)
    {
        const int count = std::min (chunk, n - done);
        // There must be at least one block. The input is copied before this chunk's output is
        // written, which lets out be the same buffer as in.
        float* x = blocks.front().input.prepareWrite (count);
        std::copy (in + done, in + done + count, x);
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            auto& block = blocks[b];
            // The rows were already filled, by the copy above or by the previous block, and are
            // not committed yet, so this call has to return the same place.
            const float* now = block.input.prepareWrite (count);
            const int stride = block.input.rowStride();
            // multiplyAdd adds to its output, so the last block's values must go first.
            std::fill (result.begin(), result.end(), 0.0f);
            const auto c = static_cast<size_t> (channels);
            // Tap 0 weighs the frame one dilation back and tap 1 the current one, so the history
            // must hold at least that many past frames.
            k.multiplyAdd (result.data(), chunk, block.taps.data(), channels, block.inputs, now - block.dilation,
                           stride, count);
            k.multiplyAdd (result.data(), chunk, block.taps.data() + c * static_cast<size_t> (block.inputs), channels,
                           block.inputs, now, stride, count);
            for (size_t o = 0; o < c; ++o)
            {
                float* row = result.data() + o * chunk;
                for (int t = 0; t < count; ++t)
                    row[t] = block.scale[o] * row[t] + block.offset[o];
                activate (activation, row, count);
            }
            // Comes after both reads, since now refers to frames not yet committed.
            block.input.commit (count);
            if (b + 1 < blocks.size())
            {
                auto& next = blocks[b + 1].input;
                float* dst = next.prepareWrite (count);
                for (size_t o = 0; o < c; ++o)
                    std::copy (result.data() + o * chunk, result.data() + o * chunk + count,
                               dst + o * static_cast<size_t> (next.rowStride()));
            }
        }
        // After the last block nothing overwrites result, so it still holds that block's output.
        for (int t = 0; t < count; ++t)
        {
            float y = headBias;
            for (size_t o = 0; o < headWeights.size(); ++o)
                y += headWeights[o] * result[o * chunk + static_cast<size_t> (t)];
            out[done + t] = y;
        }
    }
}

void ConvNet::clearState() noexcept
{
    for (auto& block : blocks)
        block.input.clear();
}

// The write position is saved with the samples, as both are needed to resume. result is refilled
// for each block and needs no saving.
void ConvNet::saveSettledState()
{
    for (auto& block : blocks)
    {
        block.settled = block.input.contents();
        block.settledPosition = block.input.writePosition();
    }
}

void ConvNet::restoreSettledState() noexcept
{
    for (auto& block : blocks)
        block.input.restore (block.settled, block.settledPosition);
}
} // namespace cindral::dsp::capture
