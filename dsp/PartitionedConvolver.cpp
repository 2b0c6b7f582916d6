/*
 * Convolves one or two input channels with the kernels of several voices without delaying the
 * output. process stores input in a ring of recent samples; the first taps are filtered straight
 * from it, the later ones through spectra in several size classes. For a class, a period runs one
 * list of steps: transform the input, multiply by each voice's kernel, transform back. runTick
 * spreads that list over the period's ticks to even out the load. Input spectra are shared between
 * voices, while products and output buffers belong to the voice. Both prepare methods allocate, so
 * they must come before processing, which works in the memory they set up.
 */
#include "dsp/PartitionedConvolver.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cindral::dsp
{
namespace
{
    using namespace partitions;

    // Rough costs in nanoseconds, only to spread each period's steps evenly
    // over its ticks.
    constexpr float transformCostPerPoint = 0.12f; // times log2 of the size
    constexpr float gatherCostPerPoint = 0.5f;
    constexpr float passCostPerPoint = 0.4f;
    constexpr float productCostPerBin = 0.08f;

    // Pieces of a pass or of a separation, and the products of one step.
    constexpr int passChunk = 2048;
    constexpr int productChunk = 16384; // bins times partitions

    // Rounds down, which is exact for powers of two. n must be above 0, because __builtin_clz is
    // undefined for 0.
    int log2Of (int n) noexcept { return 31 - __builtin_clz (static_cast<unsigned> (n)); }

    // Bins of one product step for `count` partitions, all of them in one
    // step (the tiles stream them contiguously): a multiple of the tile.
    int productWidth (int sizeClass, int count) noexcept
    {
        // More partitions mean fewer bins per step, which keeps the steps similar in cost: 4
        // partitions give 16384 / 4 = 4096 bins and 8 give 2048, rounded down to whole tiles.
        // However many partitions there are, a step takes at least one tile, and a small class is
        // capped at its own size.
        constexpr int tile = spectrum::tileBins;
        const int width = std::max (tile, productChunk / std::max (1, count) / tile * tile);
        return std::min (width, size (sizeClass));
    }

    // Product steps of one output channel.
    int productSteps (int sizeClass, int count) noexcept
    {
        const int width = productWidth (sizeClass, count);
        return (size (sizeClass) + width - 1) / width;
    }

    // The two ranges must not overlap, as __restrict promises the compiler.
    void addInto (float* __restrict y, const float* __restrict x, int n) noexcept
    {
        for (int t = 0; t < n; ++t)
            y[t] += x[t];
    }

    // One real and one imaginary float for each of the class's bins.
    size_t entryFloats (int sizeClass) noexcept { return 2u * static_cast<size_t> (size (sizeClass)); }
} // namespace

void ConvolutionVoice::prepare (int maximumBlock)
{
    for (int c = 0; c < numClasses; ++c)
    {
        auto& l = levels[static_cast<size_t> (c)];
        const auto p = static_cast<size_t> (size (c));
        // A period's output lies at outputOffset (c), so the buffer needs that lead as well as the
        // period itself. inverseLeaf can write the unwanted half of a transform into the lead.
        const size_t window = p + static_cast<size_t> (PartitionedConvolver::outputOffset (c));
        for (size_t channel = 0; channel < 2; ++channel)
        {
            l.present[channel] = AlignedFloats (window);
            l.upcoming[channel] = AlignedFloats (window);
            // Real parts fill the first p floats and imaginary parts the next p; `carry` is laid
            // out the same way.
            l.product[channel] = AlignedFloats (2 * p);
            l.carry[channel] = AlignedFloats (2 * p);
        }
    }
    for (auto& o : out)
        o = AlignedFloats (static_cast<size_t> (std::max (1, maximumBlock)));
    current = nullptr;
}

// Stores just the pointer, so the kernel must stay alive while the voice plays it. Clearing `live`
// keeps writeChunk from playing the previous kernel's output and makes runStep pass over steps
// already planned; a class joins in again when beginPeriod next starts a period for it.
void ConvolutionVoice::start (const ConvolutionKernel* kernel) noexcept
{
    current = kernel;
    for (auto& l : levels)
        l.live = false;
}

size_t ConvolutionVoice::memoryBytes() const noexcept
{
    size_t floats = out[0].size() + out[1].size();
    for (const auto& l : levels)
        for (size_t c = 0; c < 2; ++c)
            floats += l.present[c].size() + l.upcoming[c].size() + l.product[c].size() + l.carry[c].size();
    return sizeof (*this) + floats * sizeof (float);
}

PartitionedConvolver::PartitionedConvolver() = default;
PartitionedConvolver::~PartitionedConvolver() = default;

// Two channels share one complex transform of 2p points, one as its real and one as its imaginary
// part. A single channel packs its 2p real samples into p complex points. What exceeds the largest
// step transform is split into leaves and put together in passes: with leaves of 1024 points, a
// paired class of size 16384 has 32768 / 1024 = 32 leaves and log2 (32) = 5 passes.
PartitionedConvolver::Shape PartitionedConvolver::shapeOf (int sizeClass, bool paired) const noexcept
{
    Shape s;
    s.points = paired ? 2 * size (sizeClass) : size (sizeClass);
    s.leafSize = std::min (s.points, largestStepTransform);
    s.leaves = s.points / s.leafSize;
    s.passes = log2Of (s.leaves);
    return s;
}

// When a smaller class has had to drop partitions, the larger classes play nothing. The response
// then simply ends early, instead of continuing after a gap.
int PartitionedConvolver::playedPartitions (const ConvolutionKernel& kernel, int sizeClass) const noexcept
{
    for (int c = 0; c < sizeClass; ++c)
        if (kernel.partitionCount (c) > classes[static_cast<size_t> (c)].capacity)
            return 0;
    return std::min (kernel.partitionCount (sizeClass), classes[static_cast<size_t> (sizeClass)].capacity);
}

void PartitionedConvolver::prepare (int maximumLength)
{
    math = &spectrum::active();
    const auto capacities = capacityFor (std::max (1, maximumLength));
    for (int c = 0; c < numClasses; ++c)
    {
        auto& state = classes[static_cast<size_t> (c)];
        // Drops the buffers of an earlier prepare. A class left with capacity 0 gets no buffers,
        // and runTick passes it over.
        state = SizeClass();
        state.capacity = capacities[static_cast<size_t> (c)];
        if (state.capacity == 0)
            continue;

        const int p = size (c);
        for (auto& ring : state.rings)
            ring.spectra = AlignedFloats (static_cast<size_t> (state.capacity) * entryFloats (c));
        // Two buffers, as a pass reads from one place and writes to another. 4p floats hold the 2p
        // complex points of the paired case, the larger of the two shapes.
        state.workA = AlignedFloats (4u * static_cast<size_t> (p));
        state.workB = AlignedFloats (4u * static_cast<size_t> (p));
        state.leaf = AlignedFloats (2u * largestStepTransform);
        state.cosines = AlignedFloats (static_cast<size_t> (p));
        state.sines = AlignedFloats (static_cast<size_t> (p));
        // The angles pi * k / p relate a p-point complex transform to the spectrum of the 2p real
        // samples packed into it; unpackSingle and packSingle take these tables.
        for (int k = 0; k < p; ++k)
        {
            const double angle = juce::MathConstants<double>::pi * k / p;
            state.cosines.data()[k] = static_cast<float> (std::cos (angle));
            state.sines.data()[k] = static_cast<float> (std::sin (angle));
        }

        size_t stepsPerPeriod = 0;
        // Both shapes are prepared, because the number of channels may change while audio runs.
        for (const bool paired : { false, true })
        {
            const auto shape = shapeOf (c, paired);
            ffts[static_cast<size_t> (log2Of (shape.leafSize))] = &ComplexFft::shared (shape.leafSize);
            for (int length = 2 * shape.leafSize; length <= shape.points; length *= 2)
            {
                auto& w = twiddles[static_cast<size_t> (log2Of (length))];
                // Tables depend on the length alone, so the classes share them and a repeated
                // prepare keeps them.
                if (w.re.size() != 0)
                    continue;
                w.re = AlignedFloats (static_cast<size_t> (length / 2));
                w.im = AlignedFloats (static_cast<size_t> (length / 2));
                for (int k = 0; k < length / 2; ++k)
                {
                    const double angle = 2.0 * juce::MathConstants<double>::pi * k / length;
                    w.re.data()[k] = static_cast<float> (std::cos (angle));
                    // Cosine and negative sine together form e^(-i * angle), the factor of a
                    // forward transform.
                    w.im.data()[k] = static_cast<float> (-std::sin (angle));
                }
            }
            // The longest plan consists of one forward transform and, per voice, one inverse
            // transform and the products of two channels. Fewer partitions give wider product
            // steps, so counting with the full capacity yields the largest number. planPeriod
            // relies on this reserve to add steps without allocating.
            const size_t transform =
                static_cast<size_t> (shape.leaves + shape.passes * ((shape.points / 2 + passChunk - 1) / passChunk) +
                                     (p + passChunk - 1) / passChunk);
            const size_t products = 2u * static_cast<size_t> (productSteps (c, state.capacity));
            stepsPerPeriod = std::max (stepsPerPeriod, transform * (1 + maximumVoices) + products * maximumVoices);
        }
        state.steps.reserve (stepsPerPeriod);
    }
    for (size_t i = 0; i < 2; ++i)
    {
        // The extra tick sits in front of the ring and repeats the ring's last 64 samples, which
        // process keeps up to date.
        history[i] = AlignedFloats (tick + historySize);
    }
    reset();
}

// Leaves the voices untouched; their levels go quiet through ConvolutionVoice::start.
void PartitionedConvolver::reset() noexcept
{
    for (size_t i = 0; i < 2; ++i)
    {
        std::fill_n (history[i].data(), history[i].size(), 0.0f);
    }
    for (auto& state : classes)
    {
        state.active = false;
        // Without a valid plan beginPeriod cannot mark a level as finishing, so products carried
        // over from before the reset are not used.
        state.planned = false;
        state.steps.clear();
        state.next = 0;
        // The old spectra can stay in memory: with `valid` at 0 they are not counted as input
        // until new ones have replaced them.
        for (auto& ring : state.rings)
            ring.position = ring.valid = 0;
    }
    samplesIn = 0;
    stepPosition = 0;
}

// Counts the twiddle tables held here but not the transforms obtained from ComplexFft::shared.
size_t PartitionedConvolver::memoryBytes() const noexcept
{
    size_t bytes = sizeof (*this);
    for (size_t i = 0; i < 2; ++i)
        bytes += history[i].size() * sizeof (float);
    for (const auto& state : classes)
    {
        size_t floats =
            state.workA.size() + state.workB.size() + state.leaf.size() + state.cosines.size() + state.sines.size();
        for (const auto& ring : state.rings)
            floats += ring.spectra.size();
        bytes += floats * sizeof (float) + state.steps.capacity() * sizeof (Step);
    }
    for (const auto& w : twiddles)
        bytes += (w.re.size() + w.im.size()) * sizeof (float);
    return bytes;
}

// Runs at the first tick of a class's period, before any of its steps. It makes the output of the
// last period audible, decides which half of the product cycle each voice is in, moves the
// spectrum rings on and renews the step list if needed.
void PartitionedConvolver::beginPeriod (int sizeClass, int numInputs, ConvolutionVoice* const* voices,
                                        int numVoices) noexcept
{
    const auto c = static_cast<size_t> (sizeClass);
    auto& state = classes[c];
    // A period's steps follow from the voices alone: planned again only when they change.
    const bool unchanged = state.planned && state.plannedFor.matches (numInputs, voices, numVoices);

    bool needed = false;
    for (int v = 0; v < numVoices; ++v)
    {
        auto& voice = *voices[v];
        const int played = voice.running() ? playedPartitions (*voice.current, sizeClass) : 0;
        if (played == 0)
            continue;
        needed = true;
        auto& level = voice.levels[c];
        level.played = played;
        // The period just ended filled `upcoming`, and from now on it is played. A voice that has
        // just joined has nothing finished yet and plays zeros for one period. Class 0 needs
        // neither, as its inverse transform writes into `present` within the same tick.
        if (sizeClass > 0 && level.live)
            std::swap (level.present, level.upcoming);
        else if (sizeClass > 0)
            for (auto& present : level.present)
                std::fill_n (present.data(), present.size(), 0.0f);
        // Periods alternate: one makes its products and part of the next
        // one's, the next finishes them, unless the inputs or the outputs
        // changed in between (the part made would not fit).
        level.finishing = level.live && level.carried && unchanged;
        level.carried = !level.finishing;
        level.live = true;
    }
    // No spectra were added while the class was idle, so those left in the rings no longer adjoin
    // the coming input and must not be multiplied.
    if (needed && !state.active)
        for (auto& ring : state.rings)
            ring.position = ring.valid = 0;
    state.active = needed;
    state.next = 0;
    state.done = 0.0f;
    if (!needed)
        return;

    state.numInputs = numInputs;
    for (int i = 0; i < numInputs; ++i)
    {
        auto& ring = state.rings[static_cast<size_t> (i)];
        // Stepping backwards puts the newest spectrum at `position` and older ones at rising
        // indices, in the order of the kernel's partitions. With capacity 5, position 0 moves to
        // 4, and the previous spectrum is found at (4 + 1) % 5 = 0.
        ring.position = ring.position == 0 ? state.capacity - 1 : ring.position - 1;
        ring.valid = std::min (ring.valid + 1, state.capacity);
    }
    // The old list is run again from its start, since `next` and `done` are already back at zero.
    if (unchanged)
        return;
    state.steps.clear();
    state.total = 0.0f;
    state.plannedFor.take (numInputs, voices, numVoices);
    state.planned = true;
    planPeriod (sizeClass, numInputs, voices, numVoices);
}

// A pass has points / 2 butterflies, cut into pieces that can fall into different ticks: 32768
// points give 16384 butterflies, or 8 steps of 2048. Passes count from 1, because runStep takes
// pass - 1 as the source.
void PartitionedConvolver::addPasses (SizeClass& state, Kind kind, const Shape& shape, ConvolutionVoice* voice) noexcept
{
    const int butterflies = shape.points / 2;
    for (int pass = 1; pass <= shape.passes; ++pass)
        for (int first = 0; first < butterflies && state.steps.size() < state.steps.capacity(); first += passChunk)
        {
            const int last = std::min (butterflies, first + passChunk);
            state.steps.push_back ({ kind, static_cast<std::uint8_t> (pass), first, last, voice,
                                     passCostPerPoint * static_cast<float> (last - first) });
        }
}

// The order of the list matters. The products need the finished input spectrum, and the voices'
// inverse transforms reuse the work buffers of the forward one and of each other, so one transform
// has to be complete before the next begins.
void PartitionedConvolver::planPeriod (int sizeClass, int numInputs, ConvolutionVoice* const* voices,
                                       int numVoices) noexcept
{
    auto& state = classes[static_cast<size_t> (sizeClass)];
    auto& steps = state.steps;
    const int p = size (sizeClass);
    // Leaves a step out rather than letting the vector allocate on the audio thread.
    const auto push = [&steps] (Step step)
    {
        if (steps.size() < steps.capacity())
            steps.push_back (step);
    };
    const auto transformSteps = [&] (Kind start, Kind pass, Kind leaf, const Shape& shape, ConvolutionVoice* voice)
    {
        const float leafCost =
            static_cast<float> (shape.leafSize) *
            (transformCostPerPoint * static_cast<float> (log2Of (shape.leafSize)) + gatherCostPerPoint);
        // The two directions mirror each other: forward goes leaves, joins, finish, and inverse
        // goes start, splits, leaves.
        if (start == Kind::forwardLeaf)
            for (int r = 0; r < shape.leaves; ++r)
                push ({ Kind::forwardLeaf, 0, r, r + 1, voice, leafCost });
        else
            for (int first = 0; first < p; first += passChunk)
                push ({ start, 0, first, std::min (p, first + passChunk), voice,
                        passCostPerPoint * static_cast<float> (std::min (p - first, passChunk)) });
        addPasses (state, pass, shape, voice);
        if (leaf == Kind::forwardFinish)
            for (int first = 0; first < p; first += passChunk)
                push ({ leaf, 0, first, std::min (p, first + passChunk), voice,
                        passCostPerPoint * static_cast<float> (std::min (p - first, passChunk)) });
        else
            for (int r = 0; r < shape.leaves; ++r)
                push ({ leaf, 0, r, r + 1, voice, leafCost });
    };

    transformSteps (Kind::forwardLeaf, Kind::forwardJoin, Kind::forwardFinish, shapeOf (sizeClass, numInputs == 2),
                    nullptr);
    // The steps reserved in prepare cover maximumVoices voices.
    for (int v = 0; v < std::min (numVoices, maximumVoices); ++v)
    {
        auto* voice = voices[v];
        if (!voice->running() || !voice->levels[static_cast<size_t> (sizeClass)].live)
            continue;
        const int count = playedPartitions (*voice->current, sizeClass);
        if (count == 0)
            continue;
        const int width = productWidth (sizeClass, count);
        for (int channel = 0; channel < voice->outputs; ++channel)
            for (int first = 0; first < p; first += width)
            {
                const int last = std::min (p, first + width);
                push ({ Kind::product, static_cast<std::uint8_t> (channel), first, last, voice,
                        productCostPerBin * static_cast<float> ((last - first) * count) });
            }
        transformSteps (Kind::inverseStart, Kind::inverseSplit, Kind::inverseLeaf,
                        shapeOf (sizeClass, voice->outputs == 2), voice);
    }
    // runTick measures each tick's share against this sum.
    for (const auto& step : steps)
        state.total += step.cost;
}

// Collects the input of one leaf and transforms it into that leaf's part of workA. Of L leaves,
// leaf r takes every L-th complex point from r on: with 4 leaves, leaf 1 reads points 1, 5, 9 and
// so on. The join passes then build the full transform from them.
void PartitionedConvolver::forwardLeaf (int sizeClass, int leaf) noexcept
{
    auto& state = classes[static_cast<size_t> (sizeClass)];
    const bool paired = state.numInputs == 2;
    const auto shape = shapeOf (sizeClass, paired);
    const int n = 2 * size (sizeClass);
    // Rounding down to the start of the period gives leaves that run in later ticks the same
    // window. For size 128 at samplesIn 704, 704 / 128 * 128 = 640, and the window begins at 640 -
    // 256 = 384. Soon after a reset the difference is negative; the mask wraps it to the end of
    // the ring, which still holds zeros.
    const auto windowStart =
        static_cast<int> ((samplesIn / size (sizeClass) * size (sizeClass) - n) & (historySize - 1));
    constexpr int mask = historySize - 1;
    float* re = state.leaf.data();
    float* im = re + largestStepTransform;
    const float* a = ring (0);
    const float* b = ring (1);
    const auto& fft = *ffts[static_cast<size_t> (log2Of (shape.leafSize))];
    const int offset = leaf * shape.leafSize;
    float* outRe = state.workA.data() + offset;
    float* outIm = state.workA.data() + imOffset (sizeClass) + offset;
    if (paired && shape.leaves == 1 && windowStart + shape.leafSize <= historySize)
    {
        // The whole window, straight from the ring.
        fft.forward (a + windowStart, b + windowStart, outRe, outIm);
        return;
    }
    if (paired && shape.leaves == 1)
    {
        // The whole window, in two pieces of the ring.
        const int beforeWrap = historySize - windowStart;
        const auto bytes = static_cast<size_t> (beforeWrap) * sizeof (float);
        const auto rest = static_cast<size_t> (shape.leafSize - beforeWrap) * sizeof (float);
        std::memcpy (re, a + windowStart, bytes);
        std::memcpy (im, b + windowStart, bytes);
        std::memcpy (re + beforeWrap, a, rest);
        std::memcpy (im + beforeWrap, b, rest);
    }
    else if (paired)
        for (int j = 0; j < shape.leafSize; ++j)
        {
            const int at = (windowStart + leaf + shape.leaves * j) & mask;
            re[j] = a[at];
            im[j] = b[at];
        }
    else if (shape.leaves == 1 && windowStart + 2 * shape.leafSize <= historySize)
    {
        // Even and odd samples of the whole window, in one piece of the ring.
        const float* __restrict x = a + windowStart;
        for (int j = 0; j < shape.leafSize; ++j)
        {
            re[j] = x[2 * j];
            im[j] = x[2 * j + 1];
        }
    }
    else
        for (int j = 0; j < shape.leafSize; ++j)
        {
            // A complex point is two neighbouring samples, hence the factor 2: with 2 leaves, leaf
            // 1 at j = 3 is point 1 + 2 * 3 = 7, made of samples 14 and 15 of the window. Both
            // indices are masked because the window may wrap.
            const int at = windowStart + 2 * (leaf + shape.leaves * j);
            re[j] = a[at & mask];
            im[j] = a[(at + 1) & mask];
        }
    fft.forward (re, im, outRe, outIm);
}

// Multiplies a range of bins for one output channel, whose index travels in step.pass. A mono
// input feeds both outputs from ring 0, and a mono kernel serves both channels.
void PartitionedConvolver::product (int sizeClass, ConvolutionVoice& voice, const Step& step) noexcept
{
    auto& state = classes[static_cast<size_t> (sizeClass)];
    const auto& kernel = *voice.current;
    const int channel = step.pass;
    const auto& ring = state.rings[state.numInputs == 1 ? 0u : static_cast<size_t> (channel)];
    const int kernelChannel = kernel.numChannels() == 2 ? channel : 0;
    auto& level = voice.levels[static_cast<size_t> (sizeClass)];
    const int played = level.played;
    const auto o = static_cast<size_t> (channel);
    float* y = level.product[o].data();
    float* z = level.carry[o].data();
    const int p = size (sizeClass);
    const float* h = kernel.spectra (sizeClass, kernelChannel);
    // Spectra are interleaved by tile: the same tile of all partitions lies together, and the next
    // tile follows `capacity` tiles later.
    const int xStride = state.capacity * spectrum::tileFloats;
    if (level.finishing)
    {
        // The carry already holds this period's products with the older spectra, so the newest
        // spectrum is the one still to be added.
        math->finishPair (y, y + p, z, z + p, h, kernel.tileStride (sizeClass),
                          ring.spectra.data() + ring.position * spectrum::tileFloats, xStride, step.first, step.last);
        return;
    }
    // After a start or reset the ring may hold fewer spectra than the kernel has partitions, and
    // only those are used.
    const int count = std::min (played, ring.valid);
    // The carry for the next period leaves out one partition, whose input has not arrived yet. A
    // full ring and 6 partitions thus give 6 + 5 products now and 1 in the next period, instead of
    // 6 in both.
    math->multiplyPair (y, y + p, z, z + p, h, kernel.tileStride (sizeClass), ring.spectra.data(), xStride,
                        ring.position, state.capacity, count, std::min (count, played - 1), step.first, step.last);
}

void PartitionedConvolver::inverseLeaf (int sizeClass, ConvolutionVoice& voice, int leaf) noexcept
{
    auto& state = classes[static_cast<size_t> (sizeClass)];
    const bool paired = voice.outputs == 2;
    const auto shape = shapeOf (sizeClass, paired);
    const int p = size (sizeClass);
    const float* source = passBuffer (state, shape.passes);
    const int offset = leaf * shape.leafSize;
    const auto& fft = *ffts[static_cast<size_t> (log2Of (shape.leafSize))];
    auto& level = voice.levels[static_cast<size_t> (sizeClass)];
    // Class 0 is heard in the tick that computes it. Larger classes write to the buffer that
    // beginPeriod swaps in, since `present` is being played meanwhile.
    auto& target = sizeClass == 0 ? level.present : level.upcoming;
    if (paired && shape.leaves == 1)
    {
        // Straight into the output: only the second half of the circular
        // result is the linear one (overlap-save), and it is read from there.
        fft.inverse (source + offset, source + imOffset (sizeClass) + offset, target[0].data(), target[1].data());
        return;
    }
    float* re = state.leaf.data();
    float* im = re + largestStepTransform;
    fft.inverse (source + offset, source + imOffset (sizeClass) + offset, re, im);
    // Only the second half of the circular result is the linear one (overlap-save).
    const int placed = outputOffset (sizeClass) - p;
    if (paired)
    {
        float* left = target[0].data();
        float* right = target[1].data();
        for (int j = shape.leafSize / 2; j < shape.leafSize; ++j)
        {
            // Starting at half the leaf puts the index at p or above: with 4 leaves of 1024
            // points, p is 2048 and j = 512 gives 2048 + leaf, which lands at outputOffset + leaf.
            const int at = leaf + shape.leaves * j + placed;
            left[at] = re[j];
            right[at] = im[j];
        }
    }
    else if (shape.leaves == 1)
    {
        const int half = shape.leafSize / 2;
        // Here the leaf has p complex points, or 2p samples, so the wanted half begins leafSize
        // samples in, which is exactly outputOffset.
        float* __restrict y = target[0].data() + placed + shape.leafSize;
        for (int j = 0; j < half; ++j)
        {
            y[2 * j] = re[half + j];
            y[2 * j + 1] = im[half + j];
        }
    }
    else
    {
        float* y = target[0].data();
        for (int j = shape.leafSize / 2; j < shape.leafSize; ++j)
        {
            const int at = 2 * (leaf + shape.leaves * j) + placed;
            y[at] = re[j];
            y[at + 1] = im[j];
        }
    }
}

void PartitionedConvolver::runStep (int sizeClass, const Step& step) noexcept
{
    auto& state = classes[static_cast<size_t> (sizeClass)];
    const int p = size (sizeClass);
    const int im = imOffset (sizeClass);
    auto* voice = step.voice;
    // Forward steps carry no voice, as they serve all of them. A voice's own steps stay in the
    // list until the next plan, so the voice object must outlive it.
    if (voice != nullptr && (!voice->running() || !voice->levels[static_cast<size_t> (sizeClass)].live))
        return; // stopped or restarted since the period began
    const auto shape = [&]
    { return shapeOf (sizeClass, voice == nullptr ? state.numInputs == 2 : voice->outputs == 2); };
    switch (step.kind)
    {
        case Kind::forwardLeaf:
            forwardLeaf (sizeClass, step.first);
            break;
        case Kind::forwardJoin:
        case Kind::inverseSplit:
        {
            // Pass 1 reads what the leaves or inverseStart left behind, and later passes read the
            // output of the one before.
            const float* source = passBuffer (state, step.pass - 1);
            float* destination = passBuffer (state, step.pass);
            const bool join = step.kind == Kind::forwardJoin;
            const auto passShape = shape();
            // `count` is the number of transforms coming in. With 4 leaves of 1024 points, joining
            // goes from 4 of 1024 to 2 of 2048, while splitting starts with 1 of 4096 and then has
            // 2 of 2048; `half` is 1024 then 2048 for joins, and 2048 then 1024 for splits.
            const int count = join ? passShape.leaves >> (step.pass - 1) : 1 << (step.pass - 1);
            const int half = join ? passShape.leafSize << (step.pass - 1) : passShape.points >> step.pass;
            const auto& w = twiddles[static_cast<size_t> (log2Of (2 * half))];
            (join ? math->joinPass : math->splitPass) (source, source + im, destination, destination + im, count, half,
                                                       w.re.data(), w.im.data(), step.first, step.last);
            break;
        }
        case Kind::forwardFinish:
        {
            const float* source = passBuffer (state, shape().passes);
            const auto newest = [&] (size_t i)
            {
                auto& ring = state.rings[i];
                // beginPeriod has already moved `position` on, so this fills the slot that the
                // products of the same period read.
                return ring.spectra.data() + ring.position * spectrum::tileFloats;
            };
            const int stride = state.capacity * spectrum::tileFloats;
            if (state.numInputs == 2)
                math->separatePair (source, source + im, p, newest (0), newest (1), stride, step.first, step.last);
            else
                math->unpackSingle (source, source + im, p, state.cosines.data(), state.sines.data(), newest (0),
                                    stride, step.first, step.last);
            break;
        }
        case Kind::product:
            product (sizeClass, *voice, step);
            break;
        case Kind::inverseStart:
        {
            auto& level = voice->levels[static_cast<size_t> (sizeClass)];
            float* destination = state.workA.data();
            if (voice->outputs == 2)
                math->combinePair (level.product[0].data(), level.product[1].data(), p, destination, destination + im,
                                   step.first, step.last);
            else
                math->packSingle (level.product[0].data(), p, state.cosines.data(), state.sines.data(), destination,
                                  destination + im, step.first, step.last);
            break;
        }
        case Kind::inverseLeaf:
            inverseLeaf (sizeClass, *voice, step.first);
            break;
    }
}

// Called when samplesIn is a multiple of 64 and before the new tick's input is stored, so a period
// starting here transforms samples that are already complete.
void PartitionedConvolver::runTick (int numInputs, ConvolutionVoice* const* voices, int numVoices) noexcept
{
    const int64_t tickIndex = samplesIn / tick;
    for (int c = 0; c < numClasses; ++c)
    {
        auto& state = classes[static_cast<size_t> (c)];
        if (state.capacity == 0)
            continue;
        const int period = ticksPerPeriod (c);
        // Periods are powers of two, so the mask gives the tick's place in its period: a class of
        // size 256 has 4 ticks and begins at ticks 0, 4, 8 and so on.
        const auto phase = static_cast<int> (tickIndex & (period - 1));
        if (phase == 0)
            beginPeriod (c, numInputs, voices, numVoices);
        if (!state.active)
            continue;
        if (period == 1)
        {
            // The smallest class does its whole period now: nothing to spread.
            for (const auto& step : state.steps)
                runStep (c, step);
            continue;
        }
        // This tick's share of the period's work; the last tick finishes it.
        const bool last = phase == period - 1;
        const float target = state.total * static_cast<float> (phase + 1) / static_cast<float> (period);
        while (state.next < state.steps.size())
        {
            const auto& step = state.steps[state.next];
            // A step runs if at least half of it fits the share. With a total of 100 over 4 ticks
            // the first share is 25: after 20 are done, a step of 12 waits, because 20 + 6 is
            // above 25. The last tick ignores the share, so rounding in the sums cannot leave
            // steps undone before the buffers are swapped.
            if (!last && state.done + 0.5f * step.cost > target)
                break;
            runStep (c, step);
            state.done += step.cost;
            ++state.next;
        }
    }
}

// Adds the output of the live classes to that of the direct filter. The chunk stays within one
// tick, so it is contiguous both in the ring and in each class's period.
void PartitionedConvolver::writeChunk (ConvolutionVoice& voice, int numInputs, int offset, int length) noexcept
{
    const auto& kernel = *voice.current;
    const auto at = static_cast<int> (samplesIn & (historySize - 1));
    for (int channel = 0; channel < voice.outputs; ++channel)
    {
        const auto o = static_cast<size_t> (channel);
        float* y = voice.out[o].data() + offset;
        math->headFilter (y, kernel.head (kernel.numChannels() == 2 ? channel : 0),
                          ring (numInputs == 1 ? 0 : channel) + at, length);
        for (int c = 0; c < numClasses; ++c)
        {
            const auto& level = voice.levels[static_cast<size_t> (c)];
            if (!level.live)
                continue;
            // The place within the class's current period: for size 128 at samplesIn 704 it is 704
            // - 640 = 64.
            const auto phase = static_cast<int> (samplesIn & (size (c) - 1));
            addInto (y, level.present[o].data() + outputOffset (c) + phase, length);
        }
    }
}

// Each voice's result is left in its `out` buffers, so n must not exceed the maximumBlock given to
// ConvolutionVoice::prepare. Blocks may have other lengths than a tick, because stepPosition
// carries over between calls.
void PartitionedConvolver::process (const float* const* input, int numInputs, int n, ConvolutionVoice* const* voices,
                                    int numVoices) noexcept
{
    numInputs = numInputs >= 2 ? 2 : 1;
    // With a mono input and a mono kernel both outputs would be equal, so just the first is
    // computed and out[1] is not written.
    for (int v = 0; v < numVoices; ++v)
        if (voices[v]->running())
            voices[v]->outputs = (numInputs == 1 && voices[v]->current->numChannels() == 1) ? 1 : 2;

    int done = 0;
    while (done < n)
    {
        if (stepPosition == 0)
            runTick (numInputs, voices, numVoices);

        // Stops at the tick boundary: with stepPosition 40, a block of 100 is cut into 24, 64 and
        // 12 samples.
        const int length = std::min (n - done, tick - stepPosition);
        const auto at = static_cast<int> (samplesIn & (historySize - 1));
        const auto bytes = static_cast<size_t> (length) * sizeof (float);
        for (int i = 0; i < numInputs; ++i)
        {
            // A tick never straddles the end of the ring: both are multiples
            // of 64. The last tick of the ring is also kept before its start,
            // so that the head reads its inputs in one piece.
            const float* source = input[i] + done;
            std::memcpy (ring (i) + at, source, bytes);
            if (at >= historySize - tick)
                std::memcpy (ring (i) + at - historySize, source, bytes);
        }
        // Comes after the copy, because the direct filter needs the samples of this very chunk,
        // and before samplesIn moves on, because writeChunk derives its positions from it.
        for (int v = 0; v < numVoices; ++v)
            if (voices[v]->running())
                writeChunk (*voices[v], numInputs, done, length);

        done += length;
        samplesIn += length;
        stepPosition += length;
        if (stepPosition == tick)
            stepPosition = 0;
    }
}
} // namespace cindral::dsp
