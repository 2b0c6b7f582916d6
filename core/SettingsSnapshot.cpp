/*
 * Copies the player's settings into one tree and puts such a tree back. capture gathers the
 * parameter values, the library's user slots and, when there is a preset manager, the preset
 * identity. apply refuses a tree that fails isSnapshot, then restores those three parts in the
 * same order, touching parameters and slots only where they differ. presetTree and presetFrom are
 * a pair: a property added to one has to be added to the other.
 */
#include "core/SettingsSnapshot.h"

#include "ir/IrLibrary.h"
#include "presets/ParameterGesture.h"
#include "presets/StateNames.h"

#include <cmath>

namespace cindral::settings
{
namespace
{
    namespace names = qrl::state::snapshot;

    // Within this a parameter already holds the value, as the preset code judges it.
    constexpr float sameValue = 1.0e-6f;

    // Asks the preset code's own default predicate, so the choice of parameters is not defined a
    // second time here.
    bool isSetting (const juce::String& id) { return qrl::presets::defaultPresetParameterPredicate() (id, false); }

    juce::ValueTree presetTree (const qrl::presets::CurrentPreset& preset)
    {
        juce::ValueTree tree (names::preset);
        tree.setProperty (names::key, preset.key, nullptr);
        tree.setProperty (names::name, preset.name, nullptr);
        tree.setProperty (names::kind, static_cast<int> (preset.kind), nullptr);
        tree.setProperty (names::factoryIndex, preset.factoryIndex, nullptr);
        tree.setProperty (names::extrasFingerprint, preset.extrasFingerprint, nullptr);
        juce::ValueTree baseline (names::baseline);
        // Each ID becomes a property name, so one that is not a valid identifier is left out.
        // Values are widened to double because a var has no float type.
        for (const auto& [id, value] : preset.baseline)
            if (juce::Identifier::isValidIdentifier (id))
                baseline.setProperty (id, static_cast<double> (value), nullptr);
        tree.appendChild (baseline, nullptr);
        return tree;
    }

    qrl::presets::CurrentPreset presetFrom (const juce::ValueTree& tree)
    {
        qrl::presets::CurrentPreset preset;
        preset.key = tree.getProperty (names::key).toString();
        preset.name = tree.getProperty (names::name).toString();
        // Any number other than user's is read as factory, so an unknown one cannot turn into an
        // invalid enum value.
        preset.kind =
            static_cast<int> (tree.getProperty (names::kind)) == static_cast<int> (qrl::presets::PresetKind::user)
                ? qrl::presets::PresetKind::user
                : qrl::presets::PresetKind::factory;
        // A missing index reads as -1, because 0 would point at the first factory preset.
        preset.factoryIndex = static_cast<int> (tree.getProperty (names::factoryIndex, -1));
        preset.extrasFingerprint = tree.getProperty (names::extrasFingerprint).toString();
        const auto baseline = tree.getChildWithName (names::baseline);
        for (int i = 0; i < baseline.getNumProperties(); ++i)
        {
            const auto name = baseline.getPropertyName (i);
            const auto value = static_cast<float> (static_cast<double> (baseline.getProperty (name)));
            if (std::isfinite (value))
                preset.baseline[name.toString()] = value;
        }
        return preset;
    }

    // Gives an invalid tree when the section is absent, which apply checks before comparing.
    juce::ValueTree userIrsOf (const juce::ValueTree& holder)
    {
        return holder.getChildWithName (qrl::state::userIrs::section);
    }
} // namespace

juce::ValueTree capture (juce::AudioProcessorValueTreeState& parameters, const IrLibrary& library,
                         const qrl::presets::PresetManager* presets)
{
    juce::ValueTree snapshot (names::section);
    juce::ValueTree values (names::values);
    // getValue is the normalised value, the form in which apply hands it back. Parameters that are
    // not ranged are passed over.
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (isSetting (ranged->getParameterID()) && juce::Identifier::isValidIdentifier (ranged->getParameterID()))
                values.setProperty (ranged->getParameterID(), static_cast<double> (ranged->getValue()), nullptr);
    snapshot.appendChild (values, nullptr);

    library.writeState (snapshot);
    if (presets != nullptr)
        snapshot.appendChild (presetTree (presets->currentPreset()), nullptr);
    return snapshot;
}

void apply (const juce::ValueTree& snapshot, juce::AudioProcessorValueTreeState& parameters, IrLibrary& library,
            qrl::presets::PresetManager* presets)
{
    if (!isSnapshot (snapshot))
        return;

    const auto values = snapshot.getChildWithName (names::values);
    for (auto* parameter : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // A parameter the snapshot does not mention keeps its present value.
        if (ranged == nullptr || !values.hasProperty (ranged->getParameterID()))
            continue;
        const auto value = static_cast<float> (static_cast<double> (values.getProperty (ranged->getParameterID())));
        // Skipping near-equal values spares the host an empty gesture: with 0.5 held, a stored
        // 0.5000005 changes nothing. NaN and infinity are dropped here because the clamp below
        // could not make sense of NaN.
        if (!std::isfinite (value) || std::abs (value - ranged->getValue()) <= sameValue)
            continue;
        qrl::setAsGesture (*ranged, juce::jlimit (0.0f, 1.0f, value));
    }

    // The library writes its present slots into a scratch tree, so both sides of the comparison
    // have the same form. A snapshot without the section leaves the slots as they are.
    juce::ValueTree present (names::section);
    library.writeState (present);
    const auto wanted = userIrsOf (snapshot);
    if (wanted.isValid() && !wanted.isEquivalentTo (userIrsOf (present)))
    {
        library.readState (snapshot);
        // Brings the live tree in line with the slots just read, since the saved plug-in state is
        // made from that tree.
        library.writeState (parameters.state);
    }

    // Comes last, so the identity is restored once the values and slots it describes are in place.
    const auto preset = snapshot.getChildWithName (names::preset);
    if (presets != nullptr && preset.isValid())
        presets->restoreCurrent (presetFrom (preset));
}

// Only the values section is required; apply copes with the user slots or the preset identity
// being absent.
bool isSnapshot (const juce::ValueTree& tree)
{
    return tree.hasType (names::section) && tree.getChildWithName (names::values).isValid();
}
} // namespace cindral::settings
