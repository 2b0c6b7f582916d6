#pragma once

#include <cmath>

// Constants and small conversions shared by the DSP stages and the IR synthesis.
namespace cindral::dsp
{
inline constexpr double pi = 3.14159265358979323846;
inline constexpr double twoPi = 2.0 * pi;

// A level in dB as a linear gain, with no floor: the stages' own calibration
// and voicing figures, never a parameter value (those go through
// convert::decibelsToGain, where -100 dB and below is silence).
inline float decibelsToGain (float db) noexcept { return std::pow (10.0f, db / 20.0f); }
} // namespace cindral::dsp
