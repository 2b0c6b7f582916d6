#include "dsp/PartitionedConvolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cindral::dsp
{
namespace
{
    using namespace partitions;

    // The inner loop of the whole convolver: acc += h * x over split complex
    // arrays. Compiled twice; the loader picks the AVX2 copy where the
    // processor has it.
    __attribute__ ((target_clones ("avx2", "default"))) void
    multiplyAdd (float* __restrict accRe, float* __restrict accIm, const float* __restrict hRe,
                 const float* __restrict hIm, const float* __restrict xRe, const float* __restrict xIm, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            accRe[i] += hRe[i] * xRe[i] - hIm[i] * xIm[i];
            accIm[i] += hRe[i] * xIm[i] + hIm[i] * xRe[i];
        }
    }

    // Output samples [0, width) of y[t] = sum over i of h[i] * x[t - i]; the
    // accumulators stay in registers for the whole tap loop.
    template <size_t width>
    inline void headFilterBlock (float* __restrict y, const float* __restrict h, const float* __restrict x) noexcept
    {
        float acc[width] = {};
        for (int i = 0; i < headTaps; ++i)
        {
            const float tap = h[i];
            const float* source = x - i;
            for (size_t k = 0; k < width; ++k)
                acc[k] += tap * source[k];
        }
        for (size_t k = 0; k < width; ++k)
            y[k] = acc[k];
    }

    __attribute__ ((target_clones ("avx2", "default"))) void headFilter (float* __restrict y, const float* __restrict h,
                                                                         const float* __restrict x, int n) noexcept
    {
        // x[-63 .. n-1] is readable.
        int t = 0;
        for (; t + 32 <= n; t += 32)
            headFilterBlock<32> (y + t, h, x + t);
        for (; t + 8 <= n; t += 8)
            headFilterBlock<8> (y + t, h, x + t);
        for (; t < n; ++t)
            headFilterBlock<1> (y + t, h, x + t);
    }

    void addInto (float* __restrict y, const float* __restrict x, int n) noexcept
    {
        for (int t = 0; t < n; ++t)
            y[t] += x[t];
    }

    size_t entryFloats (int level) noexcept { return 2u * static_cast<size_t> (spectrumStride (level)); }

    // One half spectrum of a split level (P/2 + 1 interleaved complex values),
    // padded so that the second half starts aligned as well: the transforms
    // are planned for aligned arrays.
    int halfStride (int level) noexcept { return (size (level) + 2 + 15) / 16 * 16; }
} // namespace

void ConvolutionVoice::prepare (int maximumBlock)
{
    for (int level = 0; level < numLevels; ++level)
    {
        auto& l = levels[static_cast<size_t> (level)];
        for (size_t c = 0; c < 2; ++c)
        {
            l.present[c] = AlignedFloats (static_cast<size_t> (size (level)));
            l.upcoming[c] = AlignedFloats (static_cast<size_t> (size (level)));
            l.accumulator[c] = AlignedFloats (entryFloats (level));
            if (isSplit (level))
                l.halves[c] = AlignedFloats (2u * static_cast<size_t> (halfStride (level)));
        }
    }
    for (auto& o : out)
        o = AlignedFloats (static_cast<size_t> (std::max (1, maximumBlock)));
    current = nullptr;
}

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
            floats += l.present[c].size() + l.upcoming[c].size() + l.accumulator[c].size() + l.halves[c].size();
    return sizeof (*this) + floats * sizeof (float);
}

PartitionedConvolver::PartitionedConvolver() = default;
PartitionedConvolver::~PartitionedConvolver() = default;

void PartitionedConvolver::prepare (int maximumLength)
{
    for (int level = 0; level < numLevels; ++level)
    {
        const auto l = static_cast<size_t> (level);
        const int n = size (level);
        if (isSplit (level) && halfFfts[l] == nullptr)
        {
            halfFfts[l] = std::make_unique<RealFft> (n, RealFft::Planning::measured);
            twiddles[l].re = AlignedFloats (static_cast<size_t> (n + 1));
            twiddles[l].im = AlignedFloats (static_cast<size_t> (n + 1));
            for (int k = 0; k <= n; ++k)
            {
                const double angle = juce::MathConstants<double>::pi * k / n;
                twiddles[l].re.data()[k] = static_cast<float> (std::cos (angle));
                twiddles[l].im.data()[k] = static_cast<float> (-std::sin (angle));
            }
        }
        if (!isSplit (level) && ffts[l] == nullptr)
            ffts[l] = std::make_unique<RealFft> (2 * n, RealFft::Planning::measured);
        capacity[l] = std::max (1, count (level, std::max (1, maximumLength)));
        for (auto& input : inputs)
        {
            input.levels[l].spectra = AlignedFloats (static_cast<size_t> (capacity[l]) * entryFloats (level));
            if (isSplit (level))
                input.halves[l] = AlignedFloats (2u * static_cast<size_t> (halfStride (level)));
        }
    }
    for (auto& input : inputs)
    {
        input.history = AlignedFloats (historySize);
        input.recent = AlignedFloats (2 * tick);
    }
    timeScratch = AlignedFloats (static_cast<size_t> (2 * largest));
    spectrumScratch = AlignedFloats (static_cast<size_t> (2 * largest + 2));
    reset();
}

