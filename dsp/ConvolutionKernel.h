#pragma once

#include "dsp/FftSetup.h"
#include "dsp/PartitionLayout.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

namespace cindral::dsp
{
// An impulse response prepared for the partitioned convolver: the direct head
// taps and the spectrum of every partition of every channel (PartitionLayout).
// Built on the builder thread and never changed afterwards, so any number of
// convolvers on any threads may read one kernel at the same time.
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

    int partitionCount (int level) const noexcept { return counts[static_cast<size_t> (level)]; }

    // Partition k of a level: real parts at [0, stride), imaginary parts at
    // [stride, 2 * stride), scaled for the unscaled inverse transform.
    const float* spectrum (int level, int channel, int k) const noexcept
    {
        const auto lvl = static_cast<size_t> (level);
        const size_t entry = 2u * static_cast<size_t> (partitions::spectrumStride (level));
        return spectra[lvl].data() + (static_cast<size_t> (channel * counts[lvl] + k)) * entry;
    }

    // Bytes held by the kernel.
    size_t memoryBytes() const noexcept;

private:
    ConvolutionKernel() = default;

    int channels = 0, taps = 0;
    double rate = 0.0;
    juce::AudioBuffer<float> samples;
    AlignedFloats heads;
    std::array<int, partitions::numLevels> counts{};
    std::array<AlignedFloats, partitions::numLevels> spectra;
};
} // namespace cindral::dsp
