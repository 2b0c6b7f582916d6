/*
 * Applies factory presets to the processor's parameters, tracks which preset is current and
 * whether it was edited, and carries that identity through the plug-in state. A factory load first
 * keeps the unsaved edits, then sets the parameters, then stores the identity and after it a
 * baseline of the values reached. The modified mark is not stored but worked out on each call by
 * comparing the live parameters with that baseline. Loading also writes the record into the state
 * tree, so a state saved afterwards holds it without a separate step.
 */
#include "presets/PresetManager.h"

#include "presets/ParameterGesture.h"
#include "presets/StateNames.h"

#include <cmath>

namespace qrl::presets
{
namespace
{
    namespace names = state::preset;

    // Both compare normalised values. The modified mark has the wider tolerance, so a difference
    // too small to be sent by a load does not mark the preset as edited.
    constexpr float setTolerance = 0.000001f;
    constexpr float modifiedTolerance = 0.0001f;
} // namespace

// The product is declared before the folder and so initialised first: the default folder is worked
// out from the stored product, as the argument has already been moved from.
PresetManager::PresetManager (juce::AudioProcessor& processorToUse, juce::AudioProcessorValueTreeState& parameterTree,
                              ProductInfo productInfo, std::vector<FactoryPreset> factoryPresets, Hooks productHooks,
                              juce::File userPresetFolder)
    : processor (processorToUse)
    , parameters (parameterTree)
    , product (std::move (productInfo))
    , factory (std::move (factoryPresets))
    , hooks (std::move (productHooks))
    , folder (userPresetFolder == juce::File() ? defaultUserFolder (product) : std::move (userPresetFolder))
{
    if (!hooks.isPresetParameter)
        hooks.isPresetParameter = defaultPresetParameterPredicate();

    // Only the identity is set here, no parameter values. Without a baseline the modified mark is
    // judged against the factory table.
    if (!factory.empty())
        setCurrent (PresetKey::factory (factory.front().name), 0, factory.front().name);

    // Favourites are asked for before anything is listed; the full listing waits for first use.
    loadFavourites();
}

PresetManager::~PresetManager() = default;

juce::File PresetManager::defaultUserFolder (const ProductInfo& productInfo)
{
    auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    if (base == juce::File())
        base = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    return base.getChildFile (productInfo.company).getChildFile ("Presets").getChildFile (productInfo.name);
}

// ---- parameters

juce::Array<juce::RangedAudioParameter*> PresetManager::presetParameters (bool forFactory) const
{
    juce::Array<juce::RangedAudioParameter*> result;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (hooks.isPresetParameter (ranged->getParameterID(), forFactory))
                result.add (ranged);
    return result;
}

NormalisedValues PresetManager::normalisedValues (bool forFactory) const
{
    NormalisedValues values;
    for (auto* parameter : presetParameters (forFactory))
        values[parameter->getParameterID()] = parameter->getValue();
    return values;
}

void PresetManager::setParameter (juce::RangedAudioParameter& parameter, float realValue) const
{
    // A non-finite value would poison the parameter and everything downstream of it.
    if (!std::isfinite (realValue))
        return;

    setNormalised (parameter, parameter.convertTo0to1 (realValue));
}

float PresetManager::defaultRealValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue()));
}

void PresetManager::setNormalised (juce::RangedAudioParameter& parameter, float normalised) const
{
    if (!std::isfinite (normalised))
        return;

    normalised = juce::jlimit (0.0f, 1.0f, normalised);
    // A parameter already in place gets no gesture, so a load does not fill the host's automation
    // and undo with moves that change nothing: going from 0.5 to 0.5000005 is skipped.
    if (std::abs (normalised - parameter.getValue()) <= setTolerance)
        return;

    setAsGesture (parameter, normalised);
}

// ---- current preset

void PresetManager::storeCurrent (CurrentPreset preset)
{
    const juce::ScopedLock scope (lock);
    current = std::move (preset);
}

CurrentPreset PresetManager::currentPreset() const
{
    const juce::ScopedLock scope (lock);
    return current;
}

juce::String PresetManager::currentKey() const { return currentPreset().key; }

juce::String PresetManager::currentName() const { return currentPreset().name; }

bool PresetManager::isCurrentUser() const
{
    const auto preset = currentPreset();
    return preset.kind == PresetKind::user && preset.key.isNotEmpty();
}

void PresetManager::restoreCurrent (CurrentPreset preset)
{
    // The kind and factory index follow from the key, as when the state is read.
    if (preset.key.isNotEmpty() && !identify (preset))
        preset = CurrentPreset();

    // A user preset leaves the program number at the last factory preset.
    if (preset.kind == PresetKind::factory && preset.factoryIndex >= 0)
        program.store (preset.factoryIndex);
    storeCurrent (std::move (preset));
    writeToState();
}

