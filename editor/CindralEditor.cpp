/*
 * Builds the window, wires its controls to the processor and keeps the display current. Two paths
 * drive it: user actions go through callbacks into showPanel, toggleStage or the processor, and a
 * timer pulls meter values, which refreshChainStrip condenses into tile records. Which components
 * show depends on shownPanel and on whether the preset browser is open, and updateVisibility is
 * the one place that combines the two. The plug-in state holds the panel index and window width,
 * so a reopened editor comes back as it was left.
 */
#include "editor/CindralEditor.h"

#include "editor/EditorSize.h"
#include "editor/IrChoices.h"
#include "editor/MorphBar.h"
#include "editor/StageModel.h"
#include "editor/StatusView.h"
#include "presets/StateNames.h"
#include "ui_kit/TarnlightParameterHelpers.h"

#include <cindral_product.h>
#include <cmath>

namespace cindral
{
namespace
{
    // Returns a reference so that the initialiser list can hand the manager straight to the preset
    // interface.
    qrl::presets::PresetManager& managerOf (CindralProcessor& processor)
    {
        auto* manager = processor.presetManager();
        // The product processor creates its preset manager in its constructor.
        jassert (manager != nullptr);
        return *manager;
    }
} // namespace

CindralEditor::CindralEditor (CindralProcessor& owner)
    : qrl::tarn::TarnlightEditor (owner, product::name, "Experimental Guitar Processor", product::version)
    , processor (owner)
    , state (owner.parameters)
    , presetUi (managerOf (owner), owner.editorSession)
    , bypassSwitch (owner.parameters, "bypass", "Bypass")
    , headerTools (owner)
    , inputPanel (owner.parameters, gateHistory)
    , drivePanel (owner.parameters)
    , ampPanel (owner.parameters, owner.getCapture(),
                [&owner] (const juce::File& file, juce::String& error) { return owner.loadCapture (file, error); })
    , irPanel (owner.parameters, owner.getLibrary(),
               [&owner] (int slot, const juce::File& file, ui::IrSlotCard::LoadDone done)
               { owner.loadUserIrInBackground (slot, file, std::move (done)); })
    , eqPanel (owner.parameters)
    , outputPanel (owner.parameters)
{
    getHeader().setDividers ({ 583.0f, 925.0f });
    getHeader().textWidth = 652.0f;
    getHeader().repaint();
    // Both must exist before the panel loop below, since panelComponents leaves out whichever is
    // still null and it would then not be added as a child.
    morphBar = std::make_unique<MorphBar>();
    statusView = std::make_unique<StatusView> (owner);

    irPanel.cardA.rememberFolderIn (owner.editorSession);
    irPanel.cardB.rememberFolderIn (owner.editorSession);
    inputPanel.tunerSwitch.onChange = [this] (bool) { updateVisibility(); };
    // The initial state is set before the hook is assigned, so restoring it cannot write back to
    // the processor.
    inputPanel.tunerMute.setOn (owner.tunerMutes());
    inputPanel.tunerMute.onChange = [&owner] (bool on) { owner.setTunerMutes (on); };
    // Each click steps from the processor's current reference by 1.0, so the buttons keep no value
    // of their own.
    inputPanel.referenceDown.onClick = [&owner] { owner.setTunerReference (owner.tunerReference() - 1.0); };
    inputPanel.referenceUp.onClick = [&owner] { owner.setTunerReference (owner.tunerReference() + 1.0); };

    // Every parameter control offers MIDI learn on a right click.
    midiLearnMenu = std::make_unique<ui::MidiLearnMenu> (owner.getMidiLearn());
    // Parameters without an ID, and those for which controlFor finds no control, are skipped.
    for (auto* parameter : owner.getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (auto* control = controlFor (withID->paramID))
                midiLearnMenu->attach (*control, withID->paramID);

    chainStrip.onSelect = [this] (int stage) { showPanel (stage); };
    chainStrip.onToggle = [this] (int stage) { toggleStage (stage); };

    addAndMakeVisible (bypassSwitch);
    addAndMakeVisible (headerTools);
    setWantsKeyboardFocus (true);
    addAndMakeVisible (chainStrip);
    // Added hidden; showPanel further down makes one panel visible.
    for (int index = 0; index < numPanels; ++index)
        for (auto* component : panelComponents (index))
            addChildComponent (component);
    addAndMakeVisible (presetUi.bar());
    // Added after the strip and panels so that it lies above them when it opens.
    addChildComponent (presetUi.browser());

    sendLookAndFeelChange();
    setDesignSize (editorWidth, editorHeight);
    ui::editorsize::configure (sizeLimits);
    setConstrainer (&sizeLimits);
    setResizable (true, true);
    // Read before setSize, while sizeRestored is still false. The sizing calls here can reach
    // resized, which would otherwise overwrite the stored width before it has been applied.
    const auto width = ui::editorsize::storedWidth (state.state);
    setSize (width, ui::editorsize::heightFor (width));
    sizeRestored = true;

    // Without a stored panel the default is used, and showPanel clamps an index out of range.
    showPanel (static_cast<int> (state.state.getProperty (qrl::state::editor::panel, ui::indexOf (defaultPanel))));

    presetUi.browser().addComponentListener (this);

    // Fills the tiles at once instead of leaving them blank until the first tick. The timer starts
    // last because its callback uses morphBar and statusView without a null check.
    refreshChainStrip();
    startTimer (timerIntervalMs);
}

CindralEditor::~CindralEditor()
{
    // The processor outlives the editor, so the tuner tap is switched off here; otherwise it would
    // stay active with no view reading it.
    stopTimer();
    processor.getTunerTap().setActive (false);
    presetUi.browser().removeComponentListener (this);
}

const ui::EditorPanel& CindralEditor::panel (ui::Stage stage) const
{
    switch (stage)
    {
        case ui::Stage::input:
            return inputPanel;
        case ui::Stage::drive:
            return drivePanel;
        case ui::Stage::amp:
            return ampPanel;
        case ui::Stage::ir:
            return irPanel;
        case ui::Stage::eq:
            return eqPanel;
        case ui::Stage::output:
            break;
    }
    return outputPanel;
}

// The morph bar and status view belong to the editor, not to a panel. Adding them here lets one
// list serve both the parenting and the visibility of everything on a panel.
std::vector<juce::Component*> CindralEditor::panelComponents (int index) const
{
    auto components = panel (ui::stageAt (index)).components();
    if (index == ui::indexOf (ui::Stage::ir) && morphBar != nullptr)
        components.push_back (morphBar.get());
    if (index == ui::indexOf (ui::Stage::output) && statusView != nullptr)
        components.push_back (statusView.get());
    return components;
}

juce::Component* CindralEditor::controlFor (const juce::String& parameterID)
{
    // The bypass switch sits in the header, so no panel is asked for it.
    if (parameterID == "bypass")
        return &bypassSwitch;
    for (int index = 0; index < numPanels; ++index)
        if (auto* control = panel (ui::stageAt (index)).controlFor (parameterID))
            return control;
    return nullptr;
}

void CindralEditor::showPanel (int index)
{
    index = juce::jlimit (0, numPanels - 1, index);
    // Set first, because updateVisibility reads it.
    shownPanel = index;
    updateVisibility();

    if (chainStrip.selected != index)
    {
        chainStrip.selected = index;
        chainStrip.repaint();
    }
    // No undo manager is passed, so switching panels does not become an undo step.
    state.state.setProperty (qrl::state::editor::panel, index, nullptr);
}

void CindralEditor::updateVisibility()
{
    const auto covered = presetUi.browser().isVisible();
    chainStrip.setVisible (!covered);
    for (int other = 0; other < numPanels; ++other)
        for (auto* component : panelComponents (other))
            component->setVisible (other == shownPanel && !covered);

    // The audio thread feeds the tuner only while it is on screen.
    inputPanel.applyTunerSwitch();
    const bool tuning = inputPanel.tunerShown();
    processor.getTunerTap().setActive (tuning);
    if (!tuning)
        inputPanel.tunerView.clear();
}

void CindralEditor::componentVisibilityChanged (juce::Component& component)
{
    if (&component == &presetUi.browser())
        updateVisibility();
}

void CindralEditor::toggleStage (int stageIndex)
{
    const auto* id = ui::stageParameter (stageIndex);
    // Flips around 0.5: a plain value of 1 becomes 0 and 0 becomes 1. The tile changes at the next
    // refreshChainStrip, not here.
    qrl::tarn::setParameterPlain (state, id, ui::plainValue (state, id) >= 0.5f ? 0.0f : 1.0f);
}

void CindralEditor::layoutContent()
{
    // Fixed coordinates in the 1024 by 600 design size. The strip, bypass switch and status view
    // share the right edge at 996, for example 28 + 968 and 370 + 626.
    presetUi.bar().setBounds (700, 38, 210, 42);
    presetUi.browser().setBounds (14, 82, 996, 484);
    bypassSwitch.setBounds (940, 39, 56, 24);
    headerTools.setBounds (392, 39, 296, 24);
    chainStrip.setBounds (28, 88, 968, 50);

    inputPanel.layout();
    drivePanel.layout();
    ampPanel.layout();
    irPanel.layout();
    eqPanel.layout();
    outputPanel.layout();

    if (morphBar != nullptr)
        morphBar->setBounds (414, 326, 196, 30);
    if (statusView != nullptr)
        statusView->setBounds (370, 152, 626, 408);
}

void CindralEditor::resized()
{
    qrl::tarn::TarnlightEditor::resized();
    // Only the width is stored, as the constructor derives the height from it.
    if (sizeRestored)
        ui::editorsize::store (state.state, getWidth());
}

void CindralEditor::refreshChainStrip()
{
    const auto& input = inputPanel.inputMeter;
    const auto& output = outputPanel.outputMeter;
    const auto& capture = processor.getCapture();
    // The capture's name goes to the tiles only while it is loaded and switched on; otherwise an
    // empty name is passed.
    const bool capturePlays = capture.isLoaded() && ui::plainValue (state, "captureOn") >= 0.5f;
    const auto records = ui::buildStageRecords (state, processor.getLibrary(), input.barLevelDb (0),
                                                std::max (output.barLevelDb (0), output.barLevelDb (1)),
                                                capturePlays ? capture.displayName() : juce::String());
    for (const auto stage : { 1, 2, 3, 4, 5, 0 })
        chainStrip.setStage (stage, records[static_cast<size_t> (stage)]);
}

void CindralEditor::timerCallback()
{
    auto& engine = processor.getEngine();
    // Read once and shared, so the gate history and the input meter show the same peak for this
    // tick.
    const auto inputPeak = engine.takeInputPeak();
    gateHistory.append (inputPeak, engine.gateGain());

    inputPanel.inputMeter.setLevel (0, inputPeak);
    outputPanel.outputMeter.setLevel (0, engine.takeOutputPeak (0));
    outputPanel.outputMeter.setLevel (1, engine.takeOutputPeak (1));

    if (inputPanel.tunerShown())
        inputPanel.tunerView.poll (processor.getTunerTap(), processor.tunerReference());
    // The parameter runs in percent and the bar takes a fraction: 50 becomes 0.5.
    morphBar->update (engine.cabinetSlotGain (0), engine.cabinetSlotGain (1), ui::plainValue (state, "morph") / 100.0f);
    statusView->refresh();
    // Comes after the setLevel calls, because the tile levels are read back from those meters.
    refreshChainStrip();
    headerTools.refresh();
}

// Returning the result lets JUCE offer a key that was not handled to the parent components.
bool CindralEditor::keyPressed (const juce::KeyPress& key) { return headerTools.handleKey (key); }
} // namespace cindral
