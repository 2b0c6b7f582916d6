/*
 * Runs a WaveNet-style model in chunks of at most 128 frames. Each array maps its input to its
 * channels, passes it through its layers and forms a head output from their summed activations;
 * the next array takes both the last layer's output and that head output. Each layer writes
 * straight into the following layer's history, so layers must run in order and share the same
 * frame count within a chunk. Those histories are the only state kept between chunks, while z,
 * skip and head are scratch shared by all arrays.
 */
#include "dsp/capture/WaveNet.h"

#include "dsp/capture/Activations.h"
#include "dsp/capture/CaptureKernels.h"
#include "dsp/capture/WeightReader.h"

#include <algorithm>

namespace cindral::dsp::capture
{
WaveNet::WaveNet (const CaptureSpec& spec)
{
    WeightReader weights (spec.weights);
    // The scratch buffers are shared, so they take the largest row count that any array needs for
    // z, skip or head.
    size_t widest = 1;
    for (const auto& shape : spec.waveNetArrays)
    {
        const auto channels = static_cast<size_t> (shape.channels);
        const auto zRows = shape.gated ? 2 * channels : channels;
        const auto kernel = static_cast<size_t> (shape.kernelSize);
        widest = std::max ({ widest, zRows, static_cast<size_t> (shape.headSize) });

        Array array;
        array.shape = shape;
        // The takes from here on follow the order of the weights in the list; moving one would
        // shift every weight after it.
        array.rechannel = weights.take (channels * static_cast<size_t> (shape.inputSize));
        for (auto dilation : shape.dilations)
        {
            Layer layer;
            layer.dilation = dilation;
            // The file holds the convolution as (out, in, tap), tap fastest; one matrix per tap here.
            const auto conv = weights.take (zRows * channels * kernel);
            layer.taps.resize (conv.size());
            // With 2 channels, 2 rows and kernel 3, the weight for output 1, input 0, tap 2 moves
            // from index (1 * 2 + 0) * 3 + 2 = 8 to (2 * 2 + 1) * 2 + 0 = 10.
            for (size_t o = 0; o < zRows; ++o)
                for (size_t i = 0; i < channels; ++i)
                    for (size_t k = 0; k < kernel; ++k)
                        layer.taps[(k * zRows + o) * channels + i] = conv[(o * channels + i) * kernel + k];
            layer.convBias = weights.take (zRows);
            layer.mixer = weights.take (zRows * static_cast<size_t> (shape.conditionSize));
            layer.outWeights = weights.take (channels * channels);
            layer.outBias = weights.take (channels);
            // The oldest tap reaches this far back: dilation 512 with kernel 3 needs 1024 past
            // frames.
            layer.input.allocate (shape.channels, dilation * (shape.kernelSize - 1), chunk);
            array.layers.push_back (std::move (layer));
        }
        array.headWeights = weights.take (static_cast<size_t> (shape.headSize) * channels);
        // Without a head bias nothing is taken from the list, and the zeros let processing treat
        // both cases alike.
        array.headBias = shape.headBias ? weights.take (static_cast<size_t> (shape.headSize))
                                        : std::vector<float> (static_cast<size_t> (shape.headSize), 0.0f);
        array.output.assign (channels * chunk, 0.0f);
        arrays.push_back (std::move (array));
    }
    headScale = weights.take (1)[0];
    z.assign (widest * chunk, 0.0f);
    skip.assign (widest * chunk, 0.0f);
    head.assign (widest * chunk, 0.0f);
}

void WaveNet::process (const float* in, float* out, int n) noexcept
{
    for (int done = 0; done < n; done += chunk)
        processChunk (in + done, out + done, std::min (chunk, n - done));
}

void WaveNet::processChunk (const float* in, float* out, int n) noexcept
{
    const auto& k = kernels();
    for (size_t a = 0; a < arrays.size(); ++a)
    {
        auto& array = arrays[a];
        const int channels = array.shape.channels;

        // The first layer's input: the array's input through the 1x1 rechannel.
        auto& first = array.layers.front().input;
        // The frames are written here but not committed; runLayer does that once the layer has
        // used them.
        float* h = first.prepareWrite (n);
        const int stride = first.rowStride();
        for (int c = 0; c < channels; ++c)
            std::fill (h + c * stride, h + c * stride + n, 0.0f);
        if (a == 0)
            k.multiplyAdd (h, stride, array.rechannel.data(), channels, 1, in, n, n);
        else
            k.multiplyAdd (h, stride, array.rechannel.data(), channels, array.shape.inputSize,
                           arrays[a - 1].output.data(), chunk, n);

        // The skip sum starts from the previous array's head output.
        if (a == 0)
            std::fill (skip.begin(), skip.begin() + channels * chunk, 0.0f);
        else
            std::copy (head.begin(), head.begin() + channels * chunk, skip.begin());

        for (size_t l = 0; l < array.layers.size(); ++l)
            runLayer (array, l, in, n);

        // The old head values were copied into skip before the layers ran, so head can be
        // overwritten. The next array copies as many rows as it has channels, so that count has to
        // match this headSize.
        const int headSize = array.shape.headSize;
        for (int r = 0; r < headSize; ++r)
            std::fill (head.begin() + r * chunk, head.begin() + r * chunk + n, array.headBias[static_cast<size_t> (r)]);
        k.multiplyAdd (head.data(), chunk, array.headWeights.data(), headSize, channels, skip.data(), chunk, n);
    }
    // Only row 0 of the last head is heard. Writing out after every array has run also lets it
    // share memory with in, which conditions the layers until then.
    for (int t = 0; t < n; ++t)
        out[t] = headScale * head[static_cast<size_t> (t)];
}

void WaveNet::runLayer (Array& array, size_t layerIndex, const float* condition, int n) noexcept
{
    const auto& k = kernels();
    auto& layer = array.layers[layerIndex];
    const int channels = array.shape.channels;
    const int zRows = array.shape.gated ? 2 * channels : channels;
    const int kernel = array.shape.kernelSize;

    const int stride = layer.input.rowStride();
    // The frames are not committed yet and room for them was already made, so a second call with
    // the same n moves nothing and returns the same address.
    const float* h = layer.input.prepareWrite (n); // already written by the layer before
    for (int r = 0; r < zRows; ++r)
        std::fill (z.begin() + r * chunk, z.begin() + r * chunk + n, layer.convBias[static_cast<size_t> (r)]);
    for (int tap = 0; tap < kernel; ++tap)
    {
        // Tap 0 is the oldest: kernel 3 and dilation 4 read 8, 4 and 0 frames back. allocate kept
        // exactly enough past for the first of these.
        const float* x = h - layer.dilation * (kernel - 1 - tap);
        k.multiplyAdd (z.data(), chunk, layer.taps.data() + tap * zRows * channels, zRows, channels, x, stride, n);
    }
    k.multiplyAdd (z.data(), chunk, layer.mixer.data(), zRows, 1, condition, n, n);

    // Only the first C rows take the activation; when gated, the other C rows pass through a
    // sigmoid and scale them, row r being paired with row r + C.
    for (int r = 0; r < channels; ++r)
        activate (array.shape.activation, z.data() + r * chunk, n);
    if (array.shape.gated)
    {
        for (int r = channels; r < zRows; ++r)
            k.sigmoid (z.data() + r * chunk, n);
        for (int r = 0; r < channels; ++r)
            for (int t = 0; t < n; ++t)
                z[static_cast<size_t> (r * chunk + t)] *= z[static_cast<size_t> ((r + channels) * chunk + t)];
    }

    // The skip sum takes the activation itself, before the 1x1 that feeds the next layer.
    for (int r = 0; r < channels; ++r)
        for (int t = 0; t < n; ++t)
            skip[static_cast<size_t> (r * chunk + t)] += z[static_cast<size_t> (r * chunk + t)];

    // The next layer's input (or the array's output): this input plus the 1x1 of the activation.
    const bool last = layerIndex + 1 == array.layers.size();
    // The last layer has no follower, so it writes to the array's output, whose rows are one chunk
    // apart instead of a history's stride.
    float* next = last ? array.output.data() : array.layers[layerIndex + 1].input.prepareWrite (n);
    const int nextStride = last ? chunk : array.layers[layerIndex + 1].input.rowStride();
    for (int r = 0; r < channels; ++r)
        for (int t = 0; t < n; ++t)
            next[r * nextStride + t] = h[r * stride + t] + layer.outBias[static_cast<size_t> (r)];
    k.multiplyAdd (next, nextStride, layer.outWeights.data(), channels, channels, z.data(), chunk, n);
    // Committing comes last because prepareWrite has to keep returning these same frames until the
    // layer is done.
    layer.input.commit (n);
}

void WaveNet::clearState() noexcept
{
    // Clearing the histories is enough, since the scratch rows and array outputs are rewritten
    // before they are read in each chunk.
    for (auto& array : arrays)
        for (auto& layer : array.layers)
            layer.input.clear();
}

void WaveNet::saveSettledState()
{
    // Saves whole buffers with their write positions, because the kept frames are found relative
    // to the position. The copies allocate, unlike restoring.
    settled.clear();
    settledPositions.clear();
    for (const auto& array : arrays)
        for (const auto& layer : array.layers)
        {
            settled.push_back (layer.input.contents());
            settledPositions.push_back (layer.input.writePosition());
        }
}

void WaveNet::restoreSettledState() noexcept
{
    // Walks the layers in the order used for saving, so index i meets the same layer. A save has
    // to come first, as the entries are read without a check.
    size_t i = 0;
    for (auto& array : arrays)
        for (auto& layer : array.layers)
        {
            layer.input.restore (settled[i], settledPositions[i]);
            ++i;
        }
}
} // namespace cindral::dsp::capture
