#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace cindral::ir
{
// Voicing of one synthetic guitar cabinet.
struct CabinetSpec
{
    struct Tap
    {
        double delayMs, gain;
    };

    double lowResonanceHz, lowResonanceQ;
    double highPassHz; // 0 = none
    double bell1Hz, bell1Width, bell1Db;
    double bell2Hz, bell2Width, bell2Db;
    double bell3Hz, bell3Width, bell3Db;
    double bell4Hz, bell4Db; // bell4Hz 0 = none
    double lowPassHz, lowPassOrder;
    double rippleDb;
    std::vector<Tap> speakers;
    double rearDelayMs, rearGain, rearLowPassHz; // rearDelayMs 0 = none
};

// Seeded comb-like ripple of the upper range, so each cabinet has its own fingerprint.
struct RippleSpec
{
    struct Component
    {
        double cyclesPerOctave, phase, amplitude;
    };

    std::array<Component, 7> components;
    double depthDb;
    double startHz;
};

// The voicing of a cabinet row; rows that are not cabinets get row 5's.
const CabinetSpec& cabinetSpec (int catalogueIndex);

RippleSpec makeRipple (int id, double depthDb);

// Linear magnitude of the cabinet at f Hz.
double cabinetMagnitude (const CabinetSpec& spec, const RippleSpec& ripple, double f);

// Taps of the speaker paths, ceil(0.002 * rate) + 4 samples.
std::vector<float> speakerTaps (const CabinetSpec& spec, double sampleRate);

// FIR length: the smallest power of two not below 45 ms.
int cabinetFirLength (double sampleRate) noexcept;

// The mono response of a cabinet row at the given rate. Pure: the same row and
// rate always give the same samples.
juce::AudioBuffer<float> makeCabinet (int catalogueIndex, double sampleRate);
} // namespace cindral::ir
