/*
 * Loads the LV2 bundle through JUCE's host and checks what that host sees: the description, the
 * parameter names, the sound, the latency and the bypass. The fixture gives each test its own host
 * and instance, so a parameter changed in one test cannot leak into another. The audio tests
 * prepare the plug-in, stream plucked notes through it with runBlocks and release it again.
 */
#include "ExpectedParameters.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cindral::hosttest
{
namespace
{
    class Lv2Host : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A fatal failure here makes GoogleTest skip the test body, so the tests may use the
            // plug-in without a null check of their own.
            plugin = host.loadLv2 (error);
            ASSERT_NE (plugin, nullptr) << error;
        }

        // The instance goes before the host that made it, because the formats have to outlive
        // their instances. The member order below gives the same guarantee on destruction.
        void TearDown() override { plugin.reset(); }

        PluginHost host;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        juce::String error;
    };

    TEST_F (Lv2Host, LoadsTheBundleWithItsParameters)
    {
        const auto description = host.describeLv2 (error);
        ASSERT_NE (description, nullptr) << error;
        EXPECT_EQ (description->pluginFormatName, "LV2");
        EXPECT_EQ (description->name, "Tarnlight Cindral");
        EXPECT_EQ (description->manufacturerName, "Tarnlight");
        EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

        // JUCE's LV2 host lists parameters by IRI, not in the plug-in's order, and
        // adds its own "Bypass" for the lv2:enabled port, which the plug-in's
        // wrapper forwards to the plug-in's bypass.
        auto* hostBypass = plugin->getBypassParameter();
        ASSERT_NE (hostBypass, nullptr);
        EXPECT_EQ (hostBypass->getName (128), "Bypass");

        juce::StringArray seen, expected;

        for (auto* parameter : plugin->getParameters())
            if (parameter != hostBypass)
                seen.add (parameter->getName (128));

        for (const auto& parameter : expectedParameters)
            expected.add (parameter.name);

        // Both lists are sorted by the same case-sensitive rule, so the comparison ignores order
        // but still catches a missing, extra, renamed or doubled name.
        seen.sort (false);
        expected.sort (false);
        EXPECT_EQ (seen, expected);
    }

    TEST_F (Lv2Host, ProcessesFiniteAudio)
    {
        plugin->prepareToPlay (hostRate, hostBlock);
        PluckSource source;
        juce::AudioBuffer<float> buffer (2, hostBlock);

        // 100 blocks of 512 samples are 51200 samples, a little over one second at 48 kHz. With
        // the default settings the output has to be finite; its level is tested further down, with
        // the cabinet off.
        const auto defaults = runBlocks (*plugin, source, buffer, 100, hostBlock);
        EXPECT_TRUE (defaults.allFinite);

        auto* cabinet = parameterNamed (*plugin, "IR On");
        ASSERT_NE (cabinet, nullptr);
        cabinet->setValueNotifyingHost (0.0f);
        const auto ampOnly = runBlocks (*plugin, source, buffer, 100, hostBlock);
        EXPECT_TRUE (ampOnly.allFinite);
        // 1.0e-3 is -60 dB relative to full scale. A silent channel would pass the finite check,
        // so both peaks are tested as well.
        EXPECT_GT (ampOnly.peaks[0], 1.0e-3f);
        EXPECT_GT (ampOnly.peaks[1], 1.0e-3f);
        plugin->releaseResources();
    }

    TEST_F (Lv2Host, HostBypassPassesTheInputDelayedByTheReportedLatency)
    {
        plugin->prepareToPlay (hostRate, hostBlock);
        PluckSource source;
        juce::AudioBuffer<float> buffer (2, hostBlock);
        runBlocks (*plugin, source, buffer, 1, hostBlock); // the latency port is read after a run

        const auto latency = plugin->getLatencySamples();
        EXPECT_EQ (latency, oversamplerLatency());

        plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
        // The latency passed in is the one the host reported, so a wrong report fails here even if
        // the bypass itself copies the input correctly. The limit of 1.0e-5 is -100 dB relative to
        // full scale.
        EXPECT_LT (deviationFromDelayedInput (*plugin, latency), 1.0e-5f);
        plugin->releaseResources();
    }
} // namespace
} // namespace cindral::hosttest
