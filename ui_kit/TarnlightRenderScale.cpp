/*
 * Chooses the pixel density for cached renderings and makes the images, so that a caller can draw
 * once in logical coordinates and reuse the result.
 */
#include "ui_kit/TarnlightRenderScale.h"

#include <algorithm>

namespace qrl::tarn
{
float renderScale (juce::Graphics& g)
{
    return juce::jlimit (1.0f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
}

juce::Image makeScaledImage (juce::Rectangle<int> logicalBounds, float scale,
                             const std::function<void (juce::Graphics&)>& draw)
{
    const auto width = std::max (1, juce::roundToInt (static_cast<float> (logicalBounds.getWidth()) * scale));
    const auto height = std::max (1, juce::roundToInt (static_cast<float> (logicalBounds.getHeight()) * scale));
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // At scale 2 a 100 x 50 area becomes a 200 x 100 image, in which draw still works in 100 x 50.
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return image;
}
} // namespace qrl::tarn
