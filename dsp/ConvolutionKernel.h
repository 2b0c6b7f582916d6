#pragma once

#include "dsp/FftSetup.h"
#include "dsp/PartitionLayout.h"
#include "dsp/SpectrumMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

namespace cindral::dsp
{
// An impulse response prepared for the partitioned convolver: the direct head
// taps, the layout chosen for its length (PartitionLayout) and the spectrum of
// every partition of every channel. Built on the builder thread and never
// changed afterwards, so any number of convolvers on any threads may read one
// kernel at the same time.
class ConvolutionKernel
{
public:
    // Builder thread: 1 or 2 channels, at least one sample. The kernel keeps
    // the response it was built from.
    static std::shared_ptr<const ConvolutionKernel> build (juce::AudioBuffer<float> response, double sampleRate);

    const juce::AudioBuffer<float>& response() const noexcept { return samples; }

    int numChannels() const noexcept { return channels; }
    int length() const noexcept { return taps; }
    double sampleRate() const noexcept { return rate; }

    // The first partitions::headTaps taps of a channel (zero beyond the length).
    const float* head (int channel) const noexcept { return heads.data() + channel * partitions::headTaps; }

    const partitions::Layout& layout() const noexcept { return cut; }
    int partitionCount (int sizeClass) const noexcept { return cut.counts[static_cast<size_t> (sizeClass)]; }

    // The partitions of one channel in a class of size P, as one tiled set
    // (spectrum::tileBins): P bins each, the real Nyquist bin in the
    // imaginary place of bin 0. Scaled for the unscaled inverse transform.
    const float* spectra (int sizeClass, int channel) const noexcept
    {
        return spectraOf[static_cast<size_t> (sizeClass)].data() +
               static_cast<size_t> (channel) * setFloats (sizeClass, partitionCount (sizeClass));
    }
    // Floats from one tile of a channel's set to the next.
    int tileStride (int sizeClass) const noexcept { return partitionCount (sizeClass) * spectrum::tileFloats; }

    // Floats of a tiled set of `count` spectra of a class.
    static size_t setFloats (int sizeClass, int count) noexcept
    {
        return 2u * static_cast<size_t> (partitions::size (sizeClass)) * static_cast<size_t> (count);
    }

    // Bytes held by the kernel.
    size_t memoryBytes() const noexcept;

private:
    ConvolutionKernel() = default;

    int channels = 0, taps = 0;
    double rate = 0.0;
    juce::AudioBuffer<float> samples;
    AlignedFloats heads;
    partitions::Layout cut;
    std::array<AlignedFloats, partitions::numClasses> spectraOf;
};
} // namespace cindral::dsp
