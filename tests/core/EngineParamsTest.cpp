/*
 * Checks the way from the host to the engine: unit conversions, the snapshot of plain values taken
 * from the parameter tree, the layout of host buffers, and the processor's own behaviour with
 * denormals, latency and bus layouts. The conversions are tested alone first and then through
 * RawParameters, which has to find its parameters in the tree with lookUp before snapshot can read
 * them. The processor tests call prepareToPlay before they process audio or read the latency.
 * Every test builds the objects it needs, so none depends on the order in which they run.
 */
#include "core/CindralProcessor.h"
#include "core/HostChannels.h"
#include "core/RawParameters.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

namespace
{
using namespace cindral;

TEST (EngineParamsConversion, DecibelsSwitchesAndChoices)
{
    using namespace convert;
    EXPECT_FLOAT_EQ (decibelsToGain (0.0f), 1.0f);
    EXPECT_NEAR (decibelsToGain (-6.0f), 0.501187f, 1.0e-6f);
    EXPECT_NEAR (decibelsToGain (12.0f), 3.981072f, 1.0e-5f);
    // -100 dB is the floor: there and below the gain is exactly 0 and not 0.00001, while -99.9 dB
    // must still give a small positive gain.
    EXPECT_EQ (decibelsToGain (-100.0f), 0.0f);
    EXPECT_EQ (decibelsToGain (-140.0f), 0.0f);
    EXPECT_GT (decibelsToGain (-99.9f), 0.0f);

    // The threshold belongs to the on side: 0.5 is on, 0.499 is off.
    EXPECT_TRUE (isOn (0.5f));
    EXPECT_FALSE (isOn (0.499f));
    EXPECT_FLOAT_EQ (percentToUnit (35.0f), 0.35f);

    // The second argument is the highest index, not the number of choices. Values are rounded and
    // then held in range: 5.4 gives 5, 1.5 gives 2, 7 is cut to 5 and -3 is raised to 0.
    EXPECT_EQ (choiceIndex (5.4f, 5), 5);
    EXPECT_EQ (choiceIndex (7.0f, 5), 5);
    EXPECT_EQ (choiceIndex (1.5f, 5), 2);
    EXPECT_EQ (choiceIndex (-3.0f, 2), 0);
}

TEST (EngineParamsConversion, SnapshotReadsTheParameterTree)
{
    CindralProcessor processor;
    auto& tree = processor.parameters;
    // Takes values in the parameter's own units. The host-facing setter expects 0 to 1, so the
    // value has to be normalised first.
    const auto set = [&] (const char* id, float value)
    {
        auto* p = tree.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    };
    set ("output", -24.0f);
    set ("inGain", 6.0f);
    set ("drive", 80.0f);
    set ("driveMode", 4.0f);
    set ("gateOn", 1.0f);
    set ("eqMidQ", 2.5f);

    RawParameters raw;
    raw.lookUp (tree);
    const auto p = raw.snapshot();
    // The snapshot holds linear gains, not decibels: -24 dB arrives as about 0.063 and +6 dB as
    // about 1.995.
    EXPECT_NEAR (p.output, std::pow (10.0f, -24.0f / 20.0f), 1.0e-6f);
    EXPECT_NEAR (p.inGain, std::pow (10.0f, 6.0f / 20.0f), 1.0e-5f);
    EXPECT_FLOAT_EQ (p.drive, 0.8f);
    EXPECT_EQ (p.driveMode, 4);
    EXPECT_TRUE (p.gateOn);
    EXPECT_FLOAT_EQ (p.eqMidQ, 2.5f);
    // These three were not set above, so they show that defaults come through the snapshot as
    // well.
    EXPECT_FLOAT_EQ (p.irHighCut, 16000.0f);
    EXPECT_EQ (p.oversampling, 1);
    EXPECT_FALSE (p.bypass);
}

TEST (HostChannels, MonoInputFeedsBothChannelsAndExtraOutputsAreCleared)
{
    juce::AudioBuffer<float> buffer (4, 16);
    for (int c = 0; c < 4; ++c)
        buffer.applyGain (c, 0, 16, 0.0f);
    // Each channel gets its own ramp, starting at 1, 2, 3 and 4, so a copied channel cannot be
    // mistaken for one left as it was.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 16; ++i)
            buffer.setSample (c, i, float (c + 1) + 0.01f * float (i));

    prepareHostChannels (buffer, 1, 4);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (buffer.getSample (1, i), buffer.getSample (0, i));
        EXPECT_EQ (buffer.getSample (2, i), 0.0f);
        EXPECT_EQ (buffer.getSample (3, i), 0.0f);
    }

