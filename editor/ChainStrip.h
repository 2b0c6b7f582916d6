#pragma once

#include "editor/EditorStage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace cindral::ui
{
// What one tile of the chain strip says about its stage.
struct StageRecord
{
    juce::String title;
    juce::String detail;       // shown while the stage is active
    bool active = false;       // the stage's switch is on
    float level = -1.0f;       // 0..1 level bar; below 0 draws no bar
    juce::String inactiveText; // shown instead of detail while the stage is off

    // Same texts and flag, level within 0.003.
    bool sameAs (const StageRecord& other) const noexcept;
};

// The six stage tiles under the header: a summary of each stage, the panel
// selector of the editor and a power switch per stage. Message thread.
class ChainStrip : public juce::Component
{
public:
    static constexpr int numStages = ui::numStages;

    ChainStrip();

    std::function<void (int)> onSelect;
    std::function<void (int)> onToggle;
    // The stage whose panel is shown; the editor sets it and repaints.
    int selected = indexOf (Stage::ir);

    // Stores and repaints, unless the record shows what the stored one shows
    // (same texts and flag, level bar within the same pixel).
    void setStage (int index, const StageRecord& record);
    const StageRecord& getStage (int index) const;
    int getHovered() const noexcept { return hovered; }
    int getHoveredSwitch() const noexcept { return hoveredSwitch; }

    // Tile geometry for a strip of this width.
    float tileWidth() const noexcept;
    float tileX (int index) const noexcept;
    // Stage whose tile (or, for switchAt, power switch zone) lies under position; -1 when none.
    int tileAt (juce::Point<float> position) const noexcept;
    int switchAt (juce::Point<float> position) const noexcept;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

private:
    void paintTile (juce::Graphics& g, int index) const;
    float levelBarWidth() const noexcept;
    int levelPixels (float level) const noexcept;
    void paintArrow (juce::Graphics& g, int index) const;

    std::array<StageRecord, numStages> stages;
    int hovered = -1;
    int hoveredSwitch = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainStrip)
};
} // namespace cindral::ui
