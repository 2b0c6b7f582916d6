/*
 * Implements the sound sources that the space recipes mix into one stereo buffer, the decay and
 * voicing curves they use, and the final filtering. Each source adds to what is already there, and
 * the noisy or random-phase ones advance the shared generator. finish comes last: it reads the raw
 * buffer without changing it and returns a voiced, faded copy.
 */
#include "ir/SpaceBuilder.h"

#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace cindral::ir
{
namespace
{
    using dsp::pi;

    // Second-order high-pass magnitude: 0.8 at the corner, falling with the square of frequency
    // below it and tending to 1 above.
    double speakerResonance (double f, double cornerHz)
    {
        const double b = f / cornerHz;
        return b * b / std::sqrt ((1.0 - b * b) * (1.0 - b * b) + (b / 0.8) * (b / 0.8));
    }
} // namespace

// right takes its size from left, which works because left is declared first in the struct.
SpaceBuilder::SpaceBuilder (double rate, double seconds, int id)
    : sampleRate (rate)
    , left (static_cast<size_t> (rate * seconds), 0.0f)
    , right (left.size(), 0.0f)
    , rng (id)
{
}

void SpaceBuilder::addDirect (double gain)
{
    if (left.empty())
        return;
    left[0] += static_cast<float> (gain);
    right[0] += static_cast<float> (gain);
}

void SpaceBuilder::addReflection (double t, double gain, double widthMs, double lowPassHz, double highPassHz,
                                  double pan)
{
    const auto start = static_cast<size_t> (sampleRate * t);
    // A reflection past the end uses no draws, so dropping one shifts the sequence for later
    // calls.
    if (start >= length())
        return;

    auto n = static_cast<int> (widthMs * 0.001 * sampleRate);
    if (n < 5)
        n = 4;

    dsp::Biquad lowPass, highPass;
    // The clamps keep the cutoff below half the sample rate and the high-pass at 20 Hz or more,
    // whatever a recipe asks for.
    lowPass.c = dsp::design::lowPass (sampleRate, std::min (lowPassHz, 0.45 * sampleRate), 0.7);
    highPass.c = dsp::design::highPass (sampleRate, std::max (highPassHz, 20.0), 0.7);

    // Dividing by the square root of n keeps the energy of a burst roughly independent of its
    // width. The pan gains are equal-power, 0.707 each at centre; a pan outside -1 to +1 would
    // take the root of a negative number.
    const double k = 3.0 * std::sqrt (2.0 / n);
    const auto gainLeft = static_cast<float> (k * gain * std::sqrt ((1.0 - pan) / 2.0));
    const auto gainRight = static_cast<float> (k * gain * std::sqrt ((1.0 + pan) / 2.0));

    // The window lasts n samples; the filters ring out for another n / 2.
    const int total = n + n / 2;
    for (int i = 0; i < total && start + static_cast<size_t> (i) < length(); ++i)
    {
        const double window = i < n ? 0.5 - 0.5 * std::cos (2.0 * pi * i / n) : 0.0;
        // The draw happens even where the window is zero, so the tail uses up draws too.
        const auto x = static_cast<float> ((2.0 * draw() - 1.0) * window);
        const float y = highPass.process (lowPass.process (x));
        left[start + static_cast<size_t> (i)] += y * gainLeft;
        right[start + static_cast<size_t> (i)] += y * gainRight;
    }
}

void SpaceBuilder::addMode (double frequency, double decaySeconds, double amplitude, double startSeconds, double detune)
{
    if (frequency >= 0.45 * sampleRate)
        return;

    const auto start = static_cast<size_t> (sampleRate * startSeconds);
    // exp (-6.9078) is about 0.001, so the magnitude is down to a thousandth after decaySeconds.
    const double rho = std::exp (-6.9078 / (sampleRate * decaySeconds));
    const double floorSquared = (amplitude * 1.0e-5) * (amplitude * 1.0e-5);

    for (const double direction : { -1.0, 1.0 })
    {
        auto& channel = direction < 0.0 ? left : right;
        const double phase = 2.0 * pi * draw();
        const double step = 2.0 * pi * frequency * (1.0 + direction * detune) / sampleRate;
        // One complex multiplication per sample both turns and shrinks z, which replaces a sine
        // and an exponential per sample.
        const auto rotation = std::polar (rho, step);
        auto z = std::polar (amplitude, phase);
        for (size_t j = start; j < channel.size(); ++j)
        {
            channel[j] += static_cast<float> (z.imag());
            z *= rotation;
            // std::norm is the squared magnitude, hence the squared floor. It stops at 1e-5 of the
            // start, 5/3 of the decay time: a 0.08 s mode runs about 0.13 s.
            if (std::norm (z) < floorSquared)
                break;
        }
    }
}

void SpaceBuilder::addChirp (double seconds, double startHz, double endHz, double amplitude, double rightGain)
{
    const auto chirpLength = std::min (static_cast<size_t> (seconds * sampleRate), length());
    double phase = 0.0;
    for (size_t i = 0; i < chirpLength; ++i)
    {
        const double x = static_cast<double> (i) / static_cast<double> (chirpLength);
        // Summing the phase keeps the sine continuous while the pitch glides; from 1500 to 100 Hz
        // the midpoint is about 387 Hz.
        phase += startHz * std::pow (endHz / startHz, x) * 2.0 * pi / sampleRate;
        const double v = amplitude * std::sin (pi * x) * std::sin (phase);
        left[i] += static_cast<float> (v);
        right[i] += static_cast<float> (rightGain * v);
    }
}

juce::AudioBuffer<float> SpaceBuilder::finish (const MagnitudeFunction& voicing, double fadeFraction) const
{
    // minimumPhaseFir needs a power of two: 20 ms at 48 kHz is 960 samples, which becomes 1024.
    const int firLength = nextPowerOfTwo (static_cast<int> (0.02 * sampleRate));
    const auto fir = minimumPhaseFir (voicing, sampleRate, firLength);
    const int numSamples = static_cast<int> (length());

    juce::AudioBuffer<float> out (2, numSamples);
    const auto fade = static_cast<int> (numSamples * fadeFraction);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto voiced = convolve (fir, ch == 0 ? left : right);
        auto* dest = out.getWritePointer (ch);
        // The convolution is longer than the buffer by the filter length minus one; that tail is
        // dropped.
        for (int i = 0; i < numSamples; ++i)
            dest[i] = voiced[static_cast<size_t> (i)];
        // The last factor is exactly 0. With fade = 4 the factors are 0.854, 0.5, 0.146 and 0.
        for (int k = 1; k <= fade; ++k)
            dest[numSamples - fade + k - 1] *= static_cast<float> ((std::cos (k * pi / fade) + 1.0) / 2.0);
    }
    return out;
}

