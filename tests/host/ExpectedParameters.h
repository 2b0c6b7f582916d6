/*
 * Holds the parameter list a host is expected to find in the plug-in, as compile-time data to
 * compare against. A parameter's place in the table is its host index, and the bypass constant is
 * such an index, so a change of order affects both.
 */
#pragma once

#include <array>

namespace cindral::hosttest
{
// Tells the three sorts of parameter apart. Only a choice comes with a count of options.
enum class Kind
{
    continuous,
    toggle,
    choice
};

// One row of the table. The strings are literals, so a row can be copied freely and owns nothing.
struct ExpectedParameter
{
    // The stable identifier, kept apart from the displayed name because the two often differ:
    // "cabOn" is shown as "IR On" and "tightFreq" as "Tight".
    const char* id;
    const char* name;
    Kind kind;
    // Number of options of a choice, for example 6 for "driveMode". It stays 0 for continuous and
    // toggle rows, so it says something only together with `kind`.
    int choices = 0;
};

// What a host must see, in host order. Hosts key automation and stored
// projects on these, so the order and the IDs are part of the plug-in's face.
inline constexpr std::array<ExpectedParameter, 65> expectedParameters{ {
    { "inGain", "Input Gain", Kind::continuous },
    { "inHpf", "Input HPF", Kind::continuous },
    { "gateOn", "Gate", Kind::toggle },
    { "gateThresh", "Gate Threshold", Kind::continuous },
    { "gateRelease", "Gate Release", Kind::continuous },
    { "gateAttack", "Gate Attack", Kind::continuous },
    { "gateHold", "Gate Hold", Kind::continuous },
    { "gateHyst", "Gate Hysteresis", Kind::continuous },
    { "gatePost", "Gate After Amp", Kind::toggle },
    { "gateRange", "Gate Range", Kind::continuous },
    { "driveOn", "Drive On", Kind::toggle },
    { "driveMode", "Drive Mode", Kind::choice, 6 },
    { "drive", "Drive", Kind::continuous },
    { "texture", "Texture", Kind::continuous },
    { "tone", "Tone", Kind::continuous },
    { "bias", "Bias", Kind::continuous },
    { "driveMix", "Drive Mix", Kind::continuous },
    { "driveTrim", "Drive Trim", Kind::continuous },
    { "oversampling", "Oversampling", Kind::choice, 3 },
    { "boostOn", "Boost On", Kind::toggle },
    { "boostDrive", "Boost Drive", Kind::continuous },
    { "boostLevel", "Boost Level", Kind::continuous },
    { "tightOn", "Tight On", Kind::toggle },
    { "tightFreq", "Tight", Kind::continuous },
    { "ampOn", "Amp On", Kind::toggle },
    { "ampModel", "Amp Model", Kind::choice, 5 },
    { "ampGain", "Amp Gain", Kind::continuous },
    { "bass", "Bass", Kind::continuous },
    { "mid", "Mid", Kind::continuous },
    { "treble", "Treble", Kind::continuous },
    { "presence", "Presence", Kind::continuous },
    { "master", "Master", Kind::continuous },
    { "pickDynamics", "Pick Dynamics", Kind::continuous },
    { "cabOn", "IR On", Kind::toggle },
    { "irA", "IR A", Kind::choice, 25 },
    { "irAOn", "IR A On", Kind::toggle },
    { "irALevel", "IR A Level", Kind::continuous },
    { "irB", "IR B", Kind::choice, 25 },
    { "irBOn", "IR B On", Kind::toggle },
    { "irBLevel", "IR B Level", Kind::continuous },
    { "morph", "Morph", Kind::continuous },
    { "irLowCut", "IR Low Cut", Kind::continuous },
    { "irHighCut", "IR High Cut", Kind::continuous },
    { "irMix", "IR Mix", Kind::continuous },
    { "irWidth", "IR Width", Kind::continuous },
    { "irLength", "IR Length", Kind::continuous },
    { "irNormalise", "IR Normalise", Kind::choice, 3 },
    { "eqOn", "EQ On", Kind::toggle },
    { "eqHpf", "EQ High-Pass", Kind::continuous },
    { "eqLowFreq", "EQ Low Freq", Kind::continuous },
    { "eqLowGain", "EQ Low Gain", Kind::continuous },
    { "eqMidFreq", "EQ Mid Freq", Kind::continuous },
    { "eqMidGain", "EQ Mid Gain", Kind::continuous },
    { "eqMidQ", "EQ Mid Q", Kind::continuous },
    { "eqHighFreq", "EQ High Freq", Kind::continuous },
    { "eqHighGain", "EQ High Gain", Kind::continuous },
    { "eqLpf", "EQ Low-Pass", Kind::continuous },
    { "eqMid2Freq", "EQ Mid 2 Freq", Kind::continuous },
    { "eqMid2Gain", "EQ Mid 2 Gain", Kind::continuous },
    { "eqMid2Q", "EQ Mid 2 Q", Kind::continuous },
    { "output", "Output", Kind::continuous },
    { "bypass", "Bypass", Kind::toggle },
    { "captureOn", "Capture", Kind::toggle },
    { "captureLevel", "Capture Level", Kind::continuous },
    { "captureNormalise", "Capture Normalise", Kind::toggle },
} };

// Zero-based position of "bypass" in the table: 61 rows stand before it and three capture rows
// follow. Inserting or removing a row ahead of it means changing this number too. The array's size
// of 65 needs the same care, because a surplus row fails to compile but a missing one leaves an
// empty row with null strings at the end.
inline constexpr int bypassIndex = 61;
} // namespace cindral::hosttest
