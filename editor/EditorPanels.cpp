/*
 * Builds the editor's panels and places their components at fixed design coordinates. Each
 * constructor creates its components through the base class, which owns them; the panel's members
 * are references or pointers into that store. C++ runs the initialisers in the order the header
 * declares the members, not the order written here, so moving a declaration changes creation and
 * stacking. The layout methods set bounds only. Visibility is left to the editor except in
 * InputPanel, whose applyTunerSwitch has to run after the editor has shown or hidden the panel.
 */
#include "editor/EditorPanels.h"

namespace cindral::ui
{
// The two tuner switches pass a null parameter ID, so add makes no binding and controlFor cannot
// find them. The mute switch and reference buttons are created after tunerView and so stack above
// it, which matters because layout puts them inside its area.
InputPanel::InputPanel (juce::AudioProcessorValueTreeState& treeState, const GateHistory& history)
    : EditorPanel (treeState)
    , gateScope (add (std::make_unique<GateScope> (treeState, history)))
    , inputMeter (add (std::make_unique<LevelMeter> (1)))
    , gate (toggle ("gateOn", "Gate"))
    , afterAmp (toggle ("gatePost", "After amp"))
    , inputKnobs (knobs ({ { "inGain", "Input" },
                           { "inHpf", "High-Pass" },
                           { "gateThresh", "Threshold" },
                           { "gateHyst", "Hysteresis" },
                           { "gateRange", "Range" },
                           { "gateAttack", "Attack" },
                           { "gateHold", "Hold" },
                           { "gateRelease", "Release" } }))
    , tunerSwitch (toggle (nullptr, "Tuner"))
    , tunerView (add (std::make_unique<TunerView>()))
    , tunerMute (toggle (nullptr, "Mute output"))
    , referenceDown (add (std::make_unique<ActionButton> ("-")))
    , referenceUp (add (std::make_unique<ActionButton> ("+")))
{
}

void InputPanel::layout()
{
    // The scope and the tuner share one rectangle; applyTunerSwitch lets at most one of them show.
    gateScope.setBounds (28, 152, 440, 408);
    tunerView.setBounds (28, 152, 440, 408);
    tunerMute.setBounds (44, 512, 132, 24);
    referenceDown.setBounds (304, 512, 28, 24);
    referenceUp.setBounds (424, 512, 28, 24);
    inputMeter.setBounds (480, 152, 10, 408);
    gate.setBounds (624, 156, 90, 24);
    afterAmp.setBounds (742, 156, 120, 24);
    tunerSwitch.setBounds (886, 156, 100, 24);
    // Four columns of 124 from x 500 end at 996, and eight knobs fill two rows, at y 196 and 380.
    layoutKnobGrid (inputKnobs, 500, 196, 124, 184, 4, 124, 160);
}

void InputPanel::applyTunerSwitch()
{
    // The switch is shown and hidden with the whole panel, and this method leaves its visibility
    // alone, so it tells whether the panel is up. On a hidden panel the scope and the tuner parts
    // both stay hidden, whatever the switch says.
    const bool panelShown = tunerSwitch.isVisible();
    const bool tuner = panelShown && tunerSwitch.isOn();
    gateScope.setVisible (panelShown && !tuner);
    for (juce::Component* part :
         { static_cast<juce::Component*> (&tunerView), static_cast<juce::Component*> (&tunerMute),
           static_cast<juce::Component*> (&referenceDown), static_cast<juce::Component*> (&referenceUp) })
        part->setVisible (tuner);
}

DrivePanel::DrivePanel (juce::AudioProcessorValueTreeState& treeState)
    : EditorPanel (treeState)
    , driveMode (selector ("driveMode", 10.0f))
    , oversamplingCaption (caption ("OVERSAMPLING"))
    , oversampling (selector ("oversampling", 10.0f))
    , driveCurve (add (std::make_unique<DriveCurve> (treeState)))
    , driveKnobs (knobs ({ { "drive", "" },
                           { "texture", "" },
                           { "tone", "" },
                           { "bias", "" },
                           { "driveMix", "Mix" },
                           { "driveTrim", "Trim" } }))
    , intoTheAmp (caption ("INTO THE AMP"))
    , boost (toggle ("boostOn", "Boost"))
    , boostDrive (knob ("boostDrive", "Drive"))
    , boostLevel (knob ("boostLevel", "Level"))
    , tight (toggle ("tightOn", "Tight"))
    , tightFreq (knob ("tightFreq", "Freq"))
{
}

void DrivePanel::layout()
{
    driveMode.setBounds (28, 152, 560, 26);
    oversamplingCaption.setBounds (650, 152, 150, 26);
    oversampling.setBounds (806, 152, 190, 26);
    driveCurve.setBounds (28, 192, 560, 232);
    // Knob 5 (Trim) goes to column 2 of row 1: x 612 + 2 * 128 = 868, y 196 + 184 = 380.
    layoutKnobGrid (driveKnobs, 612, 196, 128, 184, 3, 128, 160);
    intoTheAmp.setBounds (28, 436, 124, 16);
    boost.setBounds (28, 460, 110, 24);
    boostDrive.setBounds (156, 432, 104, 128);
    boostLevel.setBounds (264, 432, 104, 128);
    tight.setBounds (384, 460, 96, 24);
    tightFreq.setBounds (484, 432, 104, 128);
}

AmpPanel::AmpPanel (juce::AudioProcessorValueTreeState& treeState, capture::CaptureSlot& capture,
                    const CaptureCard::LoadCallback& onLoadCapture)
    : EditorPanel (treeState)
    , ampModel (selector ("ampModel", 10.5f))
    , ampResponse (add (std::make_unique<AmpResponse> (treeState)))
    , captureCard (add (std::make_unique<CaptureCard> (treeState, capture, onLoadCapture)))
    , pickDynamics (knob ("pickDynamics", "Pick Dynamics"))
    , toneKnobs (knobs ({ { "ampGain", "Gain" },
                          { "bass", "" },
                          { "mid", "" },
                          { "treble", "" },
                          { "presence", "" },
                          { "master", "" } }))
{
}

void AmpPanel::layout()
{
    ampModel.setBounds (28, 152, 525, 26);
    ampResponse.setBounds (28, 192, 560, 236);
    pickDynamics.setBounds (28, 432, 116, 128);
    // Shares the strip under the response with the knob: it starts 12 past the knob's right edge
    // and ends at 588, the response's right edge.
    captureCard.setBounds (156, 436, 432, 124);
    layoutKnobGrid (toneKnobs, 612, 196, 128, 184, 3, 128, 160);
}

IrPanel::IrPanel (juce::AudioProcessorValueTreeState& treeState, IrLibrary& library,
                  const IrSlotCard::LoadCallback& onLoad)
    : EditorPanel (treeState)
    , cardA (add (std::make_unique<IrSlotCard> (treeState, library, 0, onLoad)))
    , cardB (add (std::make_unique<IrSlotCard> (treeState, library, 1, onLoad)))
    , morph (knob ("morph", ""))
    , normaliseCaption (caption ("NORMALISE"))
    , normalise (selector ("irNormalise", 9.5f))
    , irKnobs (knobs ({ { "irLowCut", "Low Cut" },
                        { "irHighCut", "High Cut" },
                        { "irMix", "IR Mix" },
                        { "irWidth", "Width" },
                        { "irLength", "Length" } }))
{
}

void IrPanel::layout()
{
    cardA.setBounds (28, 150, 374, 318);
    cardB.setBounds (622, 150, 374, 318);
    // The middle column is centred on x 512, halfway between the cards: morph spans 432 to 592,
    // the selector 420 to 604.
    morph.setBounds (432, 160, 160, 160);
    normaliseCaption.setBounds (414, 372, 196, 16);
    normalise.setBounds (420, 392, 184, 24);
    // stepY can be 0 because five columns hold all five knobs in one row; the last starts at 63 +
    // 4 * 193 = 835.
    layoutKnobGrid (irKnobs, 63, 476, 193, 0, 5, 124, 96);
}

EqPanel::EqPanel (juce::AudioProcessorValueTreeState& treeState)
    : EditorPanel (treeState)
    , eqGraph (add (std::make_unique<EqGraph> (treeState)))
    , eqKnobs (knobs ({ { "eqHpf", "High-Pass" },
                        { "eqLowFreq", "Low Freq" },
                        { "eqLowGain", "Low" },
                        { "eqMidFreq", "Mid Freq" },
                        { "eqMidGain", "Mid" },
                        { "eqMidQ", "Q" },
                        { "eqMid2Freq", "Mid 2 Freq" },
                        { "eqMid2Gain", "Mid 2" },
                        { "eqMid2Q", "Q 2" },
                        { "eqHighFreq", "High Freq" },
                        { "eqHighGain", "High" },
                        { "eqLpf", "Low-Pass" } }))
{
}

void EqPanel::layout()
{
    eqGraph.setBounds (28, 152, 968, 270);
    // Knob 11 starts at 28 + 11 * 80 = 908 and ends at 988. A thirteenth knob would wrap onto the
    // first, as stepY is 0.
    layoutKnobGrid (eqKnobs, 28, 436, 80, 0, 12, 80, 120);
}

OutputPanel::OutputPanel (juce::AudioProcessorValueTreeState& treeState)
    : EditorPanel (treeState)
    , outputMeter (add (std::make_unique<LevelMeter> (2)))
    , output (knob ("output", "Output"))
{
}

void OutputPanel::layout()
{
    outputMeter.setBounds (60, 160, 36, 392);
    output.setBounds (130, 240, 200, 200);
}
} // namespace cindral::ui
