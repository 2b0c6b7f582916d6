/*
 * Feeds the blocks passing through to libebur128 and turns its figures into a result and a line of
 * text. Writing interleaves each block for the library, then hands the original block to the next
 * sink; the result covers what was written up to the moment it is asked for. Without a library
 * handle every write is refused and the result reads as silence.
 */
#include "tools/render/LoudnessMeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace cindral::render
{
namespace
{
    juce::String figure (double value)
    {
        return std::isfinite (value) ? juce::String (value, 1) : juce::String (value > 0.0 ? "+inf" : "-inf");
    }
} // namespace

struct LoudnessMeter::State
{
    explicit State (ebur128_state* meter) noexcept
        : handle (meter)
    {
    }
    // The library takes the address of the handle because it also sets it to null.
    ~State() { ebur128_destroy (&handle); }

    // A copy would destroy the same handle a second time.
    State (const State&) = delete;
    State& operator= (const State&) = delete;

    ebur128_state* handle;
};

juce::String loudnessText (const Loudness& loudness)
{
    return figure (loudness.integratedLufs) + " LUFS integrated, " + figure (loudness.rangeLu) + " LU range, " +
           figure (loudness.truePeakDbtp) + " dBTP true peak";
}

LoudnessMeter::LoudnessMeter (double sampleRate, int numChannels, SampleSink* nextSink)
    : channels (numChannels)
    , next (nextSink)
{
    // The histogram keeps the memory constant however long the render is.
    const int mode = EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM;
    if (auto* meter = ebur128_init (static_cast<unsigned int> (numChannels),
                                    static_cast<unsigned long> (std::lround (sampleRate)), mode))
        state = std::make_unique<State> (meter);
}

LoudnessMeter::~LoudnessMeter() = default;

bool LoudnessMeter::write (const juce::AudioBuffer<float>& block, int start, int n)
{
    // A block may have more channels than the meter: only the first ones are measured, but the
    // next sink gets the whole block.
    if (state == nullptr || block.getNumChannels() < channels)
        return false;
    if (n > 0)
    {
        interleaved.resize (static_cast<size_t> (n * channels));
        for (int c = 0; c < channels; ++c)
        {
            const float* from = block.getReadPointer (c, start);
            // With two channels, sample 3 of channel 1 lands at 3 * 2 + 1 = 7.
            for (int i = 0; i < n; ++i)
                interleaved[static_cast<size_t> (i * channels + c)] = from[i];
        }
        if (ebur128_add_frames_float (state->handle, interleaved.data(), static_cast<size_t> (n)) != EBUR128_SUCCESS)
            return false;
    }
    // An empty block reaches the next sink too; a block that could not be measured does not get
    // this far.
    return next == nullptr || next->write (block, start, n);
}

Loudness LoudnessMeter::result() const
{
    constexpr double silence = -std::numeric_limits<double>::infinity();
    Loudness loudness{ silence, 0.0, silence };
    if (state == nullptr)
        return loudness;

    double value = 0.0;
    // A figure that fails or is not finite leaves the starting value in place, here minus
    // infinity.
    if (ebur128_loudness_global (state->handle, &value) == EBUR128_SUCCESS && std::isfinite (value))
        loudness.integratedLufs = value;
    if (ebur128_loudness_range (state->handle, &value) == EBUR128_SUCCESS && std::isfinite (value))
        loudness.rangeLu = value;

    double peak = 0.0;
    for (unsigned int c = 0; c < static_cast<unsigned int> (channels); ++c)
        if (ebur128_true_peak (state->handle, c, &value) == EBUR128_SUCCESS)
            peak = std::max (peak, value);
    // The library gives the peak as a linear amplitude: 0.5 becomes about -6.0 dBTP. Zero has no
    // logarithm, so minus infinity stays.
    if (peak > 0.0)
        loudness.truePeakDbtp = 20.0 * std::log10 (peak);
    return loudness;
}
} // namespace cindral::render
