/*
 * Draws a thin track between the letters A and B, with a dot at the morph position and each end
 * brightened by its slot's weight. The values are set through update, which requests a repaint
 * only after a large enough change, and paint works from what is stored.
 */
#include "editor/MorphBar.h"

#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>
#include <cmath>

namespace cindral
{
namespace palette = qrl::tarn::palette;

CindralEditor::MorphBar::MorphBar()
{
    setInterceptsMouseClicks (false, false);
    setTitle ("Morph");
}

bool CindralEditor::MorphBar::update (float newWeightA, float newWeightB, float newMorph)
{
    // Differences are taken from the last stored values, so slow drift still adds up: morph moving
    // by 0.0004 a call is stored on the third, at 0.0012.
    if (std::abs (newWeightA - weightA) <= 0.005f && std::abs (newWeightB - weightB) <= 0.005f &&
        std::abs (newMorph - morph) <= 0.001f)
        return false;
    weightA = newWeightA;
    weightB = newWeightB;
    morph = newMorph;
    repaint();
    return true;
}

void CindralEditor::MorphBar::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto y0 = (h - 2.0f) / 2.0f;
    const auto strengthA = juce::jlimit (0.0f, 1.0f, weightA);
    const auto strengthB = juce::jlimit (0.0f, 1.0f, weightB);

    g.setColour (palette::track);
    g.fillRect (juce::Rectangle<float> (20.0f, y0, w - 40.0f, 2.0f));

    // Each end keeps an alpha of at least 0.2, so a silent slot stays faintly visible; a weight of
    // 0.5 gives 0.6.
    g.setGradientFill (juce::ColourGradient (palette::accent.withAlpha (strengthA * 0.8f + 0.2f), 20.0f, y0,
                                             palette::accent.withAlpha (strengthB * 0.8f + 0.2f), w - 20.0f, y0,
                                             false));
    g.fillRect (juce::Rectangle<float> (20.0f, y0 - 0.5f, std::max (0.0f, w - 40.0f), 3.0f));

    g.setColour (palette::accentLight);
    // morph is not clamped here and must stay within 0..1 to keep the dot on the track. At width
    // 240, 0.25 puts its centre at x = 70.
    g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre ({ 20.0f + (w - 40.0f) * morph, y0 + 1.0f }));

    const auto font = qrl::tarn::withTracking (qrl::tarn::serifFont (11.0f, juce::Font::bold), 0.2f);
    g.setColour (palette::textPrimary.withAlpha (strengthA * 0.6f + 0.4f));
    qrl::tarn::drawTrackedText (g, "A", { 0.0f, 0.0f, 16.0f, h }, font, juce::Justification::centred);
    g.setColour (palette::textPrimary.withAlpha (strengthB * 0.6f + 0.4f));
    qrl::tarn::drawTrackedText (g, "B", { w - 16.0f, 0.0f, 16.0f, h }, font, juce::Justification::centred);
}
} // namespace cindral
