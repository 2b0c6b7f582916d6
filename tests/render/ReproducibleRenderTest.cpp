#include "RenderTestSupport.h"

#include "tools/render/ParameterText.h"
#include "tools/render/Render.h"

#include "dsp/FftSetup.h"

#include <cstring>

namespace
{
using cindral::CindralProcessor;
using rendertest::RenderFixture;

void set (CindralProcessor& processor, const juce::String& id, const juce::String& value)
{
    juce::String error;
    ASSERT_TRUE (cindral::render::setParameterFromAssignment (processor, id, value, error)) << error;
}

// Timed plans choose their algorithm by how fast each candidate ran, so on a
// loaded machine two renders of one command could round differently. The
// command line plans by estimate; the same render twice (two slots, a long
// space and its tail, a block size that divides nothing) agrees to the bit.
TEST_F (RenderFixture, RendersOfOneCommandAgreeToTheBitAndPlanNoTransformByTiming)
{
    const bool freshProcess = cindral::dsp::timedPlanCount() == 0;
    juce::AudioBuffer<float> renders[2];
    for (int i = 0; i < 2; ++i)
    {
        const auto target = file ("take" + juce::String (i) + ".wav");
        const auto outcome =
            rendertest::run ({ "--demo", target.getFullPathName(), "--preset", "The Cindral", "--set", "irBOn=on",
                               "--set", "morph=50", "--block", "37", "--rate", "44100", "--tail", "0.5", "-q" });
        ASSERT_EQ (outcome.code, 0) << outcome.err;
        rendertest::AudioFile audio;
        ASSERT_TRUE (rendertest::readAudioFile (target, audio));
        renders[i] = audio.samples;
    }
    ASSERT_EQ (renders[0].getNumSamples(), renders[1].getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (renders[0].getReadPointer (ch), renders[1].getReadPointer (ch),
                                sizeof (float) * static_cast<size_t> (renders[0].getNumSamples())),
                   0);
    EXPECT_GT (renders[0].getMagnitude (0, renders[0].getNumSamples()), 0.01f);

    if (!freshProcess)
        GTEST_SKIP() << "transforms were planned by timing earlier in this process";
    EXPECT_EQ (cindral::dsp::timedPlanCount(), 0);
}

juce::AudioBuffer<float> renderOf (CindralProcessor& processor, const juce::AudioBuffer<float>& input)
{
    cindral::render::BufferSource source (input, 44100.0);
    cindral::render::BufferSink sink (2);
    cindral::render::RenderResult result;
    juce::String error;
    EXPECT_TRUE (cindral::render::renderPrepared (processor, source, 37, {}, sink, {}, result, error)) << error;
    return sink.samples();
}

// The engine holds both slots' responses before the first block, so nothing
// switches in while the render runs. A response that arrives after preparing
// (as when the builder outlasts the wait on a loaded machine) is noticed and
// installed by preparing again: the render matches one that had it from the start.
TEST_F (RenderFixture, ARenderStartsOnlyWithEveryResponseInstalled)
{
    const auto input = rendertest::testSignal (1, 6000, 44100.0);
    const auto configure = [] (CindralProcessor& processor, const char* irA)
    {
        set (processor, "irA", irA);
        set (processor, "irB", "2");
        set (processor, "irBOn", "on");
    };
    juce::String error;

    CindralProcessor reference;
    configure (reference, "3");
    ASSERT_TRUE (cindral::render::prepareForSource (reference, 1, 44100.0, 37, error)) << error;
    EXPECT_TRUE (reference.responsesInstalled());
    const auto& cabinet = reference.getEngine().cabinetStage();
    EXPECT_TRUE (cabinet.slotHasIr (0) && cabinet.slotHasIr (1)) << "both responses play from the first block";
    const auto expected = renderOf (reference, input);

    CindralProcessor late;
    configure (late, "11");
    ASSERT_TRUE (cindral::render::prepareForSource (late, 1, 44100.0, 37, error)) << error;
    set (late, "irA", "3");
    ASSERT_TRUE (late.getLibrary().waitUntilIdle());
    EXPECT_FALSE (late.responsesInstalled());

    ASSERT_TRUE (cindral::render::prepareForSource (late, 1, 44100.0, 37, error)) << error;
    EXPECT_TRUE (late.responsesInstalled());
    const auto rendered = renderOf (late, input);
    ASSERT_EQ (rendered.getNumSamples(), expected.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (rendered.getReadPointer (ch), expected.getReadPointer (ch),
                                sizeof (float) * static_cast<size_t> (expected.getNumSamples())),
                   0)
            << "channel " << ch;
}
} // namespace
