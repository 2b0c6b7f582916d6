/*
 * Turns the current parameter values and two meter levels into the title, detail text, on/off
 * state and level of the chain strip's six tiles. buildStageRecords reads the parameters, calls
 * the detail functions for the texts that need a decision and returns a fresh array, so nothing is
 * kept between calls. stageParameter names the switch behind a tile and has to agree with the
 * parameter that sets that tile's active flag.
 */
#include "editor/StageModel.h"

#include "editor/IrChoices.h"

#include <cmath>

namespace cindral::ui
{
namespace
{
    bool isOn (juce::AudioProcessorValueTreeState& state, const char* id) { return plainValue (state, id) >= 0.5f; }

    // Maps -60..0 dB onto 0..1 and holds levels beyond either end at that end: -15 dB gives 45 /
    // 60 = 0.75.
    float meterFraction (float levelDb) { return juce::jlimit (0.0f, 1.0f, (levelDb + 60.0f) / 60.0f); }

    // Tiles without a meter keep the level -1, a value meterFraction can't return.
    StageRecord record (const char* title, const juce::String& detail, bool active, float level = -1.0f)
    {
        return { title, detail, active, level, "Bypassed" };
    }
} // namespace

const char* stageParameter (int stageIndex) noexcept
{
    switch (stageAt (stageIndex))
    {
        case Stage::input:
            return "gateOn";
        case Stage::drive:
            return "driveOn";
        case Stage::amp:
            return "ampOn";
        case Stage::ir:
            return "cabOn";
        case Stage::eq:
            return "eqOn";
        case Stage::output:
            // Output shares the return below with any value that no case covers. Its switch is
            // inverted: bypass on means the stage is inactive.
            break;
    }
    return "bypass";
}

juce::String irStageDetail (juce::AudioProcessorValueTreeState& state, const IrLibrary& library)
{
    const auto morph = plainValue (state, "morph");
    if (morph < 1.0f)
        return irChoiceName (library, 0, currentIrChoice (state, 0));
    if (morph > 99.0f)
        return irChoiceName (library, 1, currentIrChoice (state, 1));
    // The shares are rounded separately: a morph of 30.4 gives 69.6 and 30.4, shown as "70 / 30
    // morph".
    return juce::String (std::lround (100.0f - morph)) + " / " + juce::String (std::lround (morph)) + " morph";
}

juce::String eqStageDetail (juce::AudioProcessorValueTreeState& state)
{
    // Absolute values stop a boost and a cut from cancelling: +3 and -3 dB count as 6, not 0. Band
    // frequencies and Qs are left out.
    const auto gains = std::abs (plainValue (state, "eqLowGain")) + std::abs (plainValue (state, "eqMidGain")) +
                       std::abs (plainValue (state, "eqHighGain")) + std::abs (plainValue (state, "eqMid2Gain"));
    const auto shaped = gains > 0.05f || plainValue (state, "eqHpf") > 21.0f || plainValue (state, "eqLpf") < 19900.0f;
    return shaped ? "Shaped" : "Flat";
}

juce::String outputGainText (float decibels)
{
    // Values that round to zero read "0.0", never "-0.0".
    const auto shown = std::abs (decibels) < 0.05f ? 0.0f : decibels;
    // The number brings its own minus sign, so just the plus has to be added.
    return (shown > 0.05f ? "+" : "") + juce::String (shown, 1) + " dB";
}

std::array<StageRecord, ChainStrip::numStages> buildStageRecords (juce::AudioProcessorValueTreeState& state,
                                                                  const IrLibrary& library, float inputLevelDb,
                                                                  float outputLevelDb,
                                                                  const juce::String& playingCapture)
{
    auto drive = valueText (state, "driveMode") + "  " + valueText (state, "drive");
    if (isOn (state, "boostOn"))
        drive << "  + Boost";
    if (isOn (state, "tightOn"))
        drive << "  + Tight";

    std::array<StageRecord, ChainStrip::numStages> records;
    // Writing through the stage's index keeps the array in strip order, whatever the order of the
    // assignments below.
    const auto at = [&records] (Stage stage) -> StageRecord& { return records[static_cast<size_t> (indexOf (stage))]; };
    at (Stage::input) = record ("INPUT", "Gate " + valueText (state, "gateThresh"), isOn (state, "gateOn"),
                                meterFraction (inputLevelDb));
    at (Stage::drive) = record ("DRIVE", drive, isOn (state, "driveOn"));
    at (Stage::amp) =
        record ("AMP",
                playingCapture.isNotEmpty() ? "Capture  " + playingCapture
                                            : valueText (state, "ampModel") + "  " + valueText (state, "ampGain"),
                isOn (state, "ampOn"));
    at (Stage::ir) = record ("IR", irStageDetail (state, library), isOn (state, "cabOn"));
    at (Stage::eq) = record ("EQ", eqStageDetail (state), isOn (state, "eqOn"));
    at (Stage::output) = record ("OUTPUT", outputGainText (plainValue (state, "output")), !isOn (state, "bypass"),
                                 meterFraction (outputLevelDb));
    return records;
}
} // namespace cindral::ui