    juce::AudioBuffer<float> stereo (3, 8);
    for (int c = 0; c < 3; ++c)
        stereo.applyGain (c, 0, 8, 0.0f);
    stereo.setSample (0, 0, 1.0f);
    stereo.setSample (1, 0, -1.0f);
    stereo.setSample (2, 0, 5.0f);
    // With two inputs the right channel must keep its own -1; only the third channel, which has no
    // input, loses its 5.
    prepareHostChannels (stereo, 2, 3);
    EXPECT_EQ (stereo.getSample (1, 0), -1.0f);
    EXPECT_EQ (stereo.getSample (2, 0), 0.0f);
}

TEST (HostChannels, SilentFlaggedMonoBufferIsNotCopied)
{
    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    // JUCE drops this flag as soon as a write pointer is handed out, so finding it still set
    // afterwards shows that no samples were written for the mono copy.
    ASSERT_TRUE (buffer.hasBeenCleared());
    prepareHostChannels (buffer, 1, 2);
    EXPECT_TRUE (buffer.hasBeenCleared());
    EXPECT_EQ (buffer.getMagnitude (0, 32), 0.0f);
}

TEST (Processor, FlushesDenormalsDuringTheBlockAndRestoresTheControlWord)
{
    CindralProcessor processor;
    auto* bypass = processor.getBypassParameter();
    bypass->setValueNotifyingHost (1.0f);
    processor.prepareToPlay (48000.0, 512);

    // The control word holds the denormal bits for the whole thread, which belongs to the host, so
    // processBlock has to leave it exactly as found.
    const unsigned int before = _mm_getcsr();
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Starts at 1 so that the check for 0 can only pass on a measured block. Blocks 3 to 7 each
    // overwrite it, so block 7 decides.
    float largestOutput = 1.0f;
    for (int block = 0; block < 8; ++block)
    {
        // 1e-40 is below the smallest normal float, about 1.2e-38. The input is written again for
        // each block because processBlock works in place.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 1.0e-40f);
        processor.processBlock (buffer, midi);
        if (block > 2)
            largestOutput = buffer.getMagnitude (0, 512);
    }
    // With bypass on the output is the delayed input times 1: a denormal input
    // read as zero shows that denormals-are-zero was set.
    EXPECT_EQ (largestOutput, 0.0f);
    EXPECT_EQ (_mm_getcsr(), before);
}

TEST (Processor, OversamplingDoesNotChangeTheLatency)
{
    CindralProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    const int latency = processor.getLatencySamples();
    auto* os = processor.parameters.getParameter ("oversampling");
    // The reference latency was taken at the default, index 1. The other settings are tried first,
    // and the return to 1 shows that nothing lingers from them.
    for (float index : { 0.0f, 2.0f, 1.0f })
    {
        os->setValueNotifyingHost (os->convertTo0to1 (index));
        processor.prepareToPlay (48000.0, 256);
        EXPECT_EQ (processor.getLatencySamples(), latency);
    }
    // Without this, a latency of 0 for every setting would also pass.
    EXPECT_GT (latency, 0);
}

TEST (Processor, BusLayouts)
{
    CindralProcessor processor;
    using Set = juce::AudioChannelSet;
    const auto layout = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    // Only the output width is fixed: mono or stereo may go in, but stereo has to come out. A
    // disabled input is refused too.
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::create5point1())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::disabled(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::createLCR(), Set::stereo())));
    EXPECT_EQ (processor.getBypassParameter(), processor.parameters.getParameter ("bypass"));
    EXPECT_EQ (processor.getName(), "Tarnlight Cindral");
}
} // namespace
