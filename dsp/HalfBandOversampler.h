#pragma once

#include <vector>

namespace cindral::dsp
{
// 2x or 4x oversampling by cascaded half-band equiripple FIR stages: the
// filters juce::dsp::Oversampling<float> designs for its FIR type at maximum
// quality, run with the same arithmetic in the same order, so the result is
// the same sample for sample. The work differs: the library shifts its whole
// delay line for every sample and sums one output at a time; here each chunk
// is appended to a flat history and neighbouring outputs are summed side by
// side, which the compiler vectorises.
class HalfBandOversampler
{
public:
    // Preparation thread: numStages 1 (2x) or 2 (4x), chunks of at most
    // maxInput host-rate samples, one or two channels.
    void prepare (int numStages, int maxInput);

    // Audio thread: clears every filter history.
    void reset() noexcept;

    // Audio thread: upsamples n <= maxInput samples of `channels` channels
    // into the internal buffer and returns its channel pointers (n * factor
    // samples each), to be processed in place.
    float* const* processUp (const float* const* input, int channels, int n) noexcept;

    // Audio thread, after processUp: downsamples the internal buffer into n
    // samples per channel.
    void processDown (float* const* output, int channels, int n) noexcept;

    int factor() const noexcept { return 1 << static_cast<int> (stages.size()); }

    // Latency in host-rate samples, as the library reports it: always whole.
    float latencyInSamples() const noexcept { return latency; }

private:
    // One symmetric half-band filter: the non-zero taps of its first half,
    // which act on a delay line of every other sample, and the centre tap.
    struct HalfBand
    {
        std::vector<float> taps;
        int centreOffset = 0;
        float centre = 0.5f;
        int history = 0; // samples the delay line keeps between chunks
        int order = 0;
        // The instruction set's build of the sum, chosen when designed.
        void (*sumFunction) (const float*, int, int, const float*, float*, int) noexcept = nullptr;

        void design (float transitionWidth, float stopBandDb);
        // out[i] = sum over taps t of (line[i + t] + line[i + history - t]) * tap, in tap order.
        void sum (const float* line, float* out, int n) const noexcept;
    };

    struct Stage
    {
        HalfBand up, down;
        int downOddDelay = 0;
        int maxIn = 0;
        // Per channel: the flat histories (old samples, then the chunk) and the stage's output.
        std::vector<float> upLine[2], downEven[2], downOdd[2], buffer[2];
        std::vector<float> upSums; // the filtered half of an upsampled chunk, before it is interleaved

        void processUp (const float* in, float* out, int channel, int n) noexcept;
        void processDown (const float* in, float* out, int channel, int n) noexcept;
        void reset() noexcept;
    };

    // The library's integer-latency compensation: a first-order Thiran
    // allpass (y = x[t-1] + alpha * (x[t] - y[t-1])) that adds what is missing
    // to the next whole sample, or nothing when the latency is whole already.
    struct FractionalDelay
    {
        bool active = false;
        float delay = 0.0f;
        float alpha = 0.0f;
        float previousInput[2] = {}, previousOutput[2] = {};

        void setDelay (float samples) noexcept;
        void process (float* const* data, int channels, int n) noexcept;
        void reset() noexcept;
    };

    std::vector<Stage> stages;
    FractionalDelay fractionalDelay;
    float* channelPointers[2] = { nullptr, nullptr };
    float latency = 0.0f;
};
} // namespace cindral::dsp
