#pragma once

// Renders a component and records every glyph drawn: the height of its font
// on screen and where it sits, so that tests can find the smallest text that
// actually reaches the pixels (whatever fitting, shrinking or scaling led to it).

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <vector>

namespace texttest
{
struct Glyph
{
    float height;                // font height in pixels, transforms applied
    juce::Point<float> position; // in the painting component's coordinates
};

class RecordingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    RecordingRenderer (const juce::Image& image, std::vector<Glyph>& out)
        : juce::LowLevelGraphicsSoftwareRenderer (image)
        , glyphs (out)
    {
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        const auto verticalScale = std::hypot (transform.mat01, transform.mat11);
        glyphs.push_back ({ getFont().getHeight() * verticalScale * getPhysicalPixelScaleFactor(),
                            { transform.getTranslationX(), transform.getTranslationY() } });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

private:
    std::vector<Glyph>& glyphs;
};

// Paints component with its children at scale 1 and returns the glyphs drawn.
inline std::vector<Glyph> recordGlyphs (juce::Component& component, juce::Image* picture = nullptr)
{
    std::vector<Glyph> glyphs;
    juce::Image image (juce::Image::ARGB, std::max (1, component.getWidth()), std::max (1, component.getHeight()),
                       true);
    {
        RecordingRenderer renderer (image, glyphs);
        juce::Graphics g (renderer);
        component.paintEntireComponent (g, false);
    }
    if (picture != nullptr)
        *picture = image;
    return glyphs;
}

inline float smallestHeight (const std::vector<Glyph>& glyphs)
{
    auto smallest = 1.0e9f;
    for (const auto& glyph : glyphs)
        smallest = std::min (smallest, glyph.height);
    return smallest;
}
} // namespace texttest
