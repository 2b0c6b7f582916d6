#pragma once

#include "core/CindralProcessor.h"
#include "editor/ChainStrip.h"
#include "editor/EditorPanels.h"
#include "editor/HeaderTools.h"
#include "editor/MidiLearnMenu.h"
#include "editor/displays/GateHistory.h"
#include "ui_kit/TarnlightEditor.h"
#include "ui_kit/TarnlightToggleButton.h"
#include "ui_kit/presets/TarnlightPresetUi.h"

#include <array>
#include <memory>
#include <vector>

namespace cindral
{
// The product window: header with preset bar and bypass, the signal-chain
// strip and one of six panels (INPUT, DRIVE, AMP, IR, EQ, OUTPUT). It reaches
// the processor only through the parameter tree, the preset manager, the IR
// library's snapshots and the engine's published meter values, and polls them
// on a 33 ms timer. While the preset browser is open, the strip and the panel
// under it are hidden, so nothing it covers repaints. Message thread.
class CindralEditor : public qrl::tarn::TarnlightEditor, public juce::Timer, private juce::ComponentListener
{
public:
    class MorphBar;
    class StatusView;

    static constexpr int numPanels = ui::numStages; // one per stage
    static constexpr ui::Stage defaultPanel = ui::Stage::ir;
    static constexpr int editorWidth = 1024;
    static constexpr int editorHeight = 600;
    static constexpr int timerIntervalMs = 33;

    explicit CindralEditor (CindralProcessor& processor);
    ~CindralEditor() override;

    // Shows panel index (clamped to 0..5), hides the others, selects its stage
    // in the strip and stores the choice in the plug-in state.
    void showPanel (int index);
    int getShownPanel() const noexcept { return shownPanel; }

    // Rebuilds the strip's six tiles from the parameters and meters.
    void refreshChainStrip();

    // One 33 ms poll: meters, gate history, morph bar, status view, strip.
    void timerCallback() override;

    // Lays the scaled layout out and remembers a size the player or the host chose.
    void resized() override;

    // The undo keys (see HeaderTools::handleKey).
    bool keyPressed (const juce::KeyPress& key) override;

    ui::ChainStrip& getChainStrip() noexcept { return chainStrip; }
    MorphBar& getMorphBar() noexcept { return *morphBar; }
    StatusView& getStatusView() noexcept { return *statusView; }
    qrl::tarn::TarnlightPresetUi& getPresetUi() noexcept { return presetUi; }
    qrl::tarn::TarnlightBypassButton& getBypassSwitch() noexcept { return bypassSwitch; }
    ui::HeaderTools& getHeaderTools() noexcept { return headerTools; }
    const ui::GateHistory& getGateHistory() const noexcept { return gateHistory; }
    ui::InputPanel& getInputPanel() noexcept { return inputPanel; }
    ui::IrPanel& getIrPanel() noexcept { return irPanel; }
    ui::AmpPanel& getAmpPanel() noexcept { return ampPanel; }
    ui::OutputPanel& getOutputPanel() noexcept { return outputPanel; }
    juce::TooltipWindow& getTooltipWindow() noexcept { return tooltipWindow; }

    ui::MidiLearnMenu& getMidiLearnMenu() noexcept { return *midiLearnMenu; }

    // Every component of a panel, the editor's own members included.
    std::vector<juce::Component*> panelComponents (int index) const;
    // The control bound to a parameter, null when there is none.
    juce::Component* controlFor (const juce::String& parameterID);

private:
    void layoutContent() override;
    const ui::EditorPanel& panel (ui::Stage stage) const;
    void toggleStage (int stageIndex);
    void componentVisibilityChanged (juce::Component& component) override;
    // Shows the shown panel's components and the strip unless the browser covers them.
    void updateVisibility();

    CindralProcessor& processor;
    juce::AudioProcessorValueTreeState& state;
    ui::GateHistory gateHistory;

    qrl::tarn::TarnlightPresetUi presetUi;
    qrl::tarn::TarnlightBypassButton bypassSwitch;
    ui::HeaderTools headerTools;
    ui::ChainStrip chainStrip;

    ui::InputPanel inputPanel;
    ui::DrivePanel drivePanel;
    ui::AmpPanel ampPanel;
    ui::IrPanel irPanel;
    ui::EqPanel eqPanel;
    ui::OutputPanel outputPanel;

    std::unique_ptr<MorphBar> morphBar;
    std::unique_ptr<StatusView> statusView;

    // Shows the tooltips that controls and preset rows set; inside the editor, as a plug-in window needs.
    juce::TooltipWindow tooltipWindow{ this, 700 };

    int shownPanel = -1;
    juce::ComponentBoundsConstrainer sizeLimits;
    bool sizeRestored = false;

    // Last, so its hooks leave the controls before they go.
    std::unique_ptr<ui::MidiLearnMenu> midiLearnMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CindralEditor)
};
} // namespace cindral
