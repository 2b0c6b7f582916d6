#pragma once

#include <juce_core/juce_core.h>

// The names of the plug-in state tree, its sections (child trees) and their
// attributes, and of the trees a preset file carries: each written once here
// and used by every reader and writer.
// They are the stored format: renaming one loses what hosts and presets hold.
// The capture's section is named in capture/CaptureSlot.h, a layer that sees
// only the DSP below it.
namespace qrl::state
{
// The root, which is also the parameter tree's type, and its version stamps.
inline const juce::Identifier root{ "QRLState" };
inline const juce::Identifier stateVersion{ "qrlStateVersion" };
inline const juce::Identifier pluginVersion{ "qrlPluginVersion" };

// One child per parameter, as the parameter tree writes it; offGrid is the
// exact normalised value of a parameter saved between its steps.
namespace param
{
    inline const juce::Identifier type{ "PARAM" };
    inline const juce::Identifier id{ "id" };
    inline const juce::Identifier value{ "value" };
    inline const juce::Identifier offGrid{ "tlNormalised" };
} // namespace param

// The current preset: attributes of the root, and the values it loaded with
// as a child.
namespace preset
{
    inline const juce::Identifier key{ "presetKey" };
    inline const juce::Identifier name{ "presetName" };
    inline const juce::Identifier program{ "program" };
    inline const juce::Identifier baseline{ "PresetBaseline" };
    inline const juce::Identifier extrasFingerprint{ "tlExtrasFingerprint" };
} // namespace preset

// A file a preset embeds, on the element that refers to it.
namespace resource
{
    inline const juce::Identifier id{ "tlResourceId" };
    inline const juce::Identifier path{ "tlResourcePath" };
} // namespace resource

// The trees of a preset file: the product's own state beside the parameters
// (extras) and the files the preset embeds (resources, one entry each).
namespace presetFile
{
    inline const juce::Identifier extras{ "Extras" };
    inline const juce::Identifier resources{ "Resources" };
    inline const juce::Identifier resource{ "Resource" };
    inline const juce::Identifier resourceId{ "id" };
    inline const juce::Identifier resourceFileName{ "fileName" };
    inline const juce::Identifier resourceData{ "data" };
} // namespace presetFile

// The user impulse responses: one slot child per loaded file.
namespace userIrs
{
    inline const juce::Identifier section{ "UserIRs" };
    inline const juce::Identifier slot{ "Slot" };
    inline const juce::Identifier index{ "index" };
    inline const juce::Identifier name{ "name" };
    inline const juce::Identifier path{ "path" };
    inline const juce::Identifier rate{ "rate" };
    inline const juce::Identifier scale{ "scale" };
    inline const juce::Identifier data{ "data" };
} // namespace userIrs

// A/B comparison: which side is selected ("A" or "B") and the other side's snapshot as the child.
namespace abCompare
{
    inline const juce::Identifier section{ "ABCompare" };
    inline const juce::Identifier selected{ "selected" };
} // namespace abCompare

// MIDI learn: one binding child per learned controller.
namespace midiLearn
{
    inline const juce::Identifier section{ "MidiLearn" };
    inline const juce::Identifier binding{ "Binding" };
    inline const juce::Identifier parameter{ "parameter" };
    inline const juce::Identifier channel{ "channel" };
    inline const juce::Identifier controller{ "controller" };
} // namespace midiLearn

// A whole setting as A/B and undo keep it: every parameter's value, the
// user IRs, the preset identity and its baseline.
namespace snapshot
{
    inline const juce::Identifier section{ "Settings" };
    inline const juce::Identifier values{ "Values" };
    inline const juce::Identifier preset{ "Preset" };
    inline const juce::Identifier baseline{ "Baseline" };
    inline const juce::Identifier key{ "key" };
    inline const juce::Identifier name{ "name" };
    inline const juce::Identifier kind{ "kind" };
    inline const juce::Identifier factoryIndex{ "factoryIndex" };
    inline const juce::Identifier extrasFingerprint{ "extrasFingerprint" };
} // namespace snapshot

// The tuner's settings, attributes of the root.
namespace tuner
{
    inline const juce::Identifier reference{ "tunerA4" };
    inline const juce::Identifier mute{ "tunerMute" };
} // namespace tuner

// The editor: its size and panel on the root; the session tree (kept for the
// life of the processor, never saved) for the browser's and file choosers' places.
namespace editor
{
    inline const juce::Identifier width{ "uiWidth" };
    inline const juce::Identifier panel{ "uiPanel" };
    inline const juce::Identifier session{ "EditorSession" };
    inline const juce::Identifier presetQuery{ "presetQuery" };
    inline const juce::Identifier presetCategory{ "presetCategory" };
    inline const juce::Identifier presetFilter{ "presetFilter" };
    inline const juce::Identifier irFolderA{ "irChooserFolderA" };
    inline const juce::Identifier irFolderB{ "irChooserFolderB" };
} // namespace editor
} // namespace qrl::state
