#pragma once

namespace cindral::ui
{
// The chain's six stages in strip order, each with a tile in the chain strip
// and a panel of its own. A stage's index is what the strip reports and what
// the plug-in state stores as the shown panel.
enum class Stage
{
    input,
    drive,
    amp,
    ir,
    eq,
    output
};

inline constexpr int numStages = 6;
static_assert (static_cast<int> (Stage::output) == numStages - 1, "numStages counts every stage");

constexpr int indexOf (Stage stage) noexcept { return static_cast<int> (stage); }

// The stage at index, clamped into the six (a stored index may be anything).
constexpr Stage stageAt (int index) noexcept
{
    return static_cast<Stage> (index < 0 ? 0 : (index < numStages ? index : numStages - 1));
}
} // namespace cindral::ui
