/*
 * Shows the pitch estimated from a tuner tap as a note name, a cents strip and figures. Each poll
 * copies the newest samples into a window, runs the estimator and stores the result with the
 * reference pitch; the content key and the renderer then both derive the note from that stored
 * pair. No audio is touched while drawing. Clearing drops the estimator's state and the shown
 * reading together.
 */
#include "editor/displays/TunerView.h"

#include "dsp/TunerNote.h"
#include "ui_kit/DisplayContentKey.h"
#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

#include <cmath>

namespace cindral::ui
{
namespace
{
    namespace palette = qrl::tarn::palette;
    // The tolerance applies either way from the note, so -2 and +2 cents both still count as in
    // tune.
    constexpr double inTuneCents = 2.0;
} // namespace

// The window is allocated once at full size and reused by each poll. The target rate serves until
// a poll finds that the tap runs at another one.
TunerView::TunerView()
    : window (static_cast<size_t> (dsp::TunerEstimator::windowSize), 0.0f)
{
    estimator.prepare (dsp::TunerTap::targetRate);
}

void TunerView::poll (const dsp::TunerTap& tap, double referenceA4)
{
    // The estimator has to know the tap's actual rate before it sees the samples, or the frequency
    // would be worked out on the wrong time scale.
    if (tap.decimatedRate() != estimator.sampleRate())
        estimator.prepare (tap.decimatedRate());
    std::uint64_t newest = 0;
    // The tap may hold fewer samples than a full window. The valid ones are taken from the
    // window's end, so with 100 valid samples the estimate starts 100 before the end.
    const int valid = tap.readLatest (window.data(), dsp::TunerEstimator::windowSize, newest);
    const int offset = dsp::TunerEstimator::windowSize - valid;
    current = estimator.estimate (window.data() + offset, valid, newest);
    referenceHz = referenceA4;
    repaint();
}

void TunerView::clear()
{
    // The reference pitch is kept, so its figure stays on display after clearing.
    estimator.reset();
    current = {};
    repaint();
}

std::uint64_t TunerView::contentKey()
{
    // Without a pitch the reference is the only thing in the picture that can vary, so nothing
    // else enters the key.
    if (!current.hasPitch)
        return qrl::tarn::displayContentKey ({ 0.0, referenceHz });
    const auto note = dsp::TunerNote::of (current.frequency, referenceHz);
    // The rounding matches the printed decimals, 0.1 cent and 0.01 Hz: 440.001 and 440.004 Hz both
    // give 44000 and leave the key unchanged.
    return qrl::tarn::displayContentKey ({ 1.0, static_cast<double> (note.midiNote), std::round (note.cents * 10.0),
                                           std::round (current.frequency * 100.0), referenceHz });
}

void TunerView::render (juce::Graphics& g, juce::Rectangle<float> bounds, double)
{
    qrl::tarn::drawPanel (g, bounds, 1.0f);
    qrl::tarn::drawSectionLabel (g, "Tuner", { 14.0f, 4.0f, 200.0f, 16.0f }, juce::Justification::centredLeft, 0.7f);
    // The reference sits between the panel's - and + buttons (see InputPanel::layout).
    qrl::tarn::drawSectionLabel (g, "Reference A4",
                                 { bounds.getWidth() - 290.0f, bounds.getHeight() - 48.0f, 120.0f, 24.0f },
                                 juce::Justification::centredRight, 0.7f);
    g.setColour (palette::textPrimary);
    g.setFont (qrl::tarn::serifFont (15.0f));
    g.drawText (juce::String (juce::roundToInt (referenceHz)) + " Hz",
                juce::Rectangle<float> (bounds.getWidth() - 132.0f, bounds.getHeight() - 48.0f, 60.0f, 24.0f),
                juce::Justification::centred);

    const bool pitched = current.hasPitch;
    // The default note is only a placeholder; its fields are not used for the reading, because
    // each use below checks for a pitch first.
    const auto note = pitched ? dsp::TunerNote::of (current.frequency, referenceHz) : dsp::TunerNote{};
    const bool inTune = pitched && std::abs (note.cents) <= inTuneCents;
    const auto centreX = bounds.getCentreX();

    // Note name with the octave as a smaller figure after it.
    const auto nameFont = qrl::tarn::serifFont (96.0f);
    const juce::String name = pitched ? juce::String (note.name()) : juce::String ("-");
    g.setColour (inTune ? palette::accentLight : (pitched ? palette::textPrimary : palette::textMuted));
    g.setFont (nameFont);
    // The measured width is needed twice: to centre the name, and to start the octave figure 4 px
    // after its right edge.
    const auto nameWidth = qrl::tarn::trackedTextWidth (name, nameFont);
    // The box has 20 px to spare on each side, so small differences between measured and drawn
    // width don't cut the name short.
    g.drawText (name, juce::Rectangle<float> (centreX - nameWidth * 0.5f - 20.0f, 40.0f, nameWidth + 40.0f, 110.0f),
                juce::Justification::centred);
    if (pitched)
    {
        g.setFont (qrl::tarn::serifFont (32.0f));
        g.drawText (juce::String (note.octave()),
                    juce::Rectangle<float> (centreX + nameWidth * 0.5f + 4.0f, 100.0f, 60.0f, 40.0f),
                    juce::Justification::centredLeft);
    }

    // The strip: -50 .. +50 cents, a tick every 10, the centre mark and the marker.
    const juce::Rectangle<float> strip (30.0f, 184.0f, bounds.getWidth() - 60.0f, 36.0f);
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (70)));
    g.fillRoundedRectangle (strip, 4.0f);
    g.setColour (palette::outline);
    g.drawRoundedRectangle (strip, 4.0f, 1.0f);
    for (int cents = -50; cents <= 50; cents += 10)
    {
        // Shifting by 50 turns -50..+50 into 0..1 of the strip's width, with 0 cents at the
        // middle.
        const auto x = strip.getX() + strip.getWidth() * static_cast<float> (cents + 50) / 100.0f;
        // Zero is tested first because it is also a multiple of 50. The centre tick takes the full
        // height, the two ends 60% and the rest 35%.
        const auto tall = cents == 0 ? 1.0f : (cents % 50 == 0 ? 0.6f : 0.35f);
        g.setColour (cents == 0 ? palette::accentLight : palette::textMuted.withAlpha (0.7f));
        g.drawLine (x, strip.getBottom() - strip.getHeight() * tall, x, strip.getBottom(), cents == 0 ? 1.5f : 1.0f);
        // With ticks every 10 cents, the labels fall on -50, 0 and +50; negative numbers bring
        // their own sign.
        if (cents % 25 == 0 || cents % 50 == 0)
            qrl::tarn::drawSectionLabel (g, (cents > 0 ? "+" : "") + juce::String (cents),
                                         { x - 20.0f, strip.getBottom() + 4.0f, 40.0f, 12.0f },
                                         juce::Justification::centred, 0.6f);
    }
    if (pitched)
    {
        // The marker stops at the strip's ends for readings beyond 50 cents. A reading of +12.5
        // gives 0.625 of the width.
        const auto position = static_cast<float> (juce::jlimit (-50.0, 50.0, note.cents) + 50.0) / 100.0f;
        const auto x = strip.getX() + strip.getWidth() * position;
        juce::Path marker;
        marker.startNewSubPath (x, strip.getY() - 8.0f);
        marker.lineTo (x, strip.getBottom() + 2.0f);
        qrl::tarn::strokeWithGlow (g, marker, inTune ? palette::accentLight : palette::accent, 3.0f, 1.0f);
    }

    // The reading in figures.
    g.setFont (qrl::tarn::serifFont (22.0f));
    g.setColour (pitched ? palette::textPrimary : palette::textMuted);
    // Readings that would round to zero are replaced by exactly 0, so -0.03 prints as 0.0 rather
    // than -0.0. The plus sign starts at 0.05, where the first decimal becomes visible.
    const juce::String centsText = pitched ? (note.cents >= 0.05 ? "+" : "") +
                                                 juce::String (std::abs (note.cents) < 0.05 ? 0.0 : note.cents, 1) +
                                                 " cents"
                                           : juce::String ("no note");
    const juce::String hzText = pitched ? juce::String (current.frequency, 2) + " Hz" : juce::String ("play a string");
    // The cents end 10 px left of the middle and the hertz figure starts 10 px right of it, so the
    // two can change length without moving each other.
    g.drawText (centsText, juce::Rectangle<float> (20.0f, 250.0f, bounds.getWidth() * 0.5f - 30.0f, 36.0f),
                juce::Justification::centredRight);
    g.setColour (palette::textSecondary);
    g.drawText (
        hzText,
        juce::Rectangle<float> (bounds.getWidth() * 0.5f + 10.0f, 250.0f, bounds.getWidth() * 0.5f - 30.0f, 36.0f),
        juce::Justification::centredLeft);
}
} // namespace cindral::ui
