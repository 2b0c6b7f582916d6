/*
 * Plots a drive mode's transfer curve on the left and its effect on a sine wave on the right. Both
 * plots go through transfer with one set of settings read at the start of render, and both are
 * scaled by the largest output found on the curve. contentKey covers the five parameters that
 * currentSettings reads, so the two lists have to change together.
 */
#include "editor/displays/DriveCurve.h"

#include "content/Choices.h"
#include "dsp/DriveTransfer.h"
#include "editor/displays/DisplayGrid.h"
#include "ui_kit/DisplayContentKey.h"
#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cindral::ui
{
namespace
{
    namespace palette = qrl::tarn::palette;

    constexpr int transferPoints = 160;
    constexpr int wavePoints = 240;
} // namespace

DriveCurve::DriveCurve (juce::AudioProcessorValueTreeState& parameterState)
    : state (parameterState)
{
}

float DriveCurve::value (const char* parameterID) const
{
    const auto* raw = state.getRawParameterValue (parameterID);
    // An unknown parameter ID reads as 0.
    return raw != nullptr ? raw->load() : 0.0f;
}

std::uint64_t DriveCurve::contentKey()
{
    // The switch is part of the key because it changes the colour, though not the shape.
    return qrl::tarn::displayContentKey (
        { value ("driveMode"), value ("drive"), value ("texture"), value ("bias"), value ("driveOn") });
}

DriveCurve::Settings DriveCurve::currentSettings() const
{
    // The mode is rounded and held within the list of modes, as it is later used to look up a
    // name. The percent values become fractions: a drive of 35 gives 0.35.
    return { juce::jlimit (0, drive::modes.lastIndex(), juce::roundToInt (value ("driveMode"))),
             value ("drive") / 100.0f, value ("texture") / 100.0f, value ("bias") / 100.0f, value ("driveOn") >= 0.5f };
}

float DriveCurve::transfer (const Settings& settings, float x) noexcept
{
    return dsp::driveTransfer (settings.mode, settings.drive, settings.texture, settings.bias, x);
}

float DriveCurve::transferInput (int index) noexcept
{
    // Index 0 gives -0.5 and index 159 gives +0.5. With an even number of points none falls on
    // zero: indices 79 and 80 lie about 0.003 to either side.
    return (2.0f * static_cast<float> (index) / static_cast<float> (transferPoints - 1) - 1.0f) * 0.5f;
}

void DriveCurve::render (juce::Graphics& g, juce::Rectangle<float> bounds, double)
{
    const auto settings = currentSettings();
    const auto colour = settings.on ? palette::accent : palette::textMuted;
    qrl::tarn::drawPanel (g, bounds, 1.0f);

    const auto usableWidth = std::max (bounds.getWidth() - 28.0f, 0.0f);
    const auto usableHeight = std::max (bounds.getHeight() - 40.0f, 0.0f);
    // The left plot gets a width no greater than the usable height. With bounds of 400 x 200 the
    // usable area is 372 x 160, so side is 160 and the box measures 152 x 152.
    const auto side = std::min (usableWidth, usableHeight);
    const juce::Rectangle<float> box (bounds.getX() + 18.0f, bounds.getY() + 24.0f, std::max (side - 8.0f, 0.0f),
                                      std::max (usableHeight - 8.0f, 0.0f));
    drawDisplayGrid (g, box, 4, 4);

    std::array<float, transferPoints> curve{};
    // The small start value keeps the divisions below defined when the whole curve is zero; it
    // then draws as a flat line.
    float largest = 1.0e-6f;
    for (int i = 0; i < transferPoints; ++i)
    {
        curve[static_cast<size_t> (i)] = transfer (settings, transferInput (i));
        largest = std::max (largest, std::fabs (curve[static_cast<size_t> (i)]));
    }

    juce::Path transferPath;
    for (int i = 0; i < transferPoints; ++i)
    {
        const auto x = box.getX() + static_cast<float> (i) * box.getWidth() / static_cast<float> (transferPoints - 1);
        // The largest output reaches 48% of the height from the centre, which leaves a thin margin
        // to the edges. Subtracting makes positive output point upwards.
        const auto y = box.getCentreY() - 0.48f * box.getHeight() * curve[static_cast<size_t> (i)] / largest;
        if (i == 0)
            transferPath.startNewSubPath (x, y);
        else
            transferPath.lineTo (x, y);
    }
    qrl::tarn::strokeWithGlow (g, transferPath, colour, 1.5f, 1.0f);
    qrl::tarn::drawSectionLabel (g, "Transfer", { box.getX(), bounds.getY() + 3.0f, 120.0f, 14.0f },
                                 juce::Justification::centredLeft, 0.7f);

    // The gap shrinks before the wave's width could go negative. In the 400 x 200 example the wave
    // is 372 - 160 - 14 = 198 wide; in tall, narrow bounds side takes all the width and both gap
    // and wave become 0.
    const auto gap = std::min (usableWidth - side, 14.0f);
    const juce::Rectangle<float> wave (bounds.getX() + 14.0f + side + gap, bounds.getY() + 20.0f,
                                       std::max (usableWidth - side - gap, 0.0f), usableHeight);
    drawDisplayGrid (g, wave, 4, 2);

    juce::Path dry, driven;
    for (int k = 0; k < wavePoints; ++k)
    {
        const auto phase = static_cast<float> (k) / static_cast<float> (wavePoints - 1);
        // The phase runs from 0 to 1 inclusive, so 4 pi makes two full cycles.
        const auto v = std::sin (4.0f * juce::MathConstants<float>::pi * phase);
        const auto x = wave.getX() + phase * wave.getWidth();
        const auto dryY = wave.getCentreY() - 0.44f * wave.getHeight() * v;
        // The sine is halved to cover the same -0.5..+0.5 inputs as the curve, which makes largest
        // the right divisor here too. The dry wave is drawn at full size, so the two compare in
        // shape, not level: a straight-line transfer would put them on top of each other.
        const auto drivenY = wave.getCentreY() - 0.44f * wave.getHeight() * transfer (settings, 0.5f * v) / largest;
        if (k == 0)
        {
            dry.startNewSubPath (x, dryY);
            driven.startNewSubPath (x, drivenY);
        }
        else
        {
            dry.lineTo (x, dryY);
            driven.lineTo (x, drivenY);
        }
    }
    g.setColour (palette::textMuted.withAlpha (static_cast<juce::uint8> (0x73)));
    g.strokePath (dry, juce::PathStrokeType (0.8f));
    qrl::tarn::strokeWithGlow (g, driven, colour, 1.4f, 1.0f);

    qrl::tarn::drawSectionLabel (g, juce::String (drive::modes.name (settings.mode)) + " waveform",
                                 { wave.getX(), bounds.getY() + 3.0f, 220.0f, 14.0f }, juce::Justification::centredLeft,
                                 0.7f);
}
} // namespace cindral::ui
