/*
 * Binds a rotary slider to one parameter and paints a tracked caption above it. The constructor
 * looks the parameter up first, because the attachment, the caption and the unit suffix all depend
 * on it. After that the attachment carries values both ways, and this component only paints the
 * caption and places the slider.
 */
#include "ui_kit/TarnlightRotaryKnob.h"

#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightParameterHelpers.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>

namespace qrl::tarn
{
namespace
{
    // Radians clockwise from twelve o'clock. The end lies past a full turn so that it stays above
    // the start; the sweep is 4.7124, or 270 degrees.
    constexpr float rotaryStart = 3.9269908f; // 5 pi / 4: seven o'clock
    constexpr float rotaryEnd = 8.6393798f;   // 11 pi / 4: five o'clock
    constexpr int captionBand = 17;
    constexpr float captionMargin = 5.0f;
} // namespace

TarnlightRotaryKnob::TarnlightRotaryKnob (juce::AudioProcessorValueTreeState& state, const char* parameterID,
                                          const juce::String& givenCaption)
{
    auto* parameter = state.getParameter (parameterID);
    if (parameter != nullptr)
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, state.undoManager);

    caption = controlCaption (givenCaption, parameter);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setRotaryParameters (rotaryStart, rotaryEnd, true);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 68, 17);
    // Velocity mode stays off for plain drags; holding Ctrl, Alt or Command swaps it in with these
    // settings.
    slider.setVelocityModeParameters (0.7, 1, 0.0, true, juce::ModifierKeys::ctrlAltCommandModifiers);
    slider.setTitle (caption);

    if (parameter != nullptr && parameter->getLabel().isNotEmpty())
        slider.setTextValueSuffix (" " + parameter->getLabel());

    addAndMakeVisible (slider);
}

void TarnlightRotaryKnob::paint (juce::Graphics& g)
{
    g.setColour (palette::textPrimary.withAlpha (isEnabled() ? 0.86f : 0.4f));
    // A margin on each side keeps the captions of knobs packed edge to edge apart.
    drawTrackedText (g, caption,
                     { captionMargin, 0.0f, std::max (0.0f, static_cast<float> (getWidth()) - 2.0f * captionMargin),
                       static_cast<float> (std::min (getHeight(), 14)) },
                     withTracking (serifFont (11.5f), 0.32f), juce::Justification::centred);
}

void TarnlightRotaryKnob::resized()
{
    // At height 80 the slider gets y 17 and height 63. At 16 or less the band takes everything, so
    // the slider's height becomes 0, not negative.
    const auto band = getHeight() > 16 ? captionBand : getHeight();
    slider.setBounds (0, band, getWidth(), getHeight() - band);
}
} // namespace qrl::tarn
