/*
 * Draws one library slot's impulse response, or a status text when there is nothing to plot.
 * Rendering takes a snapshot from the library and hands it to a static drawing routine, which
 * picks the decay envelope for long tails and the waveform with its magnitude curve for short
 * ones. The static routines depend only on their arguments, so a snapshot can be drawn without a
 * view. The content key covers the build count, the dimmed flag and whether a sample rate is
 * known, which together decide when the picture is out of date.
 */
#include "editor/displays/IrView.h"

#include "ui_kit/DisplayContentKey.h"
#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>
#include <cmath>

namespace cindral::ui
{
namespace
{
    namespace palette = qrl::tarn::palette;

    // sign (v) sqrt |v|: lifts the quiet part of the waveform into view.
    float compress (float v) noexcept { return std::copysign (std::sqrt (std::fabs (v)), v); }

    // Builds one open curve from the envelope points, fills three shifted copies of it down to the
    // baseline, then strokes the curve itself on top.
    void drawEnvelope (juce::Graphics& g, const IrLibrary::Display& display, juce::Rectangle<float> area,
                       juce::Colour colour, bool dimmed)
    {
        const auto& points = display.envelopeDb;
        const auto n = points.size();
        // The 4 px below the baseline hold the lowest fill, which is shifted down by that much.
        // With a rise of height - 6, a 0 dB point lies 2 px below the area's top.
        const auto baseline = area.getBottom() - 4.0f;
        const auto rise = area.getHeight() - 6.0f;

        juce::Path curve;
        for (size_t i = 0; i < n; ++i)
        {
            // A single point would divide by zero, so it is placed at the left edge.
            const auto x =
                area.getX() + (n > 1 ? static_cast<float> (i) * area.getWidth() / static_cast<float> (n - 1) : 0.0f);
            // The range -60..0 dB maps to 0..1 of the rise: -30 dB lies halfway up, and anything
            // outside is held at the edge.
            const auto y = baseline - juce::jlimit (0.0f, 1.0f, (points[i] + 60.0f) / 60.0f) * rise;
            if (i == 0)
                curve.startNewSubPath (x, y);
            else
                curve.lineTo (x, y);
        }
        // The fill must drop to the baseline from where the curve really ends, which for a single
        // point is the left edge.
        const auto lastX = n > 1 ? area.getRight() : area.getX();

        for (int pass = 0; pass < 3; ++pass)
        {
            // The passes are shifted by 0, 2 and 4 px with top alphas of 0.2, 0.15 and 0.1, so the
            // fill softens downwards.
            const auto shift = 2.0f * static_cast<float> (pass);
            // The copy is closed for filling; the original stays open so that the later stroke
            // doesn't trace the baseline and sides.
            auto fill = curve;
            fill.lineTo (lastX, baseline);
            fill.lineTo (area.getX(), baseline);
            fill.closeSubPath();
            fill.applyTransform (juce::AffineTransform::translation (0.0f, shift));
            const auto alpha = 0.2f - 0.05f * static_cast<float> (pass);
            g.setGradientFill (juce::ColourGradient (colour.withAlpha (alpha), 0.0f, area.getY() + shift,
                                                     colour.withAlpha (0.0f), 0.0f, baseline + shift, false));
            g.fillPath (fill);
        }
        qrl::tarn::strokeWithGlow (g, curve, colour.withAlpha (static_cast<juce::uint8> (230)), 1.0f, 0.8f);
        qrl::tarn::drawAccentLine (g, area, baseline, dimmed ? 0.4f : 1.0f);

        qrl::tarn::drawSectionLabel (g, juce::String (display.lengthSeconds, 1) + " s",
                                     { area.getRight() - 60.0f, area.getY(), 60.0f, 12.0f },
                                     juce::Justification::centredRight, 0.7f);
    }

    // Layers a centre line, the waveform as one thin vertical bar per pair of values, and the
    // magnitude response as a line across the lower part.
    void drawShortResponse (juce::Graphics& g, const IrLibrary::Display& display, juce::Rectangle<float> area,
                            juce::Colour colour, bool dimmed)
    {
        const auto centreY = area.getY() + area.getHeight() / 2.0f;
        g.setColour (palette::accent.withAlpha (static_cast<juce::uint8> (0x1F)));
        g.fillRect (juce::Rectangle<float> (area.getX(), centreY - 0.5f, area.getWidth(), 1.0f));

        // The waveform holds interleaved low and high values, one pair per column; halving the
        // size leaves out an unpaired last value.
        const auto pairs = display.waveform.size() / 2;
        juce::RectangleList<float> segments;
        for (size_t k = 0; k < pairs; ++k)
        {
            // The square root is applied to both ends of the pair: a value of 0.01 is drawn at
            // 0.1, and 0.25 at 0.5.
            const auto low = compress (display.waveform[2 * k]);
            const auto high = compress (display.waveform[2 * k + 1]);
            const auto x =
                area.getX() +
                (pairs > 1 ? static_cast<float> (k) * area.getWidth() / static_cast<float> (pairs - 1) : 0.0f);
            // Screen y grows downwards, so the high value gives the top. Full scale reaches 45% of
            // the height either side of the centre.
            const auto top = centreY - high * 0.45f * area.getHeight();
            // The added half pixel, with the minimum height below, keeps a silent column visible
            // as a thin line.
            const auto bottom = centreY - low * 0.45f * area.getHeight() + 0.5f;
            segments.addWithoutMerging ({ x - 0.5f, top, 1.0f, std::max (bottom - top, 0.5f) });
        }
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (217)));
        g.fillRectList (segments);