bool PresetManager::identify (CurrentPreset& preset) const
{
    const auto key = PresetKey::parse (preset.key);
    if (!key.has_value())
        return false;

    // A user key is accepted without looking for its file. A factory key must name a row in the
    // table, and its index is looked up anew, since an index kept from earlier would go wrong if
    // the table were reordered.
    preset.kind = key->kind();
    preset.factoryIndex = key->isFactory() ? factoryIndexOfName (key->name()) : -1;
    return !key->isFactory() || preset.factoryIndex >= 0;
}

void PresetManager::setCurrent (const PresetKey& key, int factoryIndex, const juce::String& name)
{
    CurrentPreset preset;
    preset.key = key.toString();
    preset.kind = key.kind();
    preset.factoryIndex = key.isFactory() ? factoryIndex : -1;
    preset.name = name;
    storeCurrent (std::move (preset));

    if (key.isFactory() && factoryIndex >= 0)
        program.store (factoryIndex);

    writeToState();
}

void PresetManager::captureBaseline()
{
    auto preset = currentPreset();
    // The kind decides which parameters are captured, so the identity must be set before this
    // runs. The values are read back from the parameters, which keeps any rounding by their ranges
    // from counting as an edit.
    preset.baseline = normalisedValues (preset.kind == PresetKind::factory);
    preset.extrasFingerprint = hooks.extrasFingerprint ? hooks.extrasFingerprint() : juce::String();
    storeCurrent (std::move (preset));
    writeToState();
}

bool PresetManager::isModified() const
{
    const auto preset = currentPreset();
    if (preset.key.isEmpty())
        return false;

    const bool isFactory = preset.kind == PresetKind::factory;

    // Only a factory preset without a baseline skips this part and is compared with its table
    // values below.
    if (!isFactory || !preset.baseline.empty())
    {
        for (auto* parameter : presetParameters (isFactory))
        {
            const auto found = preset.baseline.find (parameter->getParameterID());
            if (found == preset.baseline.end() || std::abs (parameter->getValue() - found->second) > modifiedTolerance)
                return true;
        }

        if (!isFactory && hooks.extrasFingerprint)
            return hooks.extrasFingerprint() != preset.extrasFingerprint;

        return false;
    }

    if (!juce::isPositiveAndBelow (preset.factoryIndex, static_cast<int> (factory.size())))
        return true;

    const auto& factoryPreset = factory[static_cast<size_t> (preset.factoryIndex)];
    for (auto* parameter : presetParameters (true))
    {
        // Table values are in real units and have to be normalised before the tolerance applies to
        // them.
        const auto expected = parameter->convertTo0to1 (factoryPreset.valueFor (*parameter));
        if (std::abs (parameter->getValue() - expected) > modifiedTolerance)
            return true;
    }
    return false;
}

juce::String PresetManager::joinedLoadNotes() const
{
    return hooks.loadNotes ? hooks.loadNotes().joinIntoString (" ") : juce::String();
}

void PresetManager::rememberUnsavedEdits()
{
    // When nothing was edited, edits kept earlier stay available; otherwise they are replaced, as
    // only one set is kept.
    if (currentKey().isEmpty() || !isModified())
        return;

    UnsavedEdits edits;
    edits.preset = currentPreset();
    // Taken with the user preset's choice of parameters even when a factory preset is current, to
    // match restoreUnsavedEdits.
    edits.values = normalisedValues (false);
    if (hooks.captureExtras)
        edits.extras = hooks.captureExtras().createCopy(); // a product may hand out its live tree
    unsavedEdits = std::move (edits);
}

// ---- loading

PresetResult PresetManager::loadFactory (int index)
{
    if (!juce::isPositiveAndBelow (index, static_cast<int> (factory.size())))
        return { PresetResult::notFound, "No such factory preset.", {} };

    // Has to come before the first parameter changes, while the live values are still the edited
    // ones.
    rememberUnsavedEdits();
    if (hooks.beforeApply)
        hooks.beforeApply();

    const auto& preset = factory[static_cast<size_t> (index)];
    // Parameters the preset does not list go to their defaults, so their values do not depend on
    // what was loaded before.
    for (auto* parameter : presetParameters (true))
        setParameter (*parameter, preset.valueFor (*parameter));

    const auto key = PresetKey::factory (preset.name);
    setCurrent (key, index, preset.name);
    captureBaseline();
    message = joinedLoadNotes();

    if (hooks.afterApply)
        hooks.afterApply();

    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
    return { PresetResult::ok, message, key.toString() };
}

int PresetManager::factoryIndexOfName (const juce::String& name) const
{
    for (size_t i = 0; i < factory.size(); ++i)
        if (factory[i].name == name)
            return static_cast<int> (i);
    return -1;
}

