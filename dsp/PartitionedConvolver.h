#pragma once

#include "dsp/ConvolutionKernel.h"
#include "dsp/FftSetup.h"
#include "dsp/PartitionLayout.h"
#include "dsp/SpectrumMath.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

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
    // voice's use of it) from a cleared state. Each size class joins at its
    // next period boundary: until then it adds nothing, which is exact when
    // the input was silent before the start and otherwise leaves out only the
    // part of the response deeper than the time since the start.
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
        // computed for the next period, the product spectrum it comes from,
        // and the part of the next period's products already made.
        std::array<AlignedFloats, 2> present, upcoming, product, carry;
        // Live: the class plays `played` (> 0) partitions of the kernel
        // since the voice started; the output of a period is in `present`.
        bool live = false;
        int played = 0;
        bool carried = false;   // this period makes `carry` for the next
        bool finishing = false; // this period finishes from `carry`
    };

    const ConvolutionKernel* current = nullptr;
    int outputs = 1;
    std::array<Level, partitions::numClasses> levels;
    std::array<AlignedFloats, 2> out;
};

// Zero-latency convolution of one or two input channels with any number of
// kernels at once, all sharing the input spectra (one set per size class and
// input channel). Two channels that go through the same transform (the
// inputs of a stereo input, the outputs of a stereo voice) share one complex
// transform. The work of every size class but the first is cut into steps
// and spread over its period in 64-sample ticks, large transforms split into
// transforms of at most 1024 points, so the cost of a call follows its
// length, whatever the host's block size, and the output does not depend on
// how the input is cut into calls. Single-threaded: everything runs inside process().
class PartitionedConvolver
{
public:
    PartitionedConvolver();
    ~PartitionedConvolver();

    // Preparation thread: plans the transforms and reserves the input spectra
    // for responses of up to maximumLength taps (longer ones lose their tail),
    // with the inner loops of the instruction set in use (SimdDispatch).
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

    // The largest transform run in one step.
    static constexpr int largestStepTransform = 1024;

    // Where a voice's output of a class starts in its window of the class:
    // classes whose paired transform is one step transform straight into
    // the window and use its second half (overlap-save), the others place
    // their samples at its start.
    static constexpr int outputOffset (int sizeClass) noexcept
    {
        return partitions::size (sizeClass) <= largestStepTransform / 2 ? partitions::size (sizeClass) : 0;
    }

private:
    static constexpr int historySize = 65536; // every window a class transforms, and a period more
    static_assert (historySize >= 3 * partitions::largest);

    struct Ring
    {
        AlignedFloats spectra; // a tiled set of capacity entries (spectrum::tileBins)
        int position = 0;      // newest entry; the one before it follows it
        int valid = 0;         // entries written since the class became active
    };

    enum class Kind : std::uint8_t
    {
        forwardLeaf,   // gather and transform one leaf of the input window
        forwardJoin,   // butterflies of a join pass
        forwardFinish, // separate into the input spectra
        product,       // a range of bins of one output channel's products
        inverseStart,  // combine a voice's product spectra into one complex spectrum
        inverseSplit,  // butterflies of a split pass
        inverseLeaf    // transform one leaf back and place its samples
    };

    struct Step
    {
        Kind kind;
        std::uint8_t pass = 0; // join or split pass; output channel of a product
        int first = 0, last = 0;
        ConvolutionVoice* voice = nullptr;
        float cost = 0.0f;
    };

    // A complex transform of `points` points (two channels paired, or one
    // channel's even and odd samples) in `leaves` leaves of `leafSize` points.
    struct Shape
    {
        int points = 0, leafSize = 0, leaves = 0, passes = 0;
    };

    // The most voices one call may carry (a cabinet has four).
    static constexpr int maximumVoices = 8;

