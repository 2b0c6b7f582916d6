/*
 * Loads the VST3 bundle through JUCE's host and checks it as a host would use it: identity,
 * parameters and their texts, bus layouts, audio, latency, bypass, saved state and programs. Tests
 * that just read use one instance shared by the suite, which must stay unprepared and at its
 * defaults; tests that change something load a fresh one. Parameter changes are followed by at
 * least one processed block where a test depends on the plug-in having received them. State is
 * examined by unwrapping the host's container down to the XML the plug-in wrote itself.
 */
#include "ExpectedParameters.h"
#include "HostedPlugin.h"

#include <cindral_product.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>

namespace juce
{
// JUCE's own message pump (juce_events); hosted plug-ins run their timers through it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace cindral::hosttest
{
namespace
{
    using Layout = juce::AudioProcessor::BusesLayout;

    // Builds a layout with one input bus and one output bus, the shape the layout tests probe and
    // compare.
    Layout makeLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
    {
        Layout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }

    // The VST3 client numbers a parameter by its string ID's hash with the top bit
    // cleared; hosts store automation under these numbers, so they must not move.
    juce::String vst3ParameterNumber (const char* id)
    {
        // The cast to unsigned comes first, so the number prints without a sign: a hash of -1 is
        // 0xffffffff and becomes 2147483647. Renaming a string ID changes its number and breaks
        // stored automation.
        const auto hash = static_cast<juce::uint32> (juce::String (id).hashCode()) & 0x7fffffffu;
        return juce::String (hash);
    }

    // The component part of JUCE's hosted VST3 state is the plug-in's own chunk.
    juce::MemoryBlock componentChunkOf (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock chunk;

        // The host's state is XML in JUCE's binary wrapping, with the chunk as Base64 text inside
        // the IComponent element. If the wrapping or the element is missing, the block stays
        // empty.
        if (const auto xml =
                juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
            if (auto* component = xml->getChildByName ("IComponent"))
                chunk.fromBase64Encoding (component->getAllSubText());

        return chunk;
    }

    std::unique_ptr<juce::XmlElement> pluginStateOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        const auto chunk = componentChunkOf (hostState);
        // The chunk uses the same binary XML wrapping as the host's state, so it is unwrapped a
        // second time. An empty or unreadable chunk gives null, which callers have to check.
        return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
    }

    std::map<juce::String, juce::String> storedValuesOf (const juce::XmlElement& state)
    {
        std::map<juce::String, juce::String> values;

        // Values stay as the strings the plug-in wrote, so comparing two maps is exact and
        // involves no rounding. The map's ordering makes the sequence of the PARAM elements
        // irrelevant.
        for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
            values[child->getStringAttribute ("id")] = child->getStringAttribute ("value");

        return values;
    }

    class Vst3Host : public ::testing::Test
    {
    protected:
        // Loading happens once for the suite. A failure is kept in sharedError, and the tests that
        // use the shared instance assert on it themselves.
        static void SetUpTestSuite()
        {
            host = std::make_unique<PluginHost>();
            shared = host->loadVst3 (sharedError);
        }

        static void TearDownTestSuite()
        {
            // The instance goes before the host, because the formats have to outlive the instances
            // made from them.
            shared.reset();
            host.reset();
        }

        // A new instance for tests that change its layout, parameters or state.
        static std::unique_ptr<juce::AudioPluginInstance> freshInstance()
        {
            juce::String error;
            auto instance = host->loadVst3 (error);
            // A function that returns a value cannot use the ASSERT macros, so a failed load is
            // recorded here and callers stop on the null pointer themselves.
            EXPECT_NE (instance, nullptr) << error;
            return instance;
        }

        static juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& plugin, const char* name)
        {
            if (auto* found = parameterNamed (plugin, name))
                return *found;

            // Throwing lets callers use the result as a reference without a check. GoogleTest
            // reports the exception as a failure of the running test, with the missing name in it.
            throw std::runtime_error (std::string ("the host sees no parameter named ") + name);
        }

        static inline std::unique_ptr<PluginHost> host;
        static inline std::unique_ptr<juce::AudioPluginInstance> shared;
        static inline juce::String sharedError;
    };

    TEST_F (Vst3Host, ReportsItsIdentity)
    {
        juce::String error;
        const auto description = host->describeVst3 (error);
        ASSERT_NE (description, nullptr) << error;

        EXPECT_EQ (description->fileOrIdentifier, vst3BundlePath());
        EXPECT_EQ (description->pluginFormatName, "VST3");
        EXPECT_EQ (description->name, "Tarnlight Cindral");
        EXPECT_EQ (description->manufacturerName, "Tarnlight");
        EXPECT_EQ (description->version, cindral::product::version);
        EXPECT_TRUE (description->category.contains ("Fx")) << description->category;
        EXPECT_FALSE (description->isInstrument);
        EXPECT_EQ (description->numInputChannels, 2);
        EXPECT_EQ (description->numOutputChannels, 2);

        // The description comes from scanning the bundle, the name below from a loaded instance,
        // so both routes are covered.
        ASSERT_NE (shared, nullptr) << sharedError;
        EXPECT_EQ (shared->getName(), "Tarnlight Cindral");
    }

    TEST_F (Vst3Host, ExposesTheParametersInHostOrder)
    {
        ASSERT_NE (shared, nullptr) << sharedError;
        const auto& parameters = shared->getParameters();

        // With more than one program the VST3 client adds its own program-change
        // parameter "Program" after the plug-in's parameters. As the plug-in takes
        // MIDI, the client then adds one parameter per channel and controller
        // (16 x 130, not automatable): hosts send MIDI controllers through them.
        const auto extra = shared->getNumPrograms() > 1 ? 1 : 0;
        constexpr int midiControllers = 16 * 130;
        const auto own = static_cast<int> (expectedParameters.size());
        // 16 x 130 is 2080 controller parameters on top of the plug-in's own and the possible
        // program parameter. The assertion is fatal because the loops below index by these counts
        // and dereference the result.
        ASSERT_EQ (parameters.size(), own + extra + midiControllers);
        for (int i = own + extra; i < parameters.size(); ++i)
            if (const auto* controller = parameters[i]; controller != nullptr)
            {
                EXPECT_FALSE (controller->isAutomatable());
                EXPECT_TRUE (controller->getName (128).startsWith ("MIDI CC ")) << i;
            }

        for (size_t i = 0; i < expectedParameters.size(); ++i)
        {
            const auto& expected = expectedParameters[i];
            const auto& hosted = *parameters[static_cast<int> (i)];
            SCOPED_TRACE (expected.id);

            EXPECT_EQ (hosted.getName (128), expected.name);
            EXPECT_EQ (hosted.getParameterIndex(), static_cast<int> (i));
            // The cast to a reference throws if the host's parameter is of another type, so a
            // wrong type cannot slip through as a null pointer.
            EXPECT_EQ (dynamic_cast<const juce::HostedAudioProcessorParameter&> (hosted).getParameterID(),
                       vst3ParameterNumber (expected.id));
            EXPECT_TRUE (hosted.isAutomatable());

            if (expected.kind != Kind::continuous)
            {
                // Toggles report two steps and choices one step per entry. Continuous parameters
                // are left out, as their step count is not part of the expectation.
                EXPECT_EQ (hosted.getNumSteps(), expected.kind == Kind::toggle ? 2 : expected.choices);
            }

            // A fresh instance sits at its defaults.
            EXPECT_NEAR (hosted.getValue(), hosted.getDefaultValue(), 1.0e-6);
        }

        if (extra == 1)
        {
            // Index `own` is the first place after the plug-in's parameters, which sit at 0 to own
            // - 1.
            const auto* program = parameters[own];
            ASSERT_NE (program, nullptr);
            EXPECT_EQ (program->getName (128), "Program");
        }
    }

    TEST_F (Vst3Host, ShowsValuesAsTexts)
    {
        ASSERT_NE (shared, nullptr) << sharedError;

        struct Case
        {
            const char* name;
            float normalised;
            const char* text;
        };

        // The normalised values go through each parameter's own range. Input Gain is linear: -24 +
        // 0.75 * 48 = +12 dB. Gate Attack is not: the middle of 0.1 to 20 ms shows 2.0 ms, where a
        // linear range would show about 10 ms. The rows also pin the format: an explicit plus
        // sign, the number of decimals, and the switch from Hz to kHz.
        const Case cases[] = {
            { "Input Gain", 0.0f, "-24.0 dB" },
            { "Input Gain", 0.5f, "0.0 dB" },
            { "Input Gain", 0.75f, "+12.0 dB" },
            { "Input HPF", 0.5f, "70 Hz" },
            { "Gate Release", 0.5f, "150 ms" },
            { "Gate Attack", 0.0f, "0.1 ms" },
            { "Gate Attack", 0.5f, "2.0 ms" },
            { "Gate Attack", 1.0f, "20 ms" },
            { "Drive", 0.5f, "50 %" },
            { "IR Width", 1.0f, "200 %" },
            { "IR Length", 0.0f, "5 %" },
            { "IR High Cut", 0.5f, "6.00 kHz" },
            { "IR High Cut", 1.0f, "20.0 kHz" },
            { "EQ Mid Q", 0.5f, "Q 1.20" },
            { "Drive Mode", 0.6f, "Fuzz" },
            { "Oversampling", 1.0f, "4x" },
            { "IR A", 0.75f, "User File" },
            { "IR B", 1.0f, "Extended Range" },
            { "Gate", 1.0f, "On" },
            { "Bypass", 0.0f, "Off" },
        };

        for (const auto& c : cases)
        {
            auto* hosted = parameterNamed (*shared, c.name);
            ASSERT_NE (hosted, nullptr) << c.name;
            // getText converts the value it is given and leaves the parameter where it is, so the
            // shared instance stays at its defaults.
            EXPECT_EQ (hosted->getText (c.normalised, 128), c.text) << c.name << " at " << c.normalised;
        }
    }

    TEST_F (Vst3Host, ShowsDefaultsAsTexts)
    {
        ASSERT_NE (shared, nullptr) << sharedError;

        struct Case
        {
            const char* name;
            const char* text;
        };

        const Case cases[] = {
            { "Input HPF", "70 Hz" },      { "Gate Threshold", "-60.0 dB" }, { "Gate Attack", "1.0 ms" },
            { "Drive On", "On" },          { "Drive Mode", "Tube" },         { "Drive Mix", "100 %" },
            { "Oversampling", "2x" },      { "Amp Model", "Glass" },         { "IR A", "2x12 Vintage" },
            { "IR B", "Glass Cathedral" }, { "IR High Cut", "16.0 kHz" },    { "IR Normalise", "Energy" },
            { "EQ Low-Pass", "20.0 kHz" }, { "EQ Mid 2 Freq", "2.50 kHz" },  { "Bypass", "Off" },
        };

        for (const auto& c : cases)
        {
            auto* hosted = parameterNamed (*shared, c.name);
            ASSERT_NE (hosted, nullptr) << c.name;
            // The default value is converted instead of the current one, so the check does not
            // depend on where the parameter stands.
            EXPECT_EQ (hosted->getText (hosted->getDefaultValue(), 128), c.text) << c.name;
        }
    }

    TEST_F (Vst3Host, ReadsTypedTexts)
    {
        ASSERT_NE (shared, nullptr) << sharedError;

        struct Case
        {
            const char* name;
            const char* typed;
            const char* shown;
        };

        // The rows cover a bare "k" suffix, a unit in capitals, a plain unit, a negative number, a
        // text without digits and a choice by name.
        const Case cases[] = {
            { "EQ High Freq", "12k", "12.0 kHz" },    { "EQ Mid Freq", "1.2 KHZ", "1.20 kHz" },
            { "Input HPF", "150 Hz", "150 Hz" },      { "Input Gain", "-6 dB", "-6.0 dB" },
            { "Gate Threshold", "loud", "-20.0 dB" }, // no digits reads as 0, clamped into range
            { "Drive Mode", "Crunch", "Crunch" },
        };

        for (const auto& c : cases)
        {
            auto* hosted = parameterNamed (*shared, c.name);
            ASSERT_NE (hosted, nullptr) << c.name;
            // The typed text becomes a normalised value and is turned back into text, so both
            // conversions have to agree: "12k" has to come back as "12.0 kHz". Nothing is set on
            // the parameter.
            EXPECT_EQ (hosted->getText (hosted->getValueForText (c.typed), 128), c.shown)
                << c.name << " <- " << c.typed;
        }
    }

    TEST_F (Vst3Host, BypassIsTheHostBypass)
    {
        ASSERT_NE (shared, nullptr) << sharedError;
        auto* bypass = shared->getBypassParameter();
        ASSERT_NE (bypass, nullptr);
        // Pointers are compared, so the host's bypass has to be the plug-in's own parameter at
        // that index and not an additional one with the same name.
        EXPECT_EQ (bypass, shared->getParameters()[bypassIndex]);
        EXPECT_EQ (bypass->getName (128), "Bypass");
    }

    TEST_F (Vst3Host, AcceptsStereoOutputWithMonoOrStereoInputOnly)
    {
        auto plugin = freshInstance();
        ASSERT_NE (plugin, nullptr);

        struct Case
        {
            const char* name;
            Layout layout;
            bool accepted;
        };

        // A disabled input is not probed: VST3 lets the host switch buses on and
        // off at will, and JUCE's client accepts that whatever the processor says.
        const auto mono = juce::AudioChannelSet::mono();
        const auto stereo = juce::AudioChannelSet::stereo();
        const Case cases[] = {
            { "mono in, stereo out", makeLayout (mono, stereo), true },
            { "stereo in, stereo out", makeLayout (stereo, stereo), true },
            { "stereo in, 5.1 out", makeLayout (stereo, juce::AudioChannelSet::create5point1()), false },
            { "stereo in, mono out", makeLayout (stereo, mono), false },
            { "3 channels in", makeLayout (juce::AudioChannelSet::discreteChannels (3), stereo), false },
        };

        // These calls ask whether a layout would be accepted; none of them is meant to apply it.
        // The rejected rows each differ from an accepted one on a single side, so a failure points
        // to the input or the output.
        for (const auto& c : cases)
            EXPECT_EQ (plugin->checkBusesLayoutSupported (c.layout), c.accepted) << c.name;

        EXPECT_EQ (plugin->getBusesLayout(), makeLayout (stereo, stereo)) << "probing changed the layout";
    }

    TEST_F (Vst3Host, ProcessesFiniteAudioAtSeveralBlockSizes)
    {
        auto plugin = freshInstance();
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (hostRate, hostBlock);

        PluckSource source;
        juce::AudioBuffer<float> buffer (2, hostBlock);

        // All sizes run on one preparation for 512 samples, the largest block used, and the buffer
        // is allocated for that size once. 64 is a smaller power of two, 37 is odd, and 1 is the
        // smallest possible block.
        for (const auto blockSize : { hostBlock, 64, 37, 1 })
        {
            // The integer divisions give roughly a quarter of a second at 48 kHz for each size: 23
            // blocks of 512, 187 of 64, 324 of 37 and 12000 of 1. The source carries on between
            // sizes, so its notes are not restarted.
            const auto result = runBlocks (*plugin, source, buffer, 48000 / blockSize / 4, blockSize);
            EXPECT_TRUE (result.allFinite) << "blocks of " << blockSize;
        }

        // The amp alone, without the cabinet's convolution, must pass signal.
        parameter (*plugin, "IR On").setValueNotifyingHost (0.0f);
        const auto result = runBlocks (*plugin, source, buffer, 100, hostBlock);
        EXPECT_TRUE (result.allFinite);
        // -60 dB relative to full scale on each output channel; silence would satisfy the finite
        // check alone.
        EXPECT_GT (result.peaks[0], 1.0e-3f);
        EXPECT_GT (result.peaks[1], 1.0e-3f);
        plugin->releaseResources();
    }

    TEST_F (Vst3Host, TurnsMonoInputIntoStereoOutput)
    {
        auto plugin = freshInstance();
        ASSERT_NE (plugin, nullptr);
        // The layout is set before prepareToPlay, since the plug-in is prepared for the layout in
        // force at that moment.
        ASSERT_TRUE (
            plugin->setBusesLayout (makeLayout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
        plugin->prepareToPlay (hostRate, hostBlock);
        ASSERT_EQ (plugin->getTotalNumInputChannels(), 1);
        ASSERT_EQ (plugin->getTotalNumOutputChannels(), 2);

        parameter (*plugin, "IR On").setValueNotifyingHost (0.0f);
        PluckSource source;
        // Two channels although the input is mono, because the buffer also receives the stereo
        // output.
        juce::AudioBuffer<float> buffer (2, hostBlock);
        const auto result = runBlocks (*plugin, source, buffer, 100, hostBlock);

        EXPECT_TRUE (result.allFinite);
        EXPECT_GT (result.peaks[0], 1.0e-3f);
        EXPECT_GT (result.peaks[1], 1.0e-3f) << "the mono input did not reach the right channel";
        plugin->releaseResources();
    }

    TEST_F (Vst3Host, ReportsOneLatencyWhateverTheOversampling)
    {
        auto plugin = freshInstance();
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (hostRate, hostBlock);
        const auto latency = plugin->getLatencySamples();
        // The helper returns the largest latency among the 2x and 4x oversamplers, so this is the
        // figure the plug-in has to report at every setting tried below.
        EXPECT_EQ (latency, oversamplerLatency());

        auto& oversampling = parameter (*plugin, "Oversampling");
        PluckSource source;
        juce::AudioBuffer<float> buffer (2, hostBlock);

        for (const auto normalised : { 0.0f, 1.0f, 0.5f })
        {
            // The instance starts at its default and is then moved through both ends of the range
            // and its middle, so the setting changes while the plug-in is prepared.
            oversampling.setValueNotifyingHost (normalised);
            const auto shown = oversampling.getText (normalised, 16);
            // 20 blocks of 512 samples give the change about 0.2 seconds of audio to take effect
            // before the latency is read.
            runBlocks (*plugin, source, buffer, 20, hostBlock);
            EXPECT_EQ (plugin->getLatencySamples(), latency) << "while running at " << shown;

            // A re-prepare makes the host read the latency from the plug-in again.
            plugin->releaseResources();
            plugin->prepareToPlay (hostRate, hostBlock);
            EXPECT_EQ (plugin->getLatencySamples(), latency) << "after preparing at " << shown;
        }

        plugin->releaseResources();
    }

    TEST_F (Vst3Host, BypassPassesTheInputDelayedByTheReportedLatency)
    {
        auto plugin = freshInstance();
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (hostRate, hostBlock);
        // Read after preparing and before bypass is switched on, so the delay expected of the
        // bypassed signal is the one announced for normal operation.
        const auto latency = plugin->getLatencySamples();
        plugin->getBypassParameter()->setValueNotifyingHost (1.0f);

        // The helper starts measuring 50 ms in, after the crossfade into bypass. From there on,
        // the output may differ from the delayed input by less than 1.0e-5, which is -100 dB
        // relative to full scale.
        const auto worst = deviationFromDelayedInput (*plugin, latency);
        EXPECT_LT (worst, 1.0e-5f) << "bypassed output is not the input delayed by " << latency << " samples";
        plugin->releaseResources();
    }

    TEST_F (Vst3Host, RestoresItsStateIntoASecondInstance)
    {
        auto first = freshInstance();
        ASSERT_NE (first, nullptr);
        first->prepareToPlay (hostRate, hostBlock);

        struct Change
        {
            const char* name;
            float normalised;
        };

        // The changes mix continuous, toggle and choice parameters, and are meant to land away
        // from the defaults; the last loop of the test verifies that on the restored instance.
        const Change changes[] = {
            { "Input Gain", 0.8f }, { "Gate", 1.0f },   { "Drive Mode", 0.8f }, { "Oversampling", 1.0f },
            { "IR B", 0.25f },      { "Morph", 0.42f }, { "EQ Mid Q", 0.3f },   { "Output", 0.2f },
        };

        for (const auto& change : changes)
            parameter (*first, change.name).setValueNotifyingHost (change.normalised);

        PluckSource source;
        juce::AudioBuffer<float> buffer (2, hostBlock);
        // The host passes parameter changes to the plug-in along with audio blocks, so a few
        // blocks have to run before the state is saved.
        runBlocks (*first, source, buffer, 4, hostBlock);

        juce::MemoryBlock state;
        first->getStateInformation (state);
        // JUCE's binary XML starts with an 8-byte header, four bytes of marker and four of length,
        // so anything useful is longer than that. The same holds for the chunk inside.
        ASSERT_GT (state.getSize(), 8u);

        const auto chunk = componentChunkOf (state);
        ASSERT_GT (chunk.getSize(), 8u);
        // The marker of JUCE's binary XML. Read as a little-endian number, it is stored as the
        // bytes 0x56, 0x43, 0x32, 0x21, which the damaged states in a later test reuse.
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (chunk.getData()), 0x21324356u);
        const auto pluginXml =
            juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
        ASSERT_NE (pluginXml, nullptr);
        EXPECT_EQ (pluginXml->getTagName(), "QRLState");
        EXPECT_EQ (pluginXml->getIntAttribute ("qrlStateVersion"), 1);
        EXPECT_EQ (pluginXml->getStringAttribute ("qrlPluginVersion"), cindral::product::version);
        int paramChildren = 0;

        // Elements lacking an id or a value are not counted, so the total matches the parameter
        // count just when the complete ones do.
        for (auto* child : pluginXml->getChildWithTagNameIterator ("PARAM"))
            paramChildren += child->hasAttribute ("id") && child->hasAttribute ("value") ? 1 : 0;

        EXPECT_EQ (paramChildren, static_cast<int> (expectedParameters.size()));

        auto second = freshInstance();
        ASSERT_NE (second, nullptr);
        // The second instance is never prepared, so restoring has to work without prepareToPlay
        // and without a processed block.
        second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        for (size_t i = 0; i < expectedParameters.size(); ++i)
        {
            const auto index = static_cast<int> (i);
            const auto* original = first->getParameters()[index];
            const auto* restored = second->getParameters()[index];
            SCOPED_TRACE (expectedParameters[i].id);
            // The tolerance allows for the stored text form of the value, while the text
            // comparison below demands that the user sees the same reading.
            EXPECT_NEAR (restored->getValue(), original->getValue(), 1.0e-3);
            EXPECT_EQ (restored->getCurrentValueAsText(), original->getCurrentValueAsText());
        }

        // If the changes had never reached the first instance, both would sit at their defaults
        // and the loop above would pass. This loop rules that out.
        for (const auto& change : changes)
            EXPECT_NE (parameter (*second, change.name).getValue(), parameter (*second, change.name).getDefaultValue())
                << change.name << " came back at its default";

        first->releaseResources();
    }

    // What validators do: every parameter to a random normalised value, not on
    // its step, save, randomise again, restore, compare.
    TEST_F (Vst3Host, RestoreGivesBackEveryNormalisedValueAsSaved)
    {
        auto plugin = freshInstance();
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (hostRate, hostBlock);
        PluckSource source;
        juce::AudioBuffer<float> buffer (2, hostBlock);
        const auto& parameters = plugin->getParameters();
        ASSERT_GE (parameters.size(), static_cast<int> (expectedParameters.size()));

        const auto randomise = [&] (juce::Random& random)
        {
            for (size_t i = 0; i < expectedParameters.size(); ++i)
                parameters[static_cast<int> (i)]->setValueNotifyingHost (random.nextFloat());
            runBlocks (*plugin, source, buffer, 1, hostBlock); // the host hands the values over in a block
        };

        for (const juce::int64 seed : { 1, 7, 2026 })
        {
            // Fixed seeds make a failure repeatable. One generator serves both rounds, so the
            // second round draws new values and the restore has real differences to undo.
            juce::Random random (seed);
            randomise (random);
            // Taken from the host's view after the block has run, so the reference is what the
            // host would remember at the moment of saving.
            std::vector<float> saved;
            for (size_t i = 0; i < expectedParameters.size(); ++i)
                saved.push_back (parameters[static_cast<int> (i)]->getValue());
            juce::MemoryBlock state;
            plugin->getStateInformation (state);

            randomise (random);
            plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

            for (size_t i = 0; i < expectedParameters.size(); ++i)
            {
                const auto& expected = expectedParameters[i];
                const auto& hosted = *parameters[static_cast<int> (i)];
                // Read straight after the restore, with no block in between, so the host's view
                // has to be up to date by the time setStateInformation returns.
                const auto restored = hosted.getValue();
                SCOPED_TRACE (juce::String (expected.name) + ", seed " + juce::String (seed));

                // An on/off parameter keeps any value; a choice and a continuous
                // parameter come back on the step the saved value fell on.
                if (expected.kind == Kind::toggle)
                {
                    EXPECT_EQ (restored, saved[i]);
                }
                else if (expected.kind == Kind::choice)
                {
                    const auto last = static_cast<float> (expected.choices - 1);
                    // The saved value snaps to the nearest choice: with five choices, 0.6 * 4 =
                    // 2.4 rounds to 2 and comes back as 2 / 4 = 0.5. The expectation is computed
                    // the same way in float, which makes the exact comparison possible.
                    EXPECT_EQ (restored, static_cast<float> (juce::roundToInt (saved[i] * last)) / last);
                }
                else
                {
                    // The numeric limit is wide because a coarse step can move the normalised
                    // value noticeably. The strict check is the next one: both values have to show
                    // the same text.
                    EXPECT_NEAR (restored, saved[i], 0.1f);
                    EXPECT_EQ (hosted.getText (restored, 64), hosted.getText (saved[i], 64));
                }
            }
        }

        plugin->releaseResources();
    }

    TEST_F (Vst3Host, ProcessesAtOtherSampleRates)
    {
        auto plugin = freshInstance();
        ASSERT_NE (plugin, nullptr);
        PluckSource source;
        juce::AudioBuffer<float> buffer (2, hostBlock);

        // One instance is prepared and released repeatedly, going down, up and back to the usual
        // rate, so leftovers from an earlier rate would matter. The latency is expected to be the
        // same number of samples at each rate.
        for (const auto rate : { 44100.0, 96000.0, 48000.0 })
        {
            plugin->prepareToPlay (rate, hostBlock);
            EXPECT_EQ (plugin->getLatencySamples(), oversamplerLatency()) << "at " << rate << " Hz";
            EXPECT_TRUE (runBlocks (*plugin, source, buffer, 50, hostBlock).allFinite) << "at " << rate << " Hz";
            plugin->releaseResources();
        }
    }

    TEST_F (Vst3Host, IgnoresDamagedStates)
    {
        auto plugin = freshInstance();
        ASSERT_NE (plugin, nullptr);
        parameter (*plugin, "Input Gain").setValueNotifyingHost (0.8f);
        // The reference for all cases. It is read once, after the gain was moved, and never
        // refreshed, so a small change left by one damaged state would still show in the cases
        // after it.
        const auto before = pluginStateOf (*plugin);
        ASSERT_NE (before, nullptr);

        // Joins raw header bytes and a text into a chunk. The text is measured with strlen, so it
        // ends at its first zero byte.
        auto chunkWith = [] (std::initializer_list<juce::uint8> header, const char* text)
        {
            juce::MemoryBlock chunk (header.begin(), header.size());
            chunk.append (text, std::strlen (text));
            return chunk;
        };

        // A well-formed chunk with a valid header whose root element has a foreign name, so it is
        // refused by its content and not by the unwrapping.
        juce::MemoryBlock otherRoot;
        juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SomethingElse"), otherRoot);

        struct Case
        {
            const char* name;
            juce::MemoryBlock chunk;
        };

        // Each row breaks at a different stage. Three bytes cannot hold the 8-byte header; the
        // bytes 1, 2, 3, 4 are not the marker; a length of 0 declares no text; the fourth has a
        // valid marker but text that does not parse; the last parses but has the wrong root.
        const Case cases[] = {
            { "too short", chunkWith ({ 0x56, 0x43, 0x32 }, "") },
            { "wrong magic", chunkWith ({ 1, 2, 3, 4, 20, 0, 0, 0 }, "<QRLState/>\0") },
            { "zero length", chunkWith ({ 0x56, 0x43, 0x32, 0x21, 0, 0, 0, 0, 0 }, "") },
            { "not XML", chunkWith ({ 0x56, 0x43, 0x32, 0x21, 15, 0, 0, 0 }, "this is no XML\0") },
            { "another root", otherRoot },
        };

        for (const auto& c : cases)
        {
            // The outer container is intact and just the inner chunk is damaged. That way the host
            // unwraps it normally and passes the damage on to the plug-in. The layout mirrors what
            // componentChunkOf reads.
            juce::XmlElement hostXml ("VST3PluginState");
            hostXml.createNewChildElement ("IComponent")->addTextElement (c.chunk.toBase64Encoding());
            juce::MemoryBlock hostState;
            juce::AudioProcessor::copyXmlToBinary (hostXml, hostState);
            plugin->setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));

            const auto after = pluginStateOf (*plugin);
            ASSERT_NE (after, nullptr) << c.name;
            // The preset key is compared separately below, because it is an attribute of the root
            // element and not one of the PARAM entries collected here.
            EXPECT_EQ (storedValuesOf (*after), storedValuesOf (*before)) << c.name;
            EXPECT_EQ (after->getStringAttribute ("presetKey"), before->getStringAttribute ("presetKey")) << c.name;
        }

        // After all the damaged states, the same instance still has to prepare and produce finite
        // audio.
        plugin->prepareToPlay (hostRate, hostBlock);
        PluckSource source;
        juce::AudioBuffer<float> buffer (2, hostBlock);
        EXPECT_TRUE (runBlocks (*plugin, source, buffer, 10, hostBlock).allFinite);
        plugin->releaseResources();
    }