void PartitionedConvolver::reset() noexcept
{
    for (auto& input : inputs)
    {
        std::fill_n (input.history.data(), input.history.size(), 0.0f);
        std::fill_n (input.recent.data(), input.recent.size(), 0.0f);
        for (auto& level : input.levels)
            level.position = level.valid = 0;
    }
    active.fill (false);
    samplesIn = 0;
    stepPosition = 0;
}

size_t PartitionedConvolver::memoryBytes() const noexcept
{
    size_t floats = timeScratch.size() + spectrumScratch.size();
    for (const auto& input : inputs)
    {
        floats += input.history.size() + input.recent.size();
        for (const auto& level : input.levels)
            floats += level.spectra.size();
    }
    return sizeof (*this) + floats * sizeof (float);
}

float* PartitionedConvolver::nextEntry (Input& input, int level) noexcept
{
    auto& ring = input.levels[static_cast<size_t> (level)];
    const int cap = capacity[static_cast<size_t> (level)];
    ring.position = ring.position + 1 == cap ? 0 : ring.position + 1;
    ring.valid = std::min (ring.valid + 1, cap);
    return ring.spectra.data() + static_cast<size_t> (ring.position) * entryFloats (level);
}

void PartitionedConvolver::transformInput (Input& input, int level, int64_t windowEnd) noexcept
{
    const int length = 2 * size (level);
    const auto first = static_cast<int> ((windowEnd - length) & (historySize - 1));
    const int beforeWrap = std::min (length, historySize - first);
    std::memcpy (timeScratch.data(), input.history.data() + first, static_cast<size_t> (beforeWrap) * sizeof (float));
    std::memcpy (timeScratch.data() + beforeWrap, input.history.data(),
                 static_cast<size_t> (length - beforeWrap) * sizeof (float));
    ffts[static_cast<size_t> (level)]->forward (timeScratch.data(), spectrumScratch.data());

    float* re = nextEntry (input, level);
    float* im = re + spectrumStride (level);
    const float* interleaved = spectrumScratch.data();
    for (int bin = 0; bin <= size (level); ++bin)
    {
        re[bin] = interleaved[2 * bin];
        im[bin] = interleaved[2 * bin + 1];
    }
}

void PartitionedConvolver::transformInputHalf (Input& input, int level, int64_t windowEnd, int odd) noexcept
{
    // The even (or odd) samples of the 2P window, transformed at size P.
    const int n = size (level);
    const auto first = (windowEnd - 2 * n + odd) & (historySize - 1);
    const float* history = input.history.data();
    float* samples = timeScratch.data();
    for (int m = 0; m < n; ++m)
        samples[m] = history[(first + 2 * m) & (historySize - 1)];
    halfFfts[static_cast<size_t> (level)]->forward (samples, input.halves[static_cast<size_t> (level)].data() +
                                                                 odd * halfStride (level));
}

void PartitionedConvolver::joinInputHalves (Input& input, int level) noexcept
{
    // X[k] = E[k] + W^k O[k], W = exp(-i pi / P), with the half spectra E and
    // O (size P, so bins above P/2 are the conjugates of P - k).
    const auto l = static_cast<size_t> (level);
    const int n = size (level);
    const float* even = input.halves[l].data();
    const float* odd = even + halfStride (level);
    const float* wr = twiddles[l].re.data();
    const float* wi = twiddles[l].im.data();
    float* re = nextEntry (input, level);
    float* im = re + spectrumStride (level);
    for (int k = 0; k <= n; ++k)
    {
        const bool mirrored = k > n / 2;
        const int at = mirrored ? n - k : k;
        const float sign = mirrored ? -1.0f : 1.0f;
        const float er = even[2 * at], ei = sign * even[2 * at + 1];
        const float orr = odd[2 * at], oi = sign * odd[2 * at + 1];
        re[k] = er + wr[k] * orr - wi[k] * oi;
        im[k] = ei + wr[k] * oi + wi[k] * orr;
    }
}

