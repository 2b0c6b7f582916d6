/*
 * Runs the same identity checks on two processors, the real one and a small probe with its own
 * name and version. For each it saves a state chunk, exports a factory preset to a temporary
 * folder, and reads both back to see whose identity they carry.
 */
#include "core/CindralProcessor.h"
#include "presets/PresetFile.h"
#include "presets/PresetManager.h"
#include "support/TempFolder.h"

#include <cindral_product.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// A product other than Cindral, with a version other than the one in VERSION: what
// the processor writes must follow the identity it was given, not a copy of its own.
class ProbeProcessor : public qrl::ProcessorBase
{
public:
    explicit ProbeProcessor (const juce::File& userFolder)
        : ProcessorBase (layout(), { "com.tarnlight.probe", "Probe", "Tarnlight Probe", "Tarnlight", "2.7.1" })
    {
        // Registers the single preset that the key "factory:Init" refers to, and keeps user
        // presets inside the test's own folder.
        initialisePresets ({ qrl::presets::FactoryPreset ("Init", "Basic", "", "") }, {}, userFolder);
    }

    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

private:
    // Static because the constructor calls it to build the base class's argument, before the
    // object itself exists.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout parameters;
        parameters.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{ "gain", 1 }, "Gain", juce::NormalisableRange<float> (-12.0f, 12.0f), 0.0f));
        parameters.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID{ "bypass", 1 }, "Bypass", false));
        return parameters;
    }
};

// make returns the base type, so both products pass through identical checks. The folder matters
// only to the probe; the other factory ignores it.
struct Case
{
    const char* label;
    std::function<std::unique_ptr<qrl::ProcessorBase> (const juce::File& folder)> make;
    juce::String factoryKey, id, displayName, version;
};

TEST (ProductIdentity, StateChunkAndPresetsCarryTheProductsVersion)
{
    const Case cases[] = {
        { "Cindral, from the generated header",
          [] (const juce::File&) { return std::make_unique<cindral::CindralProcessor>(); }, "factory:Default",
          cindral::product::id, cindral::product::displayName, cindral::product::version },
        { "another product at 2.7.1",
          [] (const juce::File& folder) { return std::make_unique<ProbeProcessor> (folder); }, "factory:Init",
          "com.tarnlight.probe", "Tarnlight Probe", "2.7.1" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case gets its own folder, so an exported file cannot be mistaken for the other
        // product's.
        const auto folder = cindraltest::makeTempFolder ("cindral-identity");
        const auto processor = c.make (folder.getChildFile ("User"));
        EXPECT_EQ (processor->getName(), c.displayName);

        juce::MemoryBlock chunk;
        processor->getStateInformation (chunk);
        // Skips the 8 header bytes and leaves out the closing zero, which makes 9 bytes that are
        // not text.
        const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8,
                                                                 static_cast<int> (chunk.getSize()) - 9));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("qrlPluginVersion"), c.version);

        auto& manager = *processor->presetManager();
        const auto file = folder.getChildFile ("exported.tlpreset");
        ASSERT_EQ (manager.exportPreset (c.factoryKey, file).code, qrl::presets::PresetResult::ok);
        qrl::presets::PresetData data;
        juce::String error;
        // The file is read against the manager's own expectation, so it must also be acceptable to
        // the product that wrote it.
        ASSERT_TRUE (qrl::presets::readPresetFile (file, manager.expectation(), data, error)) << error;
        EXPECT_EQ (data.pluginVersion, c.version);
        EXPECT_EQ (data.product, c.id);
        EXPECT_EQ (data.productName, c.displayName);
        // Both products give the same author, so Case has no member for it.
        EXPECT_EQ (data.author, "Tarnlight");
        folder.deleteRecursively();
    }
}
} // namespace
