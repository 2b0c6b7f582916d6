#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace cindral::dsp
{
struct PitchReading
{
    bool hasPitch = false;
    double frequency = 0.0; // Hz
    double clarity = 0.0;   // the normalised correlation at the period, 0..1
};

// The tuner's pitch estimator, for the decimated input of TunerTap.
//
// Each call looks at the newest window of samples. The part before the last
// pick (an abrupt rise in level) is left out, so the attack of a new note is
// not mixed with what rang before. The period is found as the first strong
// peak of the normalised square-difference function (a peak at least 90 % as
// high as the highest one: this keeps a strong second harmonic from reading an
// octave up), then refined on a peak many periods further out, where an error
// of a fraction of a sample shrinks by that many periods. While one note
// rings, a reading an octave or two off the previous one keeps the previous
// octave if the signal still repeats at its period, so a decaying string does
// not jump between octaves.
//
// Message thread (or any one thread); it allocates only in prepare.
class TunerEstimator
{
public:
    static constexpr int windowSize = 4096;
    static constexpr double lowestHz = 35.0;
    static constexpr double highestHz = 1800.0;

    void prepare (double sampleRate);
    // Forgets the note held for the octave check.
    void reset() noexcept;

    // `count` (at most windowSize) samples, oldest first; `newest` counts the
    // samples of the stream up to and including the last of them (the tap's
    // written()), which places picks seen in earlier windows.
    PitchReading estimate (const float* samples, int count, std::uint64_t newest);

    double sampleRate() const noexcept { return rate; }

private:
    int segmentStart (const float* samples, int count) noexcept;
    int noteChange (const float* samples, int count) noexcept;
    // Fills nsdf[0..maxLag] for the segment from its autocorrelation by FFT.
    void computeNsdf (const float* x, int n, int maxLag);
    // The normalised square difference at one lag, in double precision.
    static double nsdfAt (const float* x, int n, int lag) noexcept;
    // The highest nsdf sample in [from, to].
    int peakIn (int from, int to) const noexcept;
    double refinePeriod (const float* x, int n, double period) const noexcept;

    double rate = 16000.0;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> spectrum;
    std::vector<double> nsdf;
    std::vector<double> squareSums, differenceSums;

    double heldFrequency = 0.0;
    int heldFrames = 0;
    std::uint64_t noteStart = 0;
};
} // namespace cindral::dsp
