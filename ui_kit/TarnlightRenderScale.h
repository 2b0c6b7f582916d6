#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace qrl::tarn
{
// The physical pixel density of the context, clamped to 1..4: the scale at
// which cached renderings are made so that they stay sharp.
float renderScale (juce::Graphics& g);

// A cleared ARGB image of round(size * scale) pixels (at least 1 x 1) into which
// draw paints in logical coordinates.
juce::Image makeScaledImage (juce::Rectangle<int> logicalBounds, float scale,
                             const std::function<void (juce::Graphics&)>& draw);
} // namespace qrl::tarn
