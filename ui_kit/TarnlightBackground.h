#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrl::tarn
{
// The editor's painted ground: a dark gradient, a mist of warm light, two
// branch-and-blossom ornaments, a vignette and film grain. Rendered once per
// size and display scale; every other paint reuses the image.
class TarnlightBackground : public juce::Component
{
public:
    // variant seeds the ornament and the mist: the same variant always gives the same picture.
    explicit TarnlightBackground (int variant);

    int getVariant() const noexcept { return variant; }
    // The rendering the last paint used (invalid before the first paint).
    const juce::Image& getCachedImage() const noexcept { return cache; }

    void paint (juce::Graphics& g) override;

private:
    void render (juce::Graphics& g, float width, float height) const;
    static void drawBotanical (juce::Graphics& g, juce::Point<float> origin, float size, float direction, int seed,
                               float alpha);

    int variant;
    juce::Image cache;
    float cachedScale = 0.0f;
    juce::Rectangle<int> cachedBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnlightBackground)
};
} // namespace qrl::tarn
