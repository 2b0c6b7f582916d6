#pragma once

#include "editor/ActionButton.h"
#include "editor/CaptureCard.h"
#include "editor/EditorPanel.h"
#include "editor/IrSlotCard.h"
#include "editor/displays/AmpResponse.h"
#include "editor/displays/DriveCurve.h"
#include "editor/displays/EqGraph.h"
#include "editor/displays/GateHistory.h"
#include "editor/displays/GateScope.h"
#include "editor/displays/LevelMeter.h"
#include "editor/displays/TunerView.h"

// The editor's six panels. Members are declared in stacking order, which is
// also the order in which they are created.
namespace cindral::ui
{
using KnobList = std::vector<qrl::tarn::TarnlightRotaryKnob*>;

// Panel 0: gate scope, input meter, gate switches and the eight input knobs.
// The TUNER switch shows the tuner, its mute switch and reference buttons in
// place of the gate scope.
class InputPanel : public EditorPanel
{
public:
    InputPanel (juce::AudioProcessorValueTreeState& state, const GateHistory& history);
    void layout() override;

    // After the editor showed (or hid) the panel's components: hides either
    // the gate scope or the tuner's components, as the switch says.
    void applyTunerSwitch();
    bool tunerShown() const noexcept { return tunerSwitch.isOn() && tunerSwitch.isVisible(); }

    GateScope& gateScope;
    LevelMeter& inputMeter;
    qrl::tarn::TarnlightToggleButton& gate;
    qrl::tarn::TarnlightToggleButton& afterAmp;
    const KnobList inputKnobs;
    qrl::tarn::TarnlightToggleButton& tunerSwitch;
    TunerView& tunerView;
    qrl::tarn::TarnlightToggleButton& tunerMute;
    ActionButton& referenceDown;
    ActionButton& referenceUp;
};

// Panel 1: drive mode, oversampling, drive curve, drive knobs, boost and tight.
class DrivePanel : public EditorPanel
{
public:
    explicit DrivePanel (juce::AudioProcessorValueTreeState& state);
    void layout() override;

    qrl::tarn::TarnlightModeSelector& driveMode;
    qrl::tarn::TarnlightCaption& oversamplingCaption;
    qrl::tarn::TarnlightModeSelector& oversampling;
    DriveCurve& driveCurve;
    const KnobList driveKnobs;
    qrl::tarn::TarnlightCaption& intoTheAmp;
    qrl::tarn::TarnlightToggleButton& boost;
    qrl::tarn::TarnlightRotaryKnob& boostDrive;
    qrl::tarn::TarnlightRotaryKnob& boostLevel;
    qrl::tarn::TarnlightToggleButton& tight;
    qrl::tarn::TarnlightRotaryKnob& tightFreq;
};

// Panel 2: amp model, amp response, pick dynamics and the tone knobs.
class AmpPanel : public EditorPanel
{
public:
    AmpPanel (juce::AudioProcessorValueTreeState& state, capture::CaptureSlot& capture,
              const CaptureCard::LoadCallback& onLoadCapture);
    void layout() override;

    qrl::tarn::TarnlightModeSelector& ampModel;
    AmpResponse& ampResponse;
    CaptureCard& captureCard;
    qrl::tarn::TarnlightRotaryKnob& pickDynamics;
    const KnobList toneKnobs;
};

// Panel 3: the two IR slot cards, morph, normalise and the five IR knobs (the
// morph bar is the editor's own member).
class IrPanel : public EditorPanel
{
public:
    IrPanel (juce::AudioProcessorValueTreeState& state, IrLibrary& library, const IrSlotCard::LoadCallback& onLoad);
    void layout() override;

    IrSlotCard& cardA;
    IrSlotCard& cardB;
    qrl::tarn::TarnlightRotaryKnob& morph;
    qrl::tarn::TarnlightCaption& normaliseCaption;
    qrl::tarn::TarnlightModeSelector& normalise;
    const KnobList irKnobs;
};

// Panel 4: the EQ graph and the twelve EQ knobs.
class EqPanel : public EditorPanel
{
public:
    explicit EqPanel (juce::AudioProcessorValueTreeState& state);
    void layout() override;

    EqGraph& eqGraph;
    const KnobList eqKnobs;
};

// Panel 5: the output meter and the Output knob (the status view is the editor's own member).
class OutputPanel : public EditorPanel
{
public:
    explicit OutputPanel (juce::AudioProcessorValueTreeState& state);
    void layout() override;

    LevelMeter& outputMeter;
    qrl::tarn::TarnlightRotaryKnob& output;
};
} // namespace cindral::ui
