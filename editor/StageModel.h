#pragma once

#include "editor/ChainStrip.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace cindral
{
class IrLibrary;
}

namespace cindral::ui
{
// The parameter that each stage's power switch flips: gateOn, driveOn, ampOn,
// cabOn, eqOn and bypass.
const char* stageParameter (int stageIndex) noexcept;

// The IR tile's summary: slot A's name below a morph of 1, slot B's above 99,
// otherwise the two shares ("70 / 30 morph").
juce::String irStageDetail (juce::AudioProcessorValueTreeState& state, const IrLibrary& library);

// "Shaped" when any EQ gain, the high-pass or the low-pass is off its neutral setting, else "Flat".
juce::String eqStageDetail (juce::AudioProcessorValueTreeState& state);

// The output gain as the OUTPUT tile shows it: "+1.5 dB", "0.0 dB", "-3.0 dB".
juce::String outputGainText (float decibels);

// The six tile records from the parameters and the meters' shown levels (dB, floor -60).
// playingCapture names the capture that plays in place of the amp model (empty: the model plays).
// Message thread.
std::array<StageRecord, ChainStrip::numStages> buildStageRecords (juce::AudioProcessorValueTreeState& state,
                                                                  const IrLibrary& library, float inputLevelDb,
                                                                  float outputLevelDb,
                                                                  const juce::String& playingCapture = {});
} // namespace cindral::ui