    TEST_F (Vst3Host, ListsTheFactoryPresetsAsPrograms)
    {
        ASSERT_NE (shared, nullptr) << sharedError;
        ASSERT_EQ (shared->getNumPrograms(), 121);
        // Holds because the tests that change programs do so on instances of their own and leave
        // the shared one at program 0.
        EXPECT_EQ (shared->getCurrentProgram(), 0);

        const std::pair<int, const char*> named[] = {
            { 0, "Default" },     { 1, "Glass Morning" }, { 6, "Midnight Drive" },    { 20, "The Cindral" },
            { 25, "Quack Funk" }, { 83, "Cold Steel" },   { 112, "Periphery Shift" }, { 116, "Bone Crusher" },
        };
        // Spot checks across the list: inserting or removing a preset ahead of one of these shifts
        // its index and fails here, which protects program numbers stored by hosts.
        for (const auto& [index, name] : named)
            EXPECT_EQ (shared->getProgramName (index), juce::String (name)) << "program " << index;

        juce::StringArray names;
        for (int i = 0; i < shared->getNumPrograms(); ++i)
            names.add (shared->getProgramName (i));
        // Empty and repeated names are removed, so the count stays at 121 just when neither
        // occurred. The comparison is case-sensitive, so names differing in case count as
        // distinct.
        names.removeEmptyStrings();
        names.removeDuplicates (false);
        EXPECT_EQ (names.size(), 121) << "every program has its own, non-empty name";
    }