void PartitionedConvolver::splitOutput (ConvolutionVoice& voice, int level) noexcept
{
    // The inverse of the 2P spectrum Y split into the spectra of its even and
    // odd output samples: A[k] = Y[k] + Y[k + P], B[k] = (Y[k] - Y[k + P]) W^-k,
    // with Y[k + P] the conjugate of Y[P - k].
    const auto l = static_cast<size_t> (level);
    const int n = size (level);
    const int stride = spectrumStride (level);
    const float* wr = twiddles[l].re.data();
    const float* wi = twiddles[l].im.data();
    for (int c = 0; c < voice.outputs; ++c)
    {
        const float* re = voice.levels[l].accumulator[static_cast<size_t> (c)].data();
        const float* im = re + stride;
        float* a = voice.levels[l].halves[static_cast<size_t> (c)].data();
        float* b = a + halfStride (level);
        for (int k = 0; k <= n / 2; ++k)
        {
            const float yr = re[k], yi = im[k];
            const float zr = re[n - k], zi = -im[n - k];
            a[2 * k] = yr + zr;
            a[2 * k + 1] = yi + zi;
            const float dr = yr - zr, di = yi - zi;
            // W^-k = wr - i wi.
            b[2 * k] = dr * wr[k] + di * wi[k];
            b[2 * k + 1] = di * wr[k] - dr * wi[k];
        }
    }
}

void PartitionedConvolver::finishHalf (ConvolutionVoice& voice, int level, int odd) noexcept
{
    // Output samples P .. 2P - 1 of the circular result are the linear ones:
    // the even (odd) half's samples P/2 .. P - 1.
    const auto l = static_cast<size_t> (level);
    const int n = size (level);
    for (int c = 0; c < voice.outputs; ++c)
    {
        halfFfts[l]->inverse (voice.levels[l].halves[static_cast<size_t> (c)].data() + odd * halfStride (level),
                              timeScratch.data());
        float* out = voice.levels[l].upcoming[static_cast<size_t> (c)].data() + odd;
        const float* half = timeScratch.data() + n / 2;
        for (int j = 0; j < n / 2; ++j)
            out[2 * j] = half[j];
    }
}

void PartitionedConvolver::accumulate (ConvolutionVoice& voice, int level, int numInputs, int first, int last) noexcept
{
    const auto l = static_cast<size_t> (level);
    const auto& kernel = *voice.current;
    const int stride = spectrumStride (level);
    const int bins = size (level) + 1;
    const int cap = capacity[l];
    for (int c = 0; c < voice.outputs; ++c)
    {
        const auto& ring = inputs[numInputs == 1 ? 0u : static_cast<size_t> (c)].levels[l];
        const int kernelChannel = kernel.numChannels() == 2 ? c : 0;
        float* accRe = voice.levels[l].accumulator[static_cast<size_t> (c)].data();
        float* accIm = accRe + stride;
        const int end = std::min (last, ring.valid);
        for (int k = first; k < end; ++k)
        {
            int entry = ring.position - k;
            if (entry < 0)
                entry += cap;
            const float* xRe = ring.spectra.data() + static_cast<size_t> (entry) * entryFloats (level);
            const float* hRe = kernel.spectrum (level, kernelChannel, k);
            multiplyAdd (accRe, accIm, hRe, hRe + stride, xRe, xRe + stride, bins);
        }
    }
}

void PartitionedConvolver::finishPeriod (ConvolutionVoice& voice, int level, AlignedFloats* destination) noexcept
{
    const auto l = static_cast<size_t> (level);
    const int stride = spectrumStride (level);
    const int n = size (level);
    for (int c = 0; c < voice.outputs; ++c)
    {
        const float* re = voice.levels[l].accumulator[static_cast<size_t> (c)].data();
        const float* im = re + stride;
        float* interleaved = spectrumScratch.data();
        for (int bin = 0; bin <= n; ++bin)
        {
            interleaved[2 * bin] = re[bin];
            interleaved[2 * bin + 1] = im[bin];
        }
        ffts[l]->inverse (interleaved, timeScratch.data());
        // Overlap-save: the second half of the circular result is the linear one.
        std::memcpy (destination[c].data(), timeScratch.data() + n, static_cast<size_t> (n) * sizeof (float));
    }
}

