/*
 * Sets a parameter from a plain value, and picks the upper-case caption of a control.
 */
#include "ui_kit/TarnlightParameterHelpers.h"

#include "presets/ParameterGesture.h"

#include <cmath>

namespace qrl::tarn
{
void setParameterPlain (juce::AudioProcessorValueTreeState& state, const char* parameterID, float plainValue)
{
    auto* parameter = state.getParameter (parameterID);
    if (parameter == nullptr)
        return;

    const auto normalised = snappedNormalised (*parameter, plainValue);
    // Both values are normalised, so a difference under a millionth counts as unchanged and no
    // gesture is made.
    if (std::abs (parameter->getValue() - normalised) < 0.000001f)
        return;
    setAsGesture (*parameter, normalised);
}

juce::String controlCaption (const juce::String& caption, const juce::RangedAudioParameter* parameter)
{
    // A given caption wins over the parameter's name. With neither, the result is empty.
    if (caption.isEmpty() && parameter != nullptr)
        return parameter->getName (32).toUpperCase();
    return caption.toUpperCase();
}
} // namespace qrl::tarn
