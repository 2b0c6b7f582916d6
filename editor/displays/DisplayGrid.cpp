/*
 * Draws evenly spaced grid lines across a box, first the vertical ones, then the horizontal ones.
 */
#include "editor/displays/DisplayGrid.h"

#include "ui_kit/TarnlightPalette.h"

namespace cindral::ui
{
void drawDisplayGrid (juce::Graphics& g, juce::Rectangle<float> box, int columns, int rows)
{
    g.setColour (qrl::tarn::palette::divider.withAlpha (static_cast<juce::uint8> (0x8C)));
    // Four columns need five lines, hence the <=. Both counts must be at least 1, because they are
    // divisors below.
    for (int i = 0; i <= columns; ++i)
    {
        const auto x = box.getX() + box.getWidth() * static_cast<float> (i) / static_cast<float> (columns);
        // Shifting by half the 0.6 pixel thickness centres the line on its position.
        g.fillRect (juce::Rectangle<float> (x - 0.3f, box.getY(), 0.6f, box.getHeight()));
    }
    for (int i = 0; i <= rows; ++i)
    {
        const auto y = box.getY() + box.getHeight() * static_cast<float> (i) / static_cast<float> (rows);
        g.fillRect (juce::Rectangle<float> (box.getX(), y - 0.3f, box.getWidth(), 0.6f));
    }
}
} // namespace cindral::ui
