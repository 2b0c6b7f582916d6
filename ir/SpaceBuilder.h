#pragma once

#include "ir/SignalTools.h"
#include "ir/Xorshift64Star.h"

#include "dsp/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace cindral::ir
{
// Scratch of one space synthesis: a stereo buffer that reflections, modes and
// diffuse noise are added into, and the generator whose draws they share. The
// order of the calls fixes the sequence of draws.
struct SpaceBuilder
{
    SpaceBuilder (double rate, double seconds, int id);

    double draw() noexcept { return rng.next(); }
    size_t length() const noexcept { return left.size(); }

    void addDirect (double gain);

    // A windowed burst of band-limited noise at time t seconds, width in ms,
    // pan from -1 (left) to +1 (right).
    void addReflection (double t, double gain, double widthMs, double lowPassHz, double highPassHz, double pan);

    // A decaying sinusoid per channel, -60 dB after decaySeconds; the right
    // channel is tuned up and the left down by the detune fraction.
    void addMode (double frequency, double decaySeconds, double amplitude, double startSeconds, double detune);

    // A chirp over the first `seconds`, gliding exponentially from startHz to
    // endHz under a half-sine envelope; the right channel gets rightGain of it.
    void addChirp (double seconds, double startHz, double endHz, double amplitude, double rightGain);

    // Octave-band noise from startSeconds on, each band shaped by envelope(t, centreHz).
    template <typename Envelope>
    void addDiffuse (double level, Envelope&& envelope, double startSeconds, double lowestHz, double highestHz);

    // Voices both channels with a minimum-phase filter, fades out the last
    // fadeFraction of the buffer and returns it.
    juce::AudioBuffer<float> finish (const MagnitudeFunction& voicing, double fadeFraction) const;

    double sampleRate;
    std::vector<float> left, right;
    Xorshift64Star rng;
};

// Energy decay to -60 dB at decaySeconds, with an attack of attackSeconds (none when <= 0).
double decay (double t, double decaySeconds, double attackSeconds);

// Log-frequency interpolation from v0 at f0 to v1 at f1, held beyond both ends.
double logInterp (double f, double f0, double v0, double f1, double v1);

double roomVoicing (double f);
double darkRoomVoicing (double f);
double distantVoicing (double f);

template <typename Envelope>
void SpaceBuilder::addDiffuse (double level, Envelope&& envelope, double startSeconds, double lowestHz,
                               double highestHz)
{
    const auto start = static_cast<size_t> (sampleRate * startSeconds);
    for (int band = 0; band < 9; ++band)
    {
        const double centre = 63.0 * static_cast<double> (1 << band);
        if (centre > 0.42 * sampleRate || centre < lowestHz || centre > highestHz)
            continue;

        for (auto* channel : { &left, &right })
        {
            dsp::Biquad bandPass;
            bandPass.c = dsp::design::bandPass (sampleRate, centre, 1.2);
            for (size_t j = start; j < channel->size(); ++j)
            {
                const double tau = static_cast<double> (j - start) / sampleRate;
                const auto x = static_cast<float> ((2.0 * draw() - 1.0) * 1.7);
                (*channel)[j] +=
                    static_cast<float> (envelope (tau, centre) * level * static_cast<double> (bandPass.process (x)));
            }
        }
    }
}
} // namespace cindral::ir