double decay (double t, double decaySeconds, double attackSeconds)
{
    const double attack = attackSeconds > 0.0 ? 1.0 - std::exp (-t / attackSeconds) : 1.0;
    return std::exp (-6.9078 * t / decaySeconds) * attack;
}

double logInterp (double f, double f0, double v0, double f1, double v1)
{
    // Needs f above 0. With 2.0 at 125 Hz and 0.8 at 8000 Hz, 1000 Hz is three of six octaves
    // along and gives 1.4.
    return v0 + (v1 - v0) * std::clamp (std::log (f / f0) / std::log (f1 / f0), 0.0, 1.0);
}

double roomVoicing (double f)
{
    // A small positive value instead of zero, because the cepstral design takes the logarithm of
    // the magnitude.
    if (f <= 0.0)
        return 1.0e-6;
    const double o = std::log2 (std::max (f, 1.0) / 2500.0);
    // The bell peaks at a factor of 1.26 (2 dB) at 2500 Hz; the divisor rolls off the top, to
    // 0.707 at 6500 Hz.
    return speakerResonance (f, 70.0) * std::pow (10.0, 0.1 * std::exp (-2.0 * o * o)) /
           std::sqrt (1.0 + std::pow (f / 6500.0, 4.0));
}

double darkRoomVoicing (double f) { return roomVoicing (f) / std::sqrt (1.0 + std::pow (f / 3500.0, 4.0)); }

double distantVoicing (double f)
{
    if (f <= 0.0)
        return 1.0e-6;
    // A steep roll-off: 0.707 at 1500 Hz and about 0.06 an octave higher.
    return speakerResonance (f, 60.0) / std::sqrt (1.0 + std::pow (f / 1500.0, 8.0));
}
} // namespace cindral::ir
