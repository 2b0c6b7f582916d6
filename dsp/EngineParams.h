#pragma once

namespace cindral
{
// The per-block parameter snapshot, in the units the engine works in: gains
// as linear factors, percentages as 0..1, switches as bools, choices as
// indices; frequencies, dB amounts, times and Q as they stand.
struct EngineParams
{
    float inGain = 1.0f;
    float inHpf = 70.0f;
    bool gateOn = false;
    bool gatePost = false;
    float gateThresh = -60.0f;
    float gateHyst = 4.0f;
    float gateRange = 80.0f;
    float gateAttack = 1.0f;
    float gateHold = 40.0f;
    float gateRelease = 150.0f;
    float pickDynamics = 0.0f;

    bool driveOn = true;
    bool boostOn = false;
    bool tightOn = false;
    bool ampOn = true;
    bool cabOn = true;
    bool irAOn = true;
    bool irBOn = true;
    bool eqOn = true;
    bool bypass = false;

    int driveMode = 1;
    float drive = 0.35f;
    float texture = 0.30f;
    float tone = 0.50f;
    float bias = 0.15f;
    float driveMix = 1.0f;
    float driveTrim = 1.0f;

    float boostDrive = 0.20f;
    float boostLevel = 6.0f;
    float tightFreq = 110.0f;
    int oversampling = 1;

    int ampModel = 0;
    float ampGain = 0.35f;
    float bass = 0.0f;
    float mid = 0.0f;
    float treble = 0.0f;
    float presence = 0.40f;
    float master = 0.50f;

    float irALevel = 1.0f;
    float irBLevel = 1.0f;
    float morph = 0.0f;
    float irLowCut = 60.0f;
    float irHighCut = 16000.0f;
    float irMix = 1.0f;
    float irWidth = 1.0f;

    float eqHpf = 20.0f;
    float eqLowFreq = 120.0f;
    float eqLowGain = 0.0f;
    float eqMidFreq = 900.0f;
    float eqMidGain = 0.0f;
    float eqMidQ = 1.0f;
    float eqHighFreq = 4000.0f;
    float eqHighGain = 0.0f;
    float eqLpf = 20000.0f;
    float eqMid2Freq = 2500.0f;
    float eqMid2Gain = 0.0f;
    float eqMid2Q = 1.0f;

    float output = 1.0f;

    // A capture file played in place of the amp model.
    bool captureOn = false;
    float captureLevel = 1.0f;
    bool captureNormalise = true;
};
} // namespace cindral