void PresetManager::restoreUnsavedEdits()
{
    if (!unsavedEdits.has_value())
        return;

    auto edits = std::move (*unsavedEdits);
    // Emptied before the hooks run, so the edits can be restored only once and the hooks already
    // see none waiting.
    unsavedEdits.reset();

    if (hooks.beforeApply)
        hooks.beforeApply();

    for (auto* parameter : presetParameters (false))
    {
        const auto found = edits.values.find (parameter->getParameterID());
        if (found != edits.values.end())
            setNormalised (*parameter, found->second);
    }

    if (hooks.applyExtras && edits.extras.isValid())
        hooks.applyExtras (edits.extras);

    // The record returns with its old baseline, from which the edited sound differs, so the preset
    // shows as modified again.
    storeCurrent (std::move (edits.preset));
    writeToState();
    message = "Unsaved edits restored.";
    if (hooks.afterApply)
        hooks.afterApply();
}

// ---- plug-in state

void PresetManager::writeToState()
{
    const auto preset = currentPreset();
    auto& state = parameters.state;

    state.setProperty (names::key, preset.key, nullptr);
    state.setProperty (names::name, preset.name, nullptr);
    state.setProperty (names::program,
                       preset.kind == PresetKind::factory && preset.factoryIndex >= 0 ? preset.factoryIndex : -1,
                       nullptr);

    // Loops because the tree may hold more than one baseline child, and a leftover would be found
    // first on the next read.
    for (auto old = state.getChildWithName (names::baseline); old.isValid();
         old = state.getChildWithName (names::baseline))
        state.removeChild (old, nullptr);

    if (preset.key.isEmpty() || preset.baseline.empty())
        return;

    juce::ValueTree baseline (names::baseline);
    for (const auto& [id, value] : preset.baseline)
        if (juce::Identifier::isValidIdentifier (id))
            baseline.setProperty (id, static_cast<double> (value), nullptr);
    baseline.setProperty (names::extrasFingerprint, preset.extrasFingerprint, nullptr);
    state.appendChild (baseline, nullptr);
}

void PresetManager::restoreFromState()
{
    const auto state = parameters.state;
    const auto key = state.getProperty (names::key).toString();
    const int storedProgram =
        state.hasProperty (names::program) ? static_cast<int> (state.getProperty (names::program)) : -1;
    const int factoryCount = static_cast<int> (factory.size());

    CurrentPreset preset;
    if (key.isNotEmpty())
    {
        preset.key = key;
        preset.name = state.getProperty (names::name).toString();
        // An unknown key clears the whole record, and the empty key then keeps the baseline from
        // being read.
        if (!identify (preset))
            preset = CurrentPreset();

        const auto baseline = state.getChildWithName (names::baseline);
        if (preset.key.isNotEmpty() && baseline.isValid())
        {
            for (int i = 0; i < baseline.getNumProperties(); ++i)
            {
                const auto name = baseline.getPropertyName (i);
                // The fingerprint shares the node with the parameter values and is not one of
                // them.
                if (name == names::extrasFingerprint)
                    continue;

                const auto value = static_cast<float> (static_cast<double> (baseline.getProperty (name)));
                if (std::isfinite (value))
                    preset.baseline[name.toString()] = value;
            }
            preset.extrasFingerprint = baseline.getProperty (names::extrasFingerprint).toString();
        }
    }
    else if (juce::isPositiveAndBelow (storedProgram, factoryCount))
    {
        // A state with a program number but no key still names a factory preset. It brings no
        // baseline, so the table serves for comparison.
        preset.key = PresetKey::factory (factory[static_cast<size_t> (storedProgram)].name).toString();
        preset.name = factory[static_cast<size_t> (storedProgram)].name;
        preset.kind = PresetKind::factory;
        preset.factoryIndex = storedProgram;
    }

    const bool isFactoryPreset =
        preset.key.isNotEmpty() && preset.kind == PresetKind::factory && preset.factoryIndex >= 0;
    // Worked out before the record is moved away. With five factory presets a stored -1, as
    // written for a user preset, gives 0 and a stored 9 gives 4.
    const int restoredProgram = isFactoryPreset    ? preset.factoryIndex
                                : factoryCount < 2 ? 0
                                                   : juce::jlimit (0, factoryCount - 1, storedProgram);
    storeCurrent (std::move (preset));
    program.store (restoredProgram);
    // Edits kept from before belong to the replaced state.
    unsavedEdits.reset();
}

Expectation PresetManager::expectation() const
{
    Expectation result;
    result.product = product.id;
    result.processor = &processor;
    // The predicate is copied, so this check does not refer back to the manager, but the processor
    // is held by plain pointer and must outlive the result.
    result.acceptsParameter = [predicate = hooks.isPresetParameter] (const juce::String& id)
    { return predicate (id, false); };
    result.validateExtras = hooks.validateExtras;
    return result;
}
} // namespace qrl::presets
