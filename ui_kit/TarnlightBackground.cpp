/*
 * Paints the editor's backdrop into an image and redraws that image until the size or display
 * scale changes. render() stacks the layers from back to front, and drawBotanical() grows each
 * ornament as a recursive tree, collecting the branch tips first and scattering blossoms on them
 * afterwards. The ornaments' shapes come from one seeded generator per call, so the order of the
 * draws is part of the picture: adding, removing or swapping one changes everything drawn after
 * it.
 */
#include "ui_kit/TarnlightBackground.h"

#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightRenderScale.h"
#include "ui_kit/TarnlightTextures.h"

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace qrl::tarn
{
TarnlightBackground::TarnlightBackground (int seedVariant)
    : variant (seedVariant)
{
    // An opaque component promises to cover its whole area, because JUCE then skips painting what
    // lies behind it. The full-size gradient fill in render() is there to keep that promise.
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

void TarnlightBackground::paint (juce::Graphics& g)
{
    const auto scale = renderScale (g);
    const auto bounds = getLocalBounds();
    // The scale is compared as well as the bounds, since moving to a display of another density
    // changes the pixels needed but not the logical size.
    if (!cache.isValid() || !juce::approximatelyEqual (scale, cachedScale) || bounds != cachedBounds)
    {
        cache = makeScaledImage (bounds, scale,
                                 [this, bounds] (juce::Graphics& imageGraphics) {
                                     render (imageGraphics, static_cast<float> (bounds.getWidth()),
                                             static_cast<float> (bounds.getHeight()));
                                 });
        cachedScale = scale;
        cachedBounds = bounds;
    }
    g.drawImage (cache, bounds.toFloat());
}

void TarnlightBackground::render (juce::Graphics& g, float width, float height) const
{
    const juce::Rectangle<float> all{ 0.0f, 0.0f, width, height };

    g.setGradientFill (juce::ColourGradient (palette::background.brighter (0.04f), 0.0f, 0.0f,
                                             palette::background.darker (0.12f), 0.0f, height, false));
    g.fillRect (all);

    g.drawImage (detail::makeMistImage (variant), all);

    // The seeds differ per corner so that the two ornaments are not mirror images: variant 1 gives
    // 10 on the left and 18 on the right. The right one is under half the size, much fainter, and
    // leans left through direction -1.
    drawBotanical (g, { 0.0f, height }, 0.44f * height, 1.0f, 7 * variant + 3, 1.0f);
    drawBotanical (g, { width, height }, 0.2f * height, -1.0f, 13 * variant + 5, 0.22f);

    // Radial: the second point sets the radius. At 1000 x 600 that is about 574, so the middle
    // stays clear out to about 316 and the top corners, 560 away, are almost fully shaded.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, 0.5f * width, 0.42f * height,
                                   juce::Colours::black.withAlpha (static_cast<juce::uint8> (128)), 0.0f,
                                   -0.05f * height, true);
    vignette.addColour (0.55, juce::Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.fillRect (all);

    g.setTiledImageFill (detail::grainTile(), 0, 0, 0.07f);
    g.fillRect (all);

    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (9)));
    g.drawRect (all, 1.0f);
}

void TarnlightBackground::drawBotanical (juce::Graphics& g, juce::Point<float> origin, float size, float direction,
                                         int seed, float alpha)
{
    struct Tip
    {
        float x, y, weight;
    };

    std::mt19937 generator (static_cast<std::uint32_t> (seed));
    const auto draw = [&generator] { return static_cast<float> (detail::unitUniform (generator)); };

    juce::Path stems;
    std::vector<Tip> tips;

    // Angles are in radians from straight up, clockwise.
    std::function<void (juce::Point<float>, float, float, int)> grow;
    // Held in a std::function because the lambda calls itself by name.
    grow = [&] (juce::Point<float> start, float angle, float length, int depth)
    {
        const auto bend = (draw() - 0.5f) * 0.35f;
        const juce::Point<float> end{ start.x + length * std::sin (angle), start.y - length * std::cos (angle) };
        // The offset is at right angles to the branch, at most about 5 % of its length to either
        // side, so stems curve slightly without moving their ends.
        const auto control = (start + end) * 0.5f + juce::Point<float>{ 0.3f * length * bend * std::cos (angle),
                                                                        0.3f * length * bend * std::sin (angle) };
        stems.startNewSubPath (start);
        stems.quadraticTo (control, end);

        // Starting at depth 4, a stem has at most 3 * 3 * 3 * 3 = 81 tips. The length test ends
        // small ornaments sooner, before their twigs shrink to specks.
        if (depth == 0 || length < 6.0f)
        {
            tips.push_back ({ end.x, end.y, draw() + 1.0f });
            return;
        }

        const auto children = draw() >= 0.5f ? 3 : 2;
        for (int i = 0; i < children; ++i)
        {
            const auto childLength = (0.25f * draw() + 0.55f) * length;
            const auto childAngle = angle + 1.1f * (draw() - 0.5f);
            grow (end, childAngle, childLength, depth - 1);
        }
    };

    for (int stem = 0; stem < 4; ++stem)
    {
        // Drawn in separate statements because C++ leaves the evaluation order of function
        // arguments open; inside the call the values could be swapped between compilers.
        const auto u1 = draw();
        const auto u2 = draw();
        const auto u3 = draw();
        grow ({ origin.x + size * direction * 0.12f * u1, origin.y }, (0.35f * u2 + 0.05f) * direction,
              (0.1f * u3 + 0.24f) * size, 4);
    }

    g.setColour (palette::accentDeep.darker (0.5f).withAlpha (0.5f * alpha));
    g.strokePath (stems, juce::PathStrokeType (0.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    for (const auto& tip : tips)
    {
        const auto count = 3 + static_cast<int> (std::floor (5.0f * draw()));
        for (int i = 0; i < count; ++i)
        {
            const auto uy = draw();
            const auto ux = draw();
            const auto us = draw();
            // With draws from 0 to 1 and a tip weight of 1 to 2, c runs from 0.55 to 2.8. The
            // faint halo is 6c wide and the blossom painted over it 2c.
            const auto c = (0.85f * us + 0.55f) * tip.weight;
            const juce::Point<float> centre{ tip.x + 7.0f * (ux - 0.5f), tip.y + 5.0f * (uy - 0.5f) };

            g.setColour (palette::accent.withAlpha (0.035f * alpha));
            g.fillEllipse (juce::Rectangle<float> (6.0f * c, 6.0f * c).withCentre (centre));

            const auto mix = draw();
            const auto opacity = (0.3f * draw() + 0.22f) * alpha;
            g.setColour (palette::accent.interpolatedWith (palette::accentLight, mix).withAlpha (opacity));
            g.fillEllipse (juce::Rectangle<float> (2.0f * c, 2.0f * c).withCentre (centre));
        }
    }
}
} // namespace qrl::tarn
