/*
 * Wraps a host-notifying parameter write in a gesture pair; plain values are snapped in real units
 * before they are normalised, so a stepped parameter is sent a position on one of its steps.
 */
#include "presets/ParameterGesture.h"

namespace qrl
{
void setAsGesture (juce::AudioProcessorParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

float snappedNormalised (const juce::RangedAudioParameter& parameter, float plainValue)
{
    const auto& range = parameter.getNormalisableRange();
    return range.convertTo0to1 (range.snapToLegalValue (plainValue));
}

void setPlainAsGesture (juce::RangedAudioParameter& parameter, float plainValue)
{
    setAsGesture (parameter, snappedNormalised (parameter, plainValue));
}
} // namespace qrl
