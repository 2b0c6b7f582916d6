#pragma once

#include "presets/PresetManager.h"
#include "ui_kit/TarnlightTextButton.h"
#include "ui_kit/presets/PresetView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qrl::tarn
{
// The header's preset read-out: the current preset's name with its modified mark and badge, arrows that
// step through the browser's list, and a name area that opens the browser. It polls the manager every
// 100 ms and repaints only when what it shows changes. A step's message (a failure, or the notes of a load)
// is shown in the badge row, the whole message as the tooltip, until the next step or until another preset
// becomes current. Message thread only.
class TarnlightPresetBar : public juce::Component, public juce::TooltipClient, private juce::Timer
{
public:
    TarnlightPresetBar (presets::PresetManager& manager, PresetView& view);
    ~TarnlightPresetBar() override;

    // Called when the name area is clicked.
    std::function<void()> onOpenBrowser;
    // Receives the message of every step's result (may be empty). Optional.
    std::function<void (const juce::String& message)> onMessage;

    // Re-reads the manager; repaints when the name, badge or modified mark changed.
    void refresh();

    // Loads the previous (-1) or next (+1) preset of the browser's list.
    presets::PresetResult step (int direction);

    const juce::String& getDisplayName() const noexcept { return displayName; }
    const juce::String& getBadge() const noexcept { return badge; }
    // The message of the last step while the badge row shows it; empty otherwise.
    const juce::String& getStepMessage() const noexcept { return stepMessage; }
    bool isShowingModified() const noexcept { return modified; }
    bool isHovered() const noexcept { return hovered; }
    // The result of the last step (code 0 and no message before the first).
    const presets::PresetResult& getLastStepResult() const noexcept { return lastStep; }
    juce::Rectangle<int> getNameArea() const noexcept { return nameArea; }

    // The whole of a step's message, which the badge row may have to elide.
    juce::String getTooltip() override { return stepMessage; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    void timerCallback() override;
    void setHovered (bool shouldBeHovered);
    void showStepMessage (const juce::String& message, bool failed);

    presets::PresetManager& manager;
    PresetView& view;
    TarnlightTextButton previousButton{ {}, 9.5f };
    TarnlightTextButton nextButton{ {}, 9.5f };

    juce::String displayName;
    juce::String badge;
    bool modified = false;
    bool hovered = false;
    juce::Rectangle<int> nameArea;
    presets::PresetResult lastStep;
    juce::String stepMessage;
    juce::String stepMessageKey; // the current preset when the message came
    bool stepFailed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnlightPresetBar)
};
} // namespace qrl::tarn
