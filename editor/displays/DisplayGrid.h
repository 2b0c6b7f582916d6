#pragma once

#include <juce_graphics/juce_graphics.h>

namespace cindral::ui
{
// The analysis displays' grid: the box divided into columns and rows by lines
// 0.6 pixels wide in the divider colour at alpha 0x8C (the box's own edges included).
void drawDisplayGrid (juce::Graphics& g, juce::Rectangle<float> box, int columns, int rows);
} // namespace cindral::ui
