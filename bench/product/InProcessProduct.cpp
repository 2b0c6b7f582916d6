/*
 * Builds the product's own processor inside the benchmark process and reports what it really
 * plays. preparedProcessor sets the layout, loads a factory preset and prepares, in that order;
 * describeSetup then reads the outcome back for the report. factoryValueMismatches compares the
 * factory table with expected values without needing a processor. buildEveryFactoryIr works on
 * processors of its own, stepping through the factory responses and reading resident memory
 * between the stages.
 */
#include "bench/product/InProcessProduct.h"

#include "bench/product/BenchSettings.h"
#include "content/FactoryPresets.h"
#include "ir/Catalogue.h"
#include "presets/PresetManager.h"

#include <algorithm>
#include <cmath>

namespace cindral::bench
{
namespace
{
    // An unknown id gives "?" rather than a failure, so it shows up in the report.
    juce::String parameterText (CindralProcessor& processor, const char* id)
    {
        if (auto* parameter = processor.parameters.getParameter (id))
            return parameter->getCurrentValueAsText();
        return "?";
    }

    // Works on the normalised value, where a switch is 0 or 1; an unknown id counts as off.
    bool isOn (CindralProcessor& processor, const char* id)
    {
        auto* parameter = processor.parameters.getParameter (id);
        return parameter != nullptr && parameter->getValue() >= 0.5f;
    }

    // Slot 0 is IR A and any other value is taken as IR B. Name, length and channels come from the
    // library's display data, not from the parameter.
    juce::String slotText (CindralProcessor& processor, int slot)
    {
        const char* const onId = slot == 0 ? "irAOn" : "irBOn";
        const juce::String label = slot == 0 ? "IR A " : "IR B ";
        if (!isOn (processor, onId))
            return label + "off";

        const auto display = processor.getLibrary().display (slot);
        return label + display->name + " (" + juce::String (display->lengthSeconds, 2) + " s, " +
               (display->numChannels > 1 ? "stereo" : "mono") + ")";
    }

    void prepare (CindralProcessor& processor)
    {
        processor.setRateAndBufferSizeDetails (benchRate, benchBlock);
        processor.prepareToPlay (benchRate, benchBlock);
    }
} // namespace

std::unique_ptr<CindralProcessor> preparedProcessor (const juce::String& presetName, int inputChannels,
                                                     juce::String& error)
{
    auto processor = std::make_unique<CindralProcessor>();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    if (!processor->setBusesLayout (layout))
    {
        error = "the processor refuses " + juce::String (inputChannels) + " input channels";
        return nullptr;
    }

    // Loaded before prepare, so that preparation builds this preset's responses and not the
    // default ones.
    const auto result = processor->presetManager()->load (qrl::presets::PresetKey::factory (presetName).toString());
    if (result.code != qrl::presets::PresetResult::ok)
    {
        error = result.message;
        return nullptr;
    }

    prepare (*processor);

    // A slot that is switched on but empty would make the timing describe a lighter setup than the
    // preset asks for. With the cabinet off, neither slot is checked.
    const auto& cabinet = processor->getEngine().cabinetStage();
    for (int slot = 0; slot < 2; ++slot)
        if (isOn (*processor, "cabOn") && isOn (*processor, slot == 0 ? "irAOn" : "irBOn") && !cabinet.slotHasIr (slot))
        {
            error = juce::String (slot == 0 ? "IR A" : "IR B") + " has no response after preparation";
            return nullptr;
        }
    return processor;
}

juce::String describeSetup (CindralProcessor& processor)
{
    // With the cabinet off, the slots and the morph are left out of the text, whatever their own
    // parameters say.
    if (!isOn (processor, "cabOn"))
        return parameterText (processor, "oversampling") + "; cabinet off";
    return parameterText (processor, "oversampling") + "; " + slotText (processor, 0) + "; " + slotText (processor, 1) +
           "; morph " + parameterText (processor, "morph");
}

juce::String factoryValueMismatches (const juce::String& presetName,
                                     const std::vector<std::pair<juce::String, float>>& expected)
{
    const auto& factory = factoryPresets();
    const auto preset = std::find_if (factory.begin(), factory.end(),
                                      [&] (const auto& candidate) { return candidate.name == presetName; });
    if (preset == factory.end())
        return "no factory preset is called " + presetName;

    juce::StringArray mismatches;
    for (const auto& [id, value] : expected)
    {
        // The init-capture gives the lambda a name for id, as C++17 does not let it capture a
        // structured binding directly.
        const auto set = std::find_if (preset->values.begin(), preset->values.end(),
                                       [&id = id] (const auto& pair) { return pair.first == id; });
        // A value the preset leaves out counts as a mismatch, even if the parameter's default
        // would agree.
        if (set == preset->values.end())
            mismatches.add (id + " is not set, not " + juce::String (value));
        else if (std::abs (set->second - value) > 1.0e-6f)
            mismatches.add (id + " is " + juce::String (set->second) + ", not " + juce::String (value));
    }
    return mismatches.joinIntoString ("; ");
}

FactoryIrCache buildEveryFactoryIr()
{
    FactoryIrCache cache;
    // The peak can only rise during the process, so this reading has to come before the first
    // instance is made.
    cache.beforeInstance = readResidentMemory();

    CindralProcessor processor;
    prepare (processor);
    cache.withDefaultIrs = readResidentMemory();
    {
        // The inner scope destroys the second instance before the loop, so that it does not hold
        // responses during the builds.
        CindralProcessor second;
        prepare (second);
        cache.withSecondInstance = readResidentMemory();
    }
    auto* irA = processor.parameters.getParameter ("irA");
    for (int choice = 0; choice < ir::numChoices; ++choice)
    {
        if (!ir::isFactoryChoice (choice))
            continue;
        ++cache.expected;

        // convertTo0to1 turns the choice index into the normalised value that the parameter takes;
        // prepare then waits for the build.
        irA->setValueNotifyingHost (irA->convertTo0to1 (static_cast<float> (choice)));
        prepare (processor);

        const auto display = processor.getLibrary().display (0);
        // Both the index and the status must agree, so a response left from the previous choice is
        // not counted as built.
        if (display->irIndex != choice || display->status != IrDisplay::factory)
        {
            cache.problems.add ("choice " + juce::String (choice) + " was not built");
            continue;
        }
        ++cache.built;
        cache.totalSeconds += display->lengthSeconds;
    }

    // Read while the processor is still alive.
    cache.withAllBuilt = readResidentMemory();
    return cache;
}
} // namespace cindral::bench
