#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cindral::ui
{
// The size the player gives the editor: the 1024 x 600 design scaled from 75 %
// to 200 % at its own aspect ratio, kept per instance in the plug-in state as
// the attribute qrl::state::editor::width (absent until the editor is first resized).
namespace editorsize
{
    constexpr int designWidth = 1024;
    constexpr int designHeight = 600;
    constexpr double minScale = 0.75;
    constexpr double maxScale = 2.0;

    // The height that goes with a width at the design's aspect ratio.
    int heightFor (int width) noexcept;

    // The stored width clamped to the scale range; the design width when none
    // is stored or the value is not a number.
    int storedWidth (const juce::ValueTree& state);

    // Stores width unless it is already the stored (or, with none stored, the design) width.
    void store (juce::ValueTree& state, int width);

    // Limits a constrainer to the scale range at the fixed aspect ratio.
    void configure (juce::ComponentBoundsConstrainer& constrainer);
} // namespace editorsize
} // namespace cindral::ui
