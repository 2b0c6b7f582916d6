#pragma once

#include "tools/render/AudioSink.h"

#include <memory>
#include <vector>

namespace cindral::render
{
// BS.1770 figures of everything a meter was given. Silence (or anything below the
// absolute gate) reads as minus infinity for the loudness and the true peak.
struct Loudness
{
    double integratedLufs = 0.0;
    double rangeLu = 0.0;
    double truePeakDbtp = 0.0;
};

// "-14.2 LUFS integrated, 3.1 LU range, -0.8 dBTP true peak"
juce::String loudnessText (const Loudness& loudness);

// A sink that measures what passes through it with libebur128 (integrated
// loudness, loudness range, true peak over all channels) and hands the samples
// on to `next`, if there is one, unchanged.
class LoudnessMeter : public SampleSink
{
public:
    LoudnessMeter (double sampleRate, int numChannels, SampleSink* next = nullptr);
    ~LoudnessMeter() override;

    LoudnessMeter (const LoudnessMeter&) = delete;
    LoudnessMeter& operator= (const LoudnessMeter&) = delete;

    // False when the next sink fails or the meter could not be set up.
    bool write (const juce::AudioBuffer<float>& block, int start, int n) override;

    Loudness result() const;

private:
    struct State;
    std::unique_ptr<State> state; // null when libebur128 could not set up
    int channels;
    SampleSink* next;
    std::vector<float> interleaved;
};
} // namespace cindral::render