void PartitionedConvolver::runTick (int numInputs, ConvolutionVoice* const* voices, int numVoices) noexcept
{
    const int64_t tickIndex = samplesIn / tick;
    for (int level = 0; level < numLevels; ++level)
    {
        const auto l = static_cast<size_t> (level);
        const int period = ticksPerPeriod (level);
        const auto phase = static_cast<int> (tickIndex & (period - 1));

        if (phase == 0)
        {
            bool needed = false;
            for (int v = 0; v < numVoices; ++v)
            {
                auto& voice = *voices[v];
                if (!voice.running() || voice.current->partitionCount (level) == 0)
                    continue;
                needed = true;
                auto& state = voice.levels[l];
                if (level > 0 && state.live)
                    std::swap (state.present, state.upcoming);
                else if (level > 0)
                    for (int c = 0; c < 2; ++c)
                        std::fill_n (state.present[static_cast<size_t> (c)].data(), size (level), 0.0f);
                state.live = true;
            }
            if (needed && !active[l])
                for (auto& input : inputs)
                    input.levels[l].position = input.levels[l].valid = 0;
            active[l] = needed;
        }
        if (!active[l])
            continue;

        const int forward = forwardTick (level), inverse = inverseTick (level);
        const int first = firstProductTick (level), last = lastProductTick (level);
        const int64_t periodStart = (tickIndex - phase) * tick;
        for (int i = 0; i < numInputs; ++i)
        {
            auto& input = inputs[static_cast<size_t> (i)];
            if (!isSplit (level) && phase == forward)
                transformInput (input, level, periodStart);
            else if (isSplit (level) && (phase == forward || phase == forward + 1))
                transformInputHalf (input, level, periodStart, phase - forward);
            else if (isSplit (level) && phase == forward + 2)
                joinInputHalves (input, level);
        }
        if (phase < first || phase > inverse)
            continue;

        const int steps = last - first + 1;
        for (int v = 0; v < numVoices; ++v)
        {
            auto& voice = *voices[v];
            if (!voice.running() || !voice.levels[l].live)
                continue;
            const int partitionsHere = std::min (voice.current->partitionCount (level), capacity[l]);
            if (partitionsHere == 0)
                continue;
            if (phase <= last)
            {
                if (phase == first)
                    for (int c = 0; c < voice.outputs; ++c)
                        std::fill_n (voice.levels[l].accumulator[static_cast<size_t> (c)].data(), entryFloats (level),
                                     0.0f);
                const int step = phase - first;
                accumulate (voice, level, numInputs, partitionsHere * step / steps,
                            partitionsHere * (step + 1) / steps);
            }
            if (!isSplit (level))
            {
                if (phase == inverse)
                    finishPeriod (voice, level,
                                  level == 0 ? voice.levels[l].present.data() : voice.levels[l].upcoming.data());
            }
            else if (phase == last)
                splitOutput (voice, level);
            else if (phase > last)
                finishHalf (voice, level, phase == inverse ? 1 : 0);
        }
    }
}

void PartitionedConvolver::writeChunk (ConvolutionVoice& voice, int numInputs, int offset, int length) noexcept
{
    const auto& kernel = *voice.current;
    const int64_t tickIndex = samplesIn / tick;
    for (int c = 0; c < voice.outputs; ++c)
    {
        const auto channel = static_cast<size_t> (c);
        float* y = voice.out[channel].data() + offset;
        const auto& input = inputs[numInputs == 1 ? 0u : channel];
        headFilter (y, kernel.head (kernel.numChannels() == 2 ? c : 0), input.recent.data() + tick + stepPosition,
                    length);
        for (int level = 0; level < numLevels; ++level)
        {
            const auto& state = voice.levels[static_cast<size_t> (level)];
            if (!state.live || kernel.partitionCount (level) == 0)
                continue;
            const auto phase = static_cast<int> (tickIndex & (ticksPerPeriod (level) - 1));
            addInto (y, state.present[channel].data() + phase * tick + stepPosition, length);
        }
    }
}

void PartitionedConvolver::process (const float* const* input, int numInputs, int n, ConvolutionVoice* const* voices,
                                    int numVoices) noexcept
{
    numInputs = numInputs >= 2 ? 2 : 1;
    for (int v = 0; v < numVoices; ++v)
        if (voices[v]->running())
            voices[v]->outputs = (numInputs == 1 && voices[v]->current->numChannels() == 1) ? 1 : 2;

    int done = 0;
    while (done < n)
    {
        if (stepPosition == 0)
            runTick (numInputs, voices, numVoices);

        const int length = std::min (n - done, tick - stepPosition);
        for (int i = 0; i < numInputs; ++i)
        {
            auto& in = inputs[static_cast<size_t> (i)];
            const float* source = input[i] + done;
            std::memcpy (in.recent.data() + tick + stepPosition, source, static_cast<size_t> (length) * sizeof (float));
            const auto at = static_cast<int> (samplesIn & (historySize - 1));
            // A step never straddles the end of the ring: both are multiples of 64.
            std::memcpy (in.history.data() + at, source, static_cast<size_t> (length) * sizeof (float));
        }
        for (int v = 0; v < numVoices; ++v)
            if (voices[v]->running())
                writeChunk (*voices[v], numInputs, done, length);

        done += length;
        samplesIn += length;
        stepPosition += length;
        if (stepPosition == tick)
        {
            stepPosition = 0;
            for (int i = 0; i < numInputs; ++i)
            {
                auto& in = inputs[static_cast<size_t> (i)];
                std::memcpy (in.recent.data(), in.recent.data() + tick, tick * sizeof (float));
            }
        }
    }
}
} // namespace cindral::dsp
