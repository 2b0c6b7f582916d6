/*
 * Draws the frequency response of an amplifier model kept purely for display. render reads the
 * parameters through currentSettings, passes them to responseDb, which sets up the private amp and
 * samples it at the curve frequencies, then scales the result around its mean. contentKey
 * condenses the same parameters into one number, so the two must be kept in step.
 */
#include "editor/displays/AmpResponse.h"

#include "content/Choices.h"
#include "editor/displays/DisplayGrid.h"
#include "ui_kit/DisplayContentKey.h"
#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"

#include <algorithm>
#include <cmath>

namespace cindral::ui
{
namespace
{
    namespace palette = qrl::tarn::palette;
    // The box spans 24 dB above and below the mean, so its four grid rows are 12 dB each.
    constexpr double halfRangeDb = 24.0;
} // namespace

AmpResponse::AmpResponse (juce::AudioProcessorValueTreeState& parameterState)
    : state (parameterState)
{
    // The amp has to be prepared before responseDb uses it. At 96 kHz the curve's top frequency of
    // 18 kHz lies well below the 48 kHz limit.
    amp.prepare (displayRate);
}

float AmpResponse::value (const char* parameterID) const
{
    const auto* raw = state.getRawParameterValue (parameterID);
    // An ID the state doesn't know reads as 0 instead of dereferencing null.
    return raw != nullptr ? raw->load() : 0.0f;
}

std::uint64_t AmpResponse::contentKey()
{
    // A parameter that starts to affect the picture must be added here, or the display would go on
    // showing the old curve. Master is absent because currentSettings fixes it.
    return qrl::tarn::displayContentKey ({ value ("ampModel"), value ("ampGain"), value ("bass"), value ("mid"),
                                           value ("treble"), value ("presence"), value ("ampOn") });
}

dsp::AmpModel::Parameters AmpResponse::currentSettings() const
{
    dsp::AmpModel::Parameters p;
    // The choice arrives as a float, so it is rounded and then held to a valid model index. Gain
    // and presence are scaled from percent, whereas the three tone controls pass through
    // unchanged.
    p.model = juce::jlimit (0, dsp::AmpModel::numModels - 1, juce::roundToInt (value ("ampModel")));
    p.gain = value ("ampGain") / 100.0f;
    p.bass = value ("bass");
    p.mid = value ("mid");
    p.treble = value ("treble");
    p.presence = value ("presence") / 100.0f;
    p.master = 0.5f;
    return p;
}

double AmpResponse::curveFrequency (int index) noexcept
{
    // Equal index steps multiply the frequency by the same factor, about 1.036. Index 0 gives 30
    // Hz and index 179 gives 30 * 600 = 18000 Hz.
    return 30.0 * std::pow (600.0, static_cast<double> (index) / static_cast<double> (curvePoints - 1));
}

std::vector<double> AmpResponse::responseDb (const dsp::AmpModel::Parameters& settings)
{
    // A model change must show at once, not after the amplifier's crossfade.
    amp.reset();
    // The settings must be in place before the loop asks for the response. Both calls change the
    // member amp, which is why this method isn't const.
    amp.update (settings, 32);
    std::vector<double> response (static_cast<size_t> (curvePoints));
    for (int i = 0; i < curvePoints; ++i)
        response[static_cast<size_t> (i)] = amp.filterResponseDb (curveFrequency (i));
    return response;
}

juce::String AmpResponse::modelDescription (int model)
{
    switch (model)
    {
        case dsp::AmpModel::glass:
            return "High headroom, clear upper mids";
        case dsp::AmpModel::velvet:
            return "Warm, softly compressed";
        case dsp::AmpModel::iron:
            return "Tight low end, upper-mid attack";
        case dsp::AmpModel::voidModel:
            return "Dark, envelope-swept resonance";
        case dsp::AmpModel::titan:
            return "Two gain stages, heavy low-end push";
        default:
            return {};
    }
}

void AmpResponse::render (juce::Graphics& g, juce::Rectangle<float> bounds, double)
{
    const auto settings = currentSettings();
    const bool on = value ("ampOn") >= 0.5f;
    qrl::tarn::drawPanel (g, bounds, 1.0f);

    const juce::Rectangle<float> box (bounds.getX() + 14.0f, bounds.getY() + 22.0f,
                                      std::max (bounds.getWidth() - 28.0f, 0.0f),
                                      std::max (bounds.getHeight() - 44.0f, 0.0f));
    drawDisplayGrid (g, box, 3, 4);

    const auto response = responseDb (settings);
    double mean = 0.0;
    for (const auto a : response)
        mean += a;
    // The response has curvePoints entries, so the divisor is never zero.
    mean /= static_cast<double> (response.size());

    juce::Path curve;
    for (int i = 0; i < curvePoints; ++i)
    {
        const auto x = box.getX() + static_cast<float> (i) * box.getWidth() / static_cast<float> (curvePoints - 1);
        // A point 12 dB above the mean gives 0.5 and lands a quarter of the box height above the
        // centre. Anything past 24 dB is held at the edge.
        const auto offset = juce::jlimit (-1.0, 1.0, (response[static_cast<size_t> (i)] - mean) / halfRangeDb);
        const auto y = box.getCentreY() - static_cast<float> (offset) * box.getHeight() * 0.5f;
        if (i == 0)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
    }

    // The fill works on a copy, so the closing edges along the bottom aren't stroked with the
    // curve.
    auto area = curve;
    area.lineTo (box.getRight(), box.getBottom());
    area.lineTo (box.getX(), box.getBottom());
    area.closeSubPath();
    g.setGradientFill (juce::ColourGradient (palette::accent.withAlpha (on ? 0.16f : 0.05f), box.getX(), box.getY(),
                                             palette::accent.withAlpha (0.0f), box.getX(), box.getBottom(), false));
    g.fillPath (area);
    qrl::tarn::strokeWithGlow (g, curve, on ? palette::accent : palette::textMuted, 1.5f, 1.0f);

    qrl::tarn::drawSectionLabel (
        g, juce::String (amp::models.name (settings.model)) + "  /  " + modelDescription (settings.model),
        { box.getX(), bounds.getY() + 4.0f, box.getWidth(), 14.0f }, juce::Justification::centredLeft, 0.7f);
    const juce::Rectangle<float> axis (box.getX(), box.getBottom() + 4.0f, box.getWidth(), 14.0f);
    qrl::tarn::drawSectionLabel (g, "30 Hz", axis, juce::Justification::centredLeft, 0.7f);
    qrl::tarn::drawSectionLabel (g, "18 kHz", axis, juce::Justification::centredRight, 0.7f);
}
} // namespace cindral::ui
