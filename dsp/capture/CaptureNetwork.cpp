/*
 * Sizes a capture network from its spec, builds it and brings it to rest. The sizing functions
 * walk the same layers to count weights, past frames and multiply-adds. buildNetwork creates the
 * class for the architecture and settles it: the state is cleared, silence is run through, and the
 * result is saved. reset later returns to that saved state, so settling has to come first.
 */
#include "dsp/capture/CaptureNetwork.h"

#include "dsp/capture/ConvNet.h"
#include "dsp/capture/LinearNetwork.h"
#include "dsp/capture/LstmNetwork.h"
#include "dsp/capture/WaveNet.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cindral::dsp::capture
{
long long expectedWeightCount (const CaptureSpec& spec) noexcept
{
    long long count = 0;
    switch (spec.architecture)
    {
        case Architecture::waveNet:
            for (const auto& a : spec.waveNetArrays)
            {
                // Widened to long long so that the products below are not computed in int.
                const long long c = a.channels;
                const long long z = a.gated ? 2 * c : c;
                count += c * a.inputSize;
                // Two ungated channels with kernel 3 and condition size 1 take 12 + 2 + 2 + 4 + 2
                // = 22 weights per dilation.
                count += static_cast<long long> (a.dilations.size()) *
                         (z * c * a.kernelSize + z + z * a.conditionSize + c * c + c);
                count += static_cast<long long> (a.headSize) * c + (a.headBias ? a.headSize : 0);
            }
            return count + 1; // the head scale
        case Architecture::lstm:
        {
            const long long h = spec.lstmHiddenSize;
            for (int layer = 0; layer < spec.lstmLayers; ++layer)
            {
                const long long inputs = layer == 0 ? spec.lstmInputSize : h;
                // With one input and h = 2 the first layer takes 24 + 8 + 4 = 36, and the return
                // adds 3 for a total of 39.
                count += 4 * h * (inputs + h) + 4 * h + 2 * h;
            }
            return count + h + 1;
        }
        case Architecture::convNet:
        {
            const long long c = spec.convChannels;
            for (size_t b = 0; b < spec.convDilations.size(); ++b)
            {
                const long long inputs = b == 0 ? 1 : c;
                // Batch normalisation brings four values per channel and one shared epsilon,
                // otherwise there is one bias per channel. Four channels and two blocks without
                // it: 12 + 36, plus 5 for the head, make 53. This must match what the ConvNet
                // constructor takes.
                count += c * inputs * 2 + (spec.convBatchNorm ? 4 * c + 1 : c);
            }
            return count + c + 1;
        }
        case Architecture::linear:
            return spec.linearTaps + (spec.linearBias ? 1 : 0);
    }
    return 0;
}

int receptiveField (const CaptureSpec& spec) noexcept
{
    // Starts at 1 for the current frame; each layer then reaches (kernel - 1) * dilation further
    // back. Kernel 3 with dilations 1, 2, 4 gives 1 + 2 + 4 + 8 = 15.
    long long frames = 1;
    switch (spec.architecture)
    {
        case Architecture::waveNet:
            for (const auto& a : spec.waveNetArrays)
                for (auto d : a.dilations)
                    frames += static_cast<long long> (d) * (a.kernelSize - 1);
            break;
        // Stays at 1 because a recurrent network's memory has no fixed length; settlingFrames
        // treats it separately.
        case Architecture::lstm:
            break;
        case Architecture::convNet:
            for (auto d : spec.convDilations)
                frames += d;
            break;
        case Architecture::linear:
            frames = spec.linearTaps;
            break;
    }
    // The cap keeps the value within int.
    return static_cast<int> (std::min<long long> (frames, 1 << 30));
}

// Biases, batch normalisation and activations are left out, so the ConvNet that takes 53 weights
// above counts 8 + 32 + 4 = 44 here.
long long multiplyAddsPerFrame (const CaptureSpec& spec) noexcept
{
    long long count = 0;
    switch (spec.architecture)
    {
        case Architecture::waveNet:
            for (const auto& a : spec.waveNetArrays)
            {
                const long long c = a.channels;
                const long long z = a.gated ? 2 * c : c;
                count += c * a.inputSize + static_cast<long long> (a.headSize) * c;
                count += static_cast<long long> (a.dilations.size()) * (z * c * a.kernelSize + z + c * c);
            }
            return count;
        case Architecture::lstm:
        {
            const long long h = spec.lstmHiddenSize;
            for (int layer = 0; layer < spec.lstmLayers; ++layer)
                count += 4 * h * ((layer == 0 ? spec.lstmInputSize : h) + h);
            return count + h;
        }
        case Architecture::convNet:
        {
            const long long c = spec.convChannels;
            for (size_t b = 0; b < spec.convDilations.size(); ++b)
                count += 2 * c * (b == 0 ? 1 : c);
            return count + c;
        }
        case Architecture::linear:
            return spec.linearTaps;
    }
    return 0;
}

int settlingFrames (const CaptureSpec& spec) noexcept
{
    return spec.architecture == Architecture::lstm ? static_cast<int> (std::lround (0.5 * spec.sampleRate))
                                                   : receptiveField (spec);
}

void CaptureNetwork::reset() noexcept { restoreSettledState(); }

void CaptureNetwork::settle (int frames)
{
    clearState();
    std::array<float, 256> silence{}, ignored{};
    // 600 frames run as 256, 256 and 88. With 0 frames the cleared state is what gets saved.
    for (int done = 0; done < frames; done += static_cast<int> (silence.size()))
        process (silence.data(), ignored.data(), std::min (static_cast<int> (silence.size()), frames - done));
    saveSettledState();
}

std::unique_ptr<CaptureNetwork> buildNetwork (const CaptureSpec& spec)
{
    std::unique_ptr<CaptureNetwork> network;
    switch (spec.architecture)
    {
        case Architecture::waveNet:
            network = std::make_unique<WaveNet> (spec);
            break;
        case Architecture::lstm:
            network = std::make_unique<LstmNetwork> (spec);
            break;
        case Architecture::convNet:
            network = std::make_unique<ConvNet> (spec);
            break;
        case Architecture::linear:
            network = std::make_unique<LinearNetwork> (spec);
            break;
    }
    // Done here and not in a base constructor, because settle calls virtual functions that need
    // the finished derived object.
    network->settle (settlingFrames (spec));
    return network;
}
} // namespace cindral::dsp::capture
