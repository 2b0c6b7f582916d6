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

// The engine holds both slots' responses before the first block, so nothing
// switches in while the render runs; a response built after preparing is noticed.
TEST_F (RenderFixture, ARenderStartsOnlyWithEveryResponseInstalled)
{
    CindralProcessor processor;
    set (processor, "irA", "11");
    set (processor, "irB", "2");
    set (processor, "irBOn", "on");
    juce::String error;
    ASSERT_TRUE (cindral::render::prepareForSource (processor, 1, 44100.0, 37, error)) << error;
    EXPECT_TRUE (processor.responsesInstalled());
    const auto& cabinet = processor.getEngine().cabinetStage();
    EXPECT_TRUE (cabinet.slotHasIr (0));
    EXPECT_TRUE (cabinet.slotHasIr (1));

    set (processor, "irA", "3");
    ASSERT_TRUE (processor.getLibrary().waitUntilIdle());
    EXPECT_FALSE (processor.responsesInstalled());

    ASSERT_TRUE (cindral::render::prepareForSource (processor, 1, 44100.0, 37, error)) << error;
    EXPECT_TRUE (processor.responsesInstalled());
}
} // namespace
