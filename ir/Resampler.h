#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace cindral::ir
{
// Kaiser-windowed sinc interpolation from one rate to another: ceil(N * to / from)
// samples, same channels. Downsampling band-limits to 95 % of the new Nyquist.
// Equal rates (within 1e-6 Hz) return a copy.
juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& input, double fromRate, double toRate);
} // namespace cindral::ir