        const auto& response = display.responseDb;
        const auto m = response.size();
        juce::Path line;
        for (size_t j = 0; j < m; ++j)
        {
            const auto x =
                area.getX() + (m > 1 ? static_cast<float> (j) * area.getWidth() / static_cast<float> (m - 1) : 0.0f);
            // The range -48..0 dB maps onto the bottom 35% of the area, so -24 dB lies 17.5% up.
            const auto y =
                area.getBottom() - juce::jlimit (0.0f, 1.0f, (response[j] + 48.0f) / 48.0f) * 0.35f * area.getHeight();
            if (j == 0)
                line.startNewSubPath (x, y);
            else
                line.lineTo (x, y);
        }
        g.setColour (palette::accentLight.withAlpha (dimmed ? 0.15f : 0.35f));
        g.strokePath (line, juce::PathStrokeType (1.0f));

        qrl::tarn::drawSectionLabel (g, "60 ms", { area.getRight() - 60.0f, area.getY(), 60.0f, 12.0f },
                                     juce::Justification::centredRight, 0.7f);
    }
} // namespace

IrView::IrView (IrLibrary& irLibrary, int slotIndex)
    : library (irLibrary)
    , slot (slotIndex)
{
}

// Only the flag is stored here; it reaches the screen through the content key and the next render.
void IrView::setDimmed (bool shouldBeDimmed) { dimmed = shouldBeDimmed; }

std::uint64_t IrView::contentKey()
{
    // The sample rate flag is part of the key because it switches the status text between building
    // and no audio device even when no build has completed.
    return qrl::tarn::displayContentKey (
        { static_cast<double> (library.completedBuilds()), dimmed ? 1.0 : 0.0, library.hasSampleRate() ? 1.0 : 0.0 });
}

juce::String IrView::statusText (const IrLibrary::Display* display, bool audioRunning)
{
    // The null test must come first, since the index is read through the pointer. A negative index
    // counts as no build yet, whatever the status says.
    if (display == nullptr || display->irIndex < 0)
        return audioRunning ? "Building..." : "No audio device running";
    switch (display->status)
    {
        case IrLibrary::Display::missing:
            return "Missing  /  load to relink";
        case IrLibrary::Display::noFile:
            return "No file loaded";
        case IrLibrary::Display::invalid:
            return display->message;
        // Any other status gets here only when the caller found no envelope to draw, so it reads
        // as still building.
        default:
            return "Building...";
    }
}

void IrView::drawDisplay (juce::Graphics& g, juce::Rectangle<float> bounds, const IrLibrary::Display* display,
                          bool dimmed, bool audioRunning)
{
    qrl::tarn::drawPanel (g, bounds, 0.8f);
    const juce::Rectangle<float> area (10.0f, 12.0f, std::max (bounds.getWidth() - 20.0f, 0.0f),
                                       std::max (bounds.getHeight() - 24.0f, 0.0f));
    // Dimming swaps the main colour here; the drawing routines also take the flag to lower the
    // alpha of their secondary lines.
    const auto colour = dimmed ? palette::textMuted : palette::accent;

    // The envelope must have points even for a short response, which is drawn from other data;
    // without them the status text is shown.
    if (display != nullptr && display->irIndex >= 0 && !display->envelopeDb.empty())
    {
        if (display->longTail)
            drawEnvelope (g, *display, area, colour, dimmed);
        else
            drawShortResponse (g, *display, area, colour, dimmed);
        return;
    }

    g.setColour (palette::textSecondary.withAlpha (static_cast<juce::uint8> (0xCC)));
    qrl::tarn::drawTrackedText (g, statusText (display, audioRunning), area,
                                qrl::tarn::withTracking (qrl::tarn::serifFont (10.0f), 0.25f),
                                juce::Justification::centred);
}

void IrView::render (juce::Graphics& g, juce::Rectangle<float> bounds, double)
{
    // The snapshot stays alive for the whole render even if the builder publishes a newer one.
    const auto display = library.display (slot);
    drawDisplay (g, bounds, display.get(), dimmed, library.hasSampleRate());
}
} // namespace cindral::ui
