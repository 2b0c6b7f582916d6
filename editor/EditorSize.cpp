/*
 * Reads and writes the editor's width in the plug-in state and derives the height from it. For the
 * 1024 x 600 design the limits come to 768 x 450 and 2048 x 1200.
 */
#include "editor/EditorSize.h"

#include "presets/StateNames.h"

#include <cmath>

namespace cindral::ui::editorsize
{
namespace
{
    constexpr double aspect = static_cast<double> (designWidth) / static_cast<double> (designHeight);
    const int minWidth = static_cast<int> (std::lround (designWidth * minScale));
    const int maxWidth = static_cast<int> (std::lround (designWidth * maxScale));
} // namespace

int heightFor (int width) noexcept { return static_cast<int> (std::lround (static_cast<double> (width) / aspect)); }

int storedWidth (const juce::ValueTree& state)
{
    const auto value = state.getProperty (qrl::state::editor::width);
    const auto width = static_cast<double> (value);
    // Text that is not a number reads as 0 and so falls back to the design width too; a stored
    // 5000 is clamped to 2048 below.
    if (value.isVoid() || !std::isfinite (width) || width <= 0.0)
        return designWidth;
    return juce::jlimit (minWidth, maxWidth, static_cast<int> (std::lround (width)));
}

void store (juce::ValueTree& state, int width)
{
    // The null undo manager keeps a resize out of undo.
    if (width != storedWidth (state))
        state.setProperty (qrl::state::editor::width, width, nullptr);
}

void configure (juce::ComponentBoundsConstrainer& constrainer)
{
    constrainer.setFixedAspectRatio (aspect);
    constrainer.setSizeLimits (minWidth, heightFor (minWidth), maxWidth, heightFor (maxWidth));
}
} // namespace cindral::ui::editorsize
