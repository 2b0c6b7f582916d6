/*
 * Turns an impulse response into the read-only data a partitioned convolver works from. build
 * takes over the samples and settles the layout first, because the partition counts and array
 * sizes follow from it. It then copies each channel's leading taps for direct convolution and
 * transforms the response class by class into tiled spectra. Callers get a pointer to const, so
 * nothing is written once build returns.
 */
#include "dsp/ConvolutionKernel.h"

#include <algorithm>

namespace cindral::dsp
{
std::shared_ptr<const ConvolutionKernel> ConvolutionKernel::build (juce::AudioBuffer<float> original, double sampleRate)
{
    // std::make_shared can't reach the private constructor. The pointer stays non-const until the
    // return converts it.
    std::shared_ptr<ConvolutionKernel> kernel (new ConvolutionKernel());
    kernel->samples = std::move (original);
    // Reads go through the kernel's own buffer, since original has been moved from.
    const auto& response = kernel->samples;
    kernel->channels = std::clamp (response.getNumChannels(), 1, 2);
    kernel->taps = response.getNumSamples();
    kernel->rate = sampleRate;
    kernel->cut = partitions::layoutFor (kernel->taps);

    const int channels = kernel->channels;
    const int taps = kernel->taps;
    kernel->heads = AlignedFloats (static_cast<size_t> (channels * partitions::headTaps));
    for (int c = 0; c < channels; ++c)
    {
        float* head = kernel->heads.data() + c * partitions::headTaps;
        const int copied = std::min (taps, partitions::headTaps);
        std::copy_n (response.getReadPointer (c), copied, head);
        std::fill (head + copied, head + partitions::headTaps, 0.0f);
    }

    for (int sizeClass = 0; sizeClass < partitions::numClasses; ++sizeClass)
    {
        const int count = kernel->partitionCount (sizeClass);
        if (count == 0)
            continue;

        const int size = partitions::size (sizeClass);
        auto& spectra = kernel->spectraOf[static_cast<size_t> (sizeClass)];
        spectra = AlignedFloats (static_cast<size_t> (channels) * setFloats (sizeClass, count));

        RealFft fft (2 * size, RealFft::Planning::quick);
        AlignedFloats time (static_cast<size_t> (2 * size)), spectrum (static_cast<size_t> (2 * size + 2));
        const float scale = 1.0f / static_cast<float> (2 * size);
        const int stride = kernel->tileStride (sizeClass);
        for (int c = 0; c < channels; ++c)
        {
            const float* source = response.getReadPointer (c);
            for (int k = 0; k < count; ++k)
            {
                const int first = partitions::start (sizeClass) + k * size;
                // A partition that runs past the end of the response is filled only in part: 1000
                // taps, first 960 and size 64 give 40 copied taps, and the zeros written below
                // stand for the rest.
                const int used = std::clamp (taps - first, 0, size);
                std::fill_n (time.data(), 2 * size, 0.0f);
                std::copy_n (source + first, used, time.data());
                fft.forward (time.data(), spectrum.data());

                float* re = spectra.data() + static_cast<size_t> (c) * setFloats (sizeClass, count) +
                            static_cast<size_t> (k * spectrum::tileFloats);
                const float* bins = spectrum.data();
                for (int bin = 0; bin < size; ++bin)
                {
                    const int at = spectrum::tiledIndex (bin, stride);
                    re[at] = bins[2 * bin] * scale;
                    re[at + spectrum::tileBins] = bins[2 * bin + 1] * scale;
                }
                // Has to follow the loop, which leaves the imaginary part of bin 0 in this place.
                // That part is zero for real input, so nothing is lost.
                re[spectrum::tileBins] = bins[2 * size] * scale; // the Nyquist bin, real
            }
        }
    }
    return kernel;
}

size_t ConvolutionKernel::memoryBytes() const noexcept
{
    size_t bytes = sizeof (*this) + heads.size() * sizeof (float) +
                   static_cast<size_t> (samples.getNumChannels() * samples.getNumSamples()) * sizeof (float);
    for (const auto& s : spectraOf)
        bytes += s.size() * sizeof (float);
    return bytes;
}
} // namespace cindral::dsp
