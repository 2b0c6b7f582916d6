#pragma once

#include "dsp/FftSetup.h"
#include "dsp/PartitionLayout.h"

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

    // Partition k of a class of size P, packed: real parts of bins 0 .. P-1 at
    // [0, P), then the imaginary parts of bins 1 .. P-1 at [P + 1, 2P) with
    // the real Nyquist bin at P. Scaled for the unscaled inverse transform.
    const float* spectrum (int sizeClass, int channel, int k) const noexcept
    {
        const auto c = static_cast<size_t> (sizeClass);
        const size_t entry = 2u * static_cast<size_t> (partitions::size (sizeClass));
        return spectra[c].data() + static_cast<size_t> (channel * cut.counts[c] + k) * entry;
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
    std::array<AlignedFloats, partitions::numClasses> spectra;
};
} // namespace cindral::dsp
