#pragma once

#include <string>
#include <vector>

// What a capture file describes, once read and checked: the network's shape
// and its weights in the file's order. Building a network from it cannot fail.
namespace cindral::dsp::capture
{
enum class Architecture
{
    waveNet,
    lstm,
    convNet,
    linear
};

enum class Activation
{
    tanh,
    relu,
    sigmoid,
    hardTanh,
    leakyRelu
};

struct WaveNetArray
{
    int inputSize = 1;
    int conditionSize = 1;
    int channels = 1;
    int headSize = 1;
    int kernelSize = 1;
    std::vector<int> dilations;
    Activation activation = Activation::tanh;
    bool gated = false;
    bool headBias = false;
};

struct CaptureSpec
{
    Architecture architecture = Architecture::linear;

    std::vector<WaveNetArray> waveNetArrays; // WaveNet; the head scale is the last weight

    int lstmInputSize = 1; // LSTM
    int lstmHiddenSize = 1;
    int lstmLayers = 1;

    int convChannels = 1; // ConvNet, kernel 2
    std::vector<int> convDilations;
    bool convBatchNorm = false;
    Activation convActivation = Activation::tanh;

    int linearTaps = 1; // Linear: weights[0] takes the current sample
    bool linearBias = false;

    std::vector<float> weights;
    double sampleRate = 48000.0;
};

// The number of weights a spec's shape takes, the check every file must pass.
long long expectedWeightCount (const CaptureSpec& spec) noexcept;

// Frames of the past the network's output depends on (at least 1).
int receptiveField (const CaptureSpec& spec) noexcept;

// Multiply-adds per frame, the measure of what a network costs to play.
long long multiplyAddsPerFrame (const CaptureSpec& spec) noexcept;

// Frames of silence run through a new network so that it starts from its answer to silence.
int settlingFrames (const CaptureSpec& spec) noexcept;
} // namespace cindral::dsp::capture
