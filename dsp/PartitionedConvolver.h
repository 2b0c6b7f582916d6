#pragma once

#include "dsp/ConvolutionKernel.h"
#include "dsp/FftSetup.h"
#include "dsp/PartitionLayout.h"

#include <array>
#include <cstdint>
#include <memory>

namespace cindral::dsp
{
// The running state of one kernel inside a PartitionedConvolver: what it has
// accumulated and the output it still has to deliver. A cabinet slot owns two,
// so that a replaced response can fade out while the new one fades in.
class ConvolutionVoice
{
public:
    // Preparation thread: storage for calls of up to maximumBlock samples.
    void prepare (int maximumBlock);

    // Audio thread: starts convolving with `kernel` (which must outlive the
    // voice's use of it) from a cleared state. Each partition level joins at
    // its next period boundary: until then it adds nothing, which is exact
    // when the input was silent before the start and otherwise leaves out
    // only the part of the response deeper than the time since the start.
    void start (const ConvolutionKernel* kernel) noexcept;
    void stop() noexcept { current = nullptr; }

    bool running() const noexcept { return current != nullptr; }
    const ConvolutionKernel* kernel() const noexcept { return current; }

    // After PartitionedConvolver::process: 1 or 2 channels of n samples.
    int numOutputs() const noexcept { return outputs; }
    const float* output (int channel) const noexcept { return out[static_cast<size_t> (channel)].data(); }

    size_t memoryBytes() const noexcept;

private:
    friend class PartitionedConvolver;

    struct Level
    {
        // Per output channel: the output of the present period, the one being
        // computed for the next period, and its spectrum accumulator; split
        // levels also keep the two half spectra of their inverse transform.
        std::array<AlignedFloats, 2> present, upcoming, accumulator, halves;
        bool live = false;
    };

    const ConvolutionKernel* current = nullptr;
    int outputs = 1;
    std::array<Level, partitions::numLevels> levels;
    std::array<AlignedFloats, 2> out;
};

// Zero-latency convolution of one or two input channels with any number of
// kernels at once, all sharing the input spectra (one set per partition level
// and input channel). Work of the large partitions is spread over their period
// in steps of 64 samples, so the cost of a call follows its length, whatever
// the host's block size, and the output does not depend on how the input is
// cut into calls. Single-threaded: everything runs inside process().
class PartitionedConvolver
{
public:
    PartitionedConvolver();
    ~PartitionedConvolver();

    // Preparation thread: plans the transforms and reserves the input spectra
    // for responses of up to maximumLength taps (longer ones are cut there).
    void prepare (int maximumLength);

    // Audio thread: forgets all input; running voices must be started again.
    void reset() noexcept;

    // Audio thread: feeds n samples of numInputs (1 or 2) channels and writes
    // n samples of every running voice among `voices` into its outputs: a mono
    // kernel on one input gives one channel; everything else gives two (a mono
    // kernel on two inputs filters each one; a stereo kernel on one input
    // filters it twice).
    void process (const float* const* input, int numInputs, int n, ConvolutionVoice* const* voices,
                  int numVoices) noexcept;

    // Bytes reserved (not all of it need be resident).
    size_t memoryBytes() const noexcept;

private:
    static constexpr int historySize = 65536; // covers every window a level transforms
    static_assert (historySize >= 2 * partitions::largest + partitions::tick * (partitions::lastLevel + 2));

    struct InputLevel
    {
        AlignedFloats spectra; // capacity entries of 2 * stride floats, a ring
        int position = 0;      // newest entry
        int valid = 0;         // entries written since the level became active
    };

    struct Input
    {
        AlignedFloats history; // ring of historySize samples
        AlignedFloats recent;  // the previous and the present 64-sample step, for the head taps
        std::array<InputLevel, partitions::numLevels> levels;
        std::array<AlignedFloats, partitions::numLevels> halves; // split levels: even and odd half spectra
    };

    // The radix-2 step of a split level: exp(-i pi k / P) for k = 0 .. P.
    struct Twiddles
    {
        AlignedFloats re, im;
    };

    void runTick (int numInputs, ConvolutionVoice* const* voices, int numVoices) noexcept;
    void transformInput (Input& input, int level, int64_t windowEnd) noexcept;
    void transformInputHalf (Input& input, int level, int64_t windowEnd, int odd) noexcept;
    void joinInputHalves (Input& input, int level) noexcept;
    float* nextEntry (Input& input, int level) noexcept;
    void splitOutput (ConvolutionVoice& voice, int level) noexcept;
    void finishHalf (ConvolutionVoice& voice, int level, int odd) noexcept;
    void accumulate (ConvolutionVoice& voice, int level, int numInputs, int first, int last) noexcept;
    void finishPeriod (ConvolutionVoice& voice, int level, AlignedFloats* destination) noexcept;
    void writeChunk (ConvolutionVoice& voice, int numInputs, int offset, int length) noexcept;

    std::array<std::unique_ptr<RealFft>, partitions::numLevels> ffts;     // 2P, unsplit levels
    std::array<std::unique_ptr<RealFft>, partitions::numLevels> halfFfts; // P, split levels
    std::array<Twiddles, partitions::numLevels> twiddles;
    std::array<int, partitions::numLevels> capacity{};
    std::array<bool, partitions::numLevels> active{};
    std::array<Input, 2> inputs;
    AlignedFloats timeScratch, spectrumScratch;
    int64_t samplesIn = 0; // since reset
    int stepPosition = 0;  // samples into the present 64-sample step
};
} // namespace cindral::dsp