    TEST_F (Vst3Host, LoadsAFactoryPresetOnAProgramChange)
    {
        auto plugin = freshInstance();
        ASSERT_NE (plugin, nullptr);
        const auto programs = plugin->getNumPrograms();
        ASSERT_GT (programs, 1) << "no factory presets to change to";
        // The last program, 120 when there are 121, which also tests the upper end of the range.
        const auto target = programs - 1;

        plugin->prepareToPlay (hostRate, hostBlock);
        plugin->setCurrentProgram (target);
        PluckSource source;
        juce::AudioBuffer<float> buffer (2, hostBlock);
        // The plug-in gets two blocks after the change before its program and state are read.
        runBlocks (*plugin, source, buffer, 2, hostBlock);

        EXPECT_EQ (plugin->getCurrentProgram(), target);

        const auto state = pluginStateOf (*plugin);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getStringAttribute ("presetKey"), "factory:" + plugin->getProgramName (target));
        EXPECT_EQ (state->getStringAttribute ("presetName"), plugin->getProgramName (target));
        // The fallback of -2 is not a program index, so a missing attribute cannot pass for the
        // target.
        EXPECT_EQ (state->getIntAttribute ("program", -2), target);

        // The host's own view of the values follows asynchronously, through the
        // plug-in's message thread; the plug-in's state shows them at once.
        ASSERT_NE (shared, nullptr) << sharedError;
        const auto before = pluginStateOf (*shared);
        ASSERT_NE (before, nullptr);
        const auto defaults = storedValuesOf (*before);
        const auto loaded = storedValuesOf (*state);
        // With equal sizes asserted first, the difference tested below has to come from ids or
        // values and not from a state that lost entries.
        ASSERT_EQ (loaded.size(), defaults.size());
        EXPECT_NE (loaded, defaults) << "\"" << plugin->getProgramName (target) << "\" left every parameter alone";
        plugin->releaseResources();
    }

    // A MIDI program change sent to the built plug-in's event input loads that
    // factory preset once the plug-in's message thread has run; bank select
    // before it changes nothing.
    TEST_F (Vst3Host, LoadsAFactoryPresetOnAMidiProgramChange)
    {
        auto plugin = freshInstance();
        ASSERT_NE (plugin, nullptr);
        EXPECT_TRUE (plugin->acceptsMidi());
        const int target = 42;
        ASSERT_GT (plugin->getNumPrograms(), target);

        plugin->prepareToPlay (hostRate, hostBlock);
        juce::AudioBuffer<float> buffer (2, hostBlock);
        // A new AudioBuffer has undefined contents, so it is cleared to feed the plug-in silence.
        buffer.clear();
        juce::MidiBuffer midi;
        // JUCE counts MIDI channels from 1 but controllers and programs from 0. Controller 0 is
        // bank select, here with value 3 at sample 0, and the program change follows at sample 1
        // of the same block, so the order of the two is fixed.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 0, 3), 0);
        midi.addEvent (juce::MidiMessage::programChange (1, target), 1);
        plugin->processBlock (buffer, midi);

        int program = -2;
        // The load finishes on the message thread, which is this one, so the loop has to pump
        // messages itself. Up to 300 attempts with 10 ms of sleep give it about three seconds, and
        // it stops as soon as the state names the target.
        for (int attempt = 0; attempt < 300 && program != target; ++attempt)
        {
            // With the argument true, the call returns false once nothing is pending, so this
            // empties the queue without waiting for new messages.
            while (juce::dispatchNextMessageOnSystemQueue (true))
            {
            }
            const auto state = pluginStateOf (*plugin);
            program = state != nullptr ? state->getIntAttribute ("program", -2) : -2;
            // Sleeping lets timers and other threads queue more work before the next attempt; it
            // is skipped once the target has been reached.
            if (program != target)
                juce::Thread::sleep (10);
        }
        EXPECT_EQ (program, target);
        const auto state = pluginStateOf (*plugin);
        ASSERT_NE (state, nullptr);
        // The number alone could be stored without the preset being loaded, so the preset name in
        // the state is checked against the program list too.
        EXPECT_EQ (state->getStringAttribute ("presetName"), plugin->getProgramName (target));
        plugin->releaseResources();
    }
} // namespace
} // namespace cindral::hosttest