    // What a period's steps were planned for.
    struct PlanKey
    {
        int numInputs = 0, numVoices = 0;
        std::array<const ConvolutionVoice*, maximumVoices> voices{};
        std::array<const ConvolutionKernel*, maximumVoices> kernels{};
        std::array<int, maximumVoices> outputs{};

        // Compared in place at every period of every class: no key is built for it.
        bool matches (int inputs, ConvolutionVoice* const* given, int count) const noexcept
        {
            count = std::min (count, maximumVoices);
            if (inputs != numInputs || count != numVoices)
                return false;
            for (int v = 0; v < count; ++v)
            {
                const auto i = static_cast<size_t> (v);
                if (given[v] != voices[i] || given[v]->current != kernels[i] || given[v]->outputs != outputs[i])
                    return false;
            }
            return true;
        }

        void take (int inputs, ConvolutionVoice* const* given, int count) noexcept
        {
            numInputs = inputs;
            numVoices = std::min (count, maximumVoices);
            for (int v = 0; v < numVoices; ++v)
            {
                const auto i = static_cast<size_t> (v);
                voices[i] = given[v];
                kernels[i] = given[v]->current;
                outputs[i] = given[v]->outputs;
            }
        }
    };

    struct SizeClass
    {
        int capacity = 0;
        bool active = false;
        std::array<Ring, 2> rings;
        AlignedFloats workA, workB, leaf; // complex work: real parts, then imaginary parts at `imOffset`
        AlignedFloats cosines, sines;     // 2 pi k / 2P, k < P
        std::vector<Step> steps;          // a period's work, in order
        PlanKey plannedFor;
        bool planned = false;
        size_t next = 0;
        float total = 0.0f, done = 0.0f;
        int numInputs = 1;
    };

    struct Twiddles
    {
        AlignedFloats re, im;
    };

    Shape shapeOf (int sizeClass, bool paired) const noexcept;
    // Partitions of `kernel` played in a class: all of them while the
    // reserved spectra hold them; a response longer than the convolver was
    // prepared for is cut at the first partition that does not fit, so it
    // loses only its tail, never a stretch in the middle.
    int playedPartitions (const ConvolutionKernel& kernel, int sizeClass) const noexcept;
    void runTick (int numInputs, ConvolutionVoice* const* voices, int numVoices) noexcept;
    void beginPeriod (int sizeClass, int numInputs, ConvolutionVoice* const* voices, int numVoices) noexcept;
    void planPeriod (int sizeClass, int numInputs, ConvolutionVoice* const* voices, int numVoices) noexcept;
    void addPasses (SizeClass& state, Kind kind, const Shape& shape, ConvolutionVoice* voice) noexcept;
    void runStep (int sizeClass, const Step& step) noexcept;
    void forwardLeaf (int sizeClass, int leaf) noexcept;
    void product (int sizeClass, ConvolutionVoice& voice, const Step& step) noexcept;
    void inverseLeaf (int sizeClass, ConvolutionVoice& voice, int leaf) noexcept;
    void writeChunk (ConvolutionVoice& voice, int numInputs, int offset, int length) noexcept;

    static int imOffset (int sizeClass) noexcept { return 2 * partitions::size (sizeClass); }
    float* ring (int channel) noexcept { return history[static_cast<size_t> (channel)].data() + partitions::tick; }
    static float* passBuffer (SizeClass& state, int passesDone) noexcept
    {
        return passesDone % 2 == 0 ? state.workA.data() : state.workB.data();
    }

    const spectrum::Table* math = nullptr;
    std::array<const ComplexFft*, 11> ffts{}; // by log2 of the size, up to largestStepTransform
    std::array<Twiddles, 16> twiddles;        // by log2 of the length joined or split
    std::array<SizeClass, partitions::numClasses> classes;
    // Rings of historySize samples, each after a copy of its last tick.
    std::array<AlignedFloats, 2> history;
    int64_t samplesIn = 0; // since reset
    int stepPosition = 0;  // samples into the present tick
};
} // namespace cindral::dsp
