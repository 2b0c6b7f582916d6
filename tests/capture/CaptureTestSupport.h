/*
 * Gives the capture tests their shared inputs and measures: fixture access, test signals, a
 * block-wise runner and level figures in dB. A typical test reads a fixture, makes a signal,
 * passes both through run() and hands the result to rmsDecibels() or errorDecibels(). The
 * functions keep no state between calls; the only state that carries over is the network's own.
 */
#pragma once

#include "capture/CaptureFile.h"
#include "dsp/DspMath.h"
#include "dsp/capture/CaptureNetwork.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <vector>

namespace capture_test
{
inline juce::File fixture (const char* name)
{
    // The root comes from a build-time macro, so fixtures are found from any working directory.
    return juce::File (CINDRAL_SOURCE_DIR).getChildFile ("tests/capture/fixtures").getChildFile (name);
}

inline cindral::capture::CaptureReadResult readFixture (const char* name)
{
    return cindral::capture::readCaptureFile (fixture (name));
}

inline cindral::capture::CaptureReadResult readText (const std::string& text)
{
    return cindral::capture::readCaptureText (text.data(), text.size());
}

inline std::vector<float> loudnessInput()
{
    juce::WavAudioFormat wav;
    // The reader owns the stream once it opens; `true` has the stream deleted if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::FileInputStream (fixture ("loudness_input.wav")), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer (1, static_cast<int> (reader->lengthInSamples));
    // The two flags take the left channel and leave out the right.
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

// Runs a signal through a network in calls of `block` frames.
inline std::vector<float> run (cindral::dsp::capture::CaptureNetwork& network, const std::vector<float>& in, int block)
{
    std::vector<float> out (in.size());
    // Does not reset the network, so a second run continues from the first one's history. `block`
    // must be above zero or the loop never ends. 4800 frames in blocks of 128 make 37 full calls
    // and one of 64.
    for (size_t done = 0; done < in.size(); done += static_cast<size_t> (block))
    {
        const auto n = std::min (static_cast<size_t> (block), in.size() - done);
        network.process (in.data() + done, out.data() + done, static_cast<int> (n));
    }
    return out;
}

inline double rmsDecibels (const std::vector<float>& x)
{
    double sum = 0.0;
    for (auto v : x)
        sum += static_cast<double> (v) * static_cast<double> (v);
    // Ten times the log of the mean square equals twenty times the log of the RMS: a constant 0.1
    // gives -20 dB.
    return 10.0 * std::log10 (sum / static_cast<double> (x.size()));
}

// Error RMS relative to the reference's RMS, in dB.
inline double errorDecibels (const std::vector<float>& got, const std::vector<double>& reference)
{
    double error = 0.0, signal = 0.0;
    // `reference` must be at least as long as `got`. Both sums cover the same frames, so the count
    // cancels out.
    for (size_t i = 0; i < got.size(); ++i)
    {
        const double e = static_cast<double> (got[i]) - reference[i];
        error += e * e;
        signal += reference[i] * reference[i];
    }
    return 10.0 * std::log10 (error / signal);
}

// A guitar-like test signal: decaying partials with a pick transient, peak about 0.8.
inline std::vector<float> pluckedSignal (int frames, double sampleRate = 48000.0)
{
    std::vector<float> x (static_cast<size_t> (frames));
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / sampleRate;
        // Starts a new pluck every 0.5 s, after decaying to about 0.22. 110 Hz fits 55 whole
        // cycles into that time, so every partial is at zero when the envelope jumps back.
        const double envelope = std::exp (-3.0 * std::fmod (t, 0.5));
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin (cindral::dsp::twoPi * 110.0 * h * t) / h;
        x[static_cast<size_t> (i)] = static_cast<float> (0.45 * envelope * v);
    }
    return x;
}
} // namespace capture_test
