/*
 * Checks that the menus an LV2 host would build from the bundle's Turtle match the names the
 * running plug-in shows. The fixture opens a lilv world, loads the bundle into it and offers small
 * helpers that query it and own the nodes they return. The test walks the expected toggles and
 * choices, collects the scale points of each from the Turtle, asks a hosted VST3 instance for the
 * same texts, and compares the two maps.
 */
#include "ExpectedParameters.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <map>
#include <memory>

namespace cindral::hosttest
{
namespace
{
    // The bundle's Turtle as an LV2 host reads it, through lilv, with nothing
    // but the build's bundle loaded.
    class Lv2Metadata : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // lilv expects a bundle's URI to end in a slash, as it names a folder, so one is added
            // to the path before it is converted.
            const std::unique_ptr<LilvNode, decltype (&lilv_node_free)> bundle (
                lilv_new_file_uri (world, nullptr, (lv2BundlePath() + "/").toRawUTF8()), lilv_node_free);
            lilv_world_load_bundle (world, bundle.get());
            const auto plugin = uri (CINDRAL_LV2_URI);
            // Loading the bundle reads its manifest; the parameters' data sits in a file that the
            // manifest links to, and this call reads it. The result is the number of files loaded,
            // so 1 means the linked file was found and parsed.
            ASSERT_EQ (lilv_world_load_resource (world, plugin.get()), 1) << "no plug-in data in " << lv2BundlePath();
        }

        // The nodes belong to this world and are held by local variables in SetUp and in the test
        // body, so they are gone by the time it is freed.
        void TearDown() override { lilv_world_free (world); }

        using Node = std::unique_ptr<LilvNode, decltype (&lilv_node_free)>;

        Node uri (const juce::String& text) const
        {
            return Node (lilv_new_uri (world, text.toRawUTF8()), lilv_node_free);
        }

        // The single object of (subject, predicate), or null.
        Node objectOf (const LilvNode* subject, const char* predicate) const
        {
            // The temporary predicate node lives until the end of the full expression, which
            // covers the call. The returned node belongs to the caller, hence the owning wrapper.
            return Node (lilv_world_get (world, subject, uri (predicate).get(), nullptr), lilv_node_free);
        }

        LilvWorld* world = lilv_world_new();
    };

    constexpr const char* lv2 = "http://lv2plug.in/ns/lv2core#";

    TEST_F (Lv2Metadata, EveryEnumerationNamesItsChoicesOnTheirOwnValues)
    {
        PluginHost host;
        juce::String error;
        const auto vst3 = host.loadVst3 (error);
        ASSERT_NE (vst3, nullptr) << error;
        const auto scalePoint = uri (juce::String (lv2) + "scalePoint");

        for (const auto& parameter : expectedParameters)
        {
            if (parameter.kind == Kind::continuous)
                continue;
            SCOPED_TRACE (parameter.id);
            // A toggle counts as two choices, so its range has to be 0 to 1; a parameter with five
            // choices would need 0 to 4.
            const auto count = parameter.kind == Kind::toggle ? 2 : parameter.choices;
            const auto subject = uri (juce::String (CINDRAL_LV2_URI) + ":" + parameter.id);

            const auto minimum = objectOf (subject.get(), "http://lv2plug.in/ns/lv2core#minimum");
            const auto maximum = objectOf (subject.get(), "http://lv2plug.in/ns/lv2core#maximum");
            ASSERT_TRUE (minimum != nullptr && maximum != nullptr);
            EXPECT_EQ (lilv_node_as_float (minimum.get()), 0.0f);
            EXPECT_EQ (lilv_node_as_float (maximum.get()), static_cast<float> (count - 1));

            // Value -> label, as a host builds its menu.
            std::map<float, juce::String> points;
            auto* nodes = lilv_world_find_nodes (world, subject.get(), scalePoint.get(), nullptr);
            LILV_FOREACH (nodes, i, nodes)
            {
                const auto* point = lilv_nodes_get (nodes, i);
                const auto value = objectOf (point, "http://www.w3.org/1999/02/22-rdf-syntax-ns#value");
                const auto label = objectOf (point, "http://www.w3.org/2000/01/rdf-schema#label");
                ASSERT_TRUE (value != nullptr && label != nullptr);
                // A value that appears twice keeps one label here, so doubled points leave the map
                // short of entries and the comparison below fails.
                points[lilv_node_as_float (value.get())] = juce::String::fromUTF8 (lilv_node_as_string (label.get()));
            }
            lilv_nodes_free (nodes);

            // The plug-in's own name for each choice, as the VST3 shows it.
            auto* hosted = parameterNamed (*vst3, parameter.name);
            ASSERT_NE (hosted, nullptr);
            std::map<float, juce::String> choices;
            // The hosted parameter takes normalised values, so choice k is asked for at k / (count
            // - 1): with five choices, k = 2 is 0.5. The key stays the plain index, which is what
            // the Turtle's scale points use.
            for (int k = 0; k < count; ++k)
                choices[static_cast<float> (k)] =
                    hosted->getText (static_cast<float> (k) / static_cast<float> (count - 1), 128);

            // Map equality covers missing and extra points as well as labels attached to the wrong
            // value.
            EXPECT_EQ (points, choices);
        }
    }
} // namespace
} // namespace cindral::hosttest
