/*
 * Checks that --export-ir writes the impulse response the plug-in itself would use. Each exported
 * file is compared bit for bit with buildFactoryResponse, then its shape is compared with what a
 * freshly prepared processor reports for slot A. A second test covers how names and numbers are
 * turned into a choice.
 */
#include "RenderTestSupport.h"

#include "tools/render/FactoryIrExport.h"
#include "tools/render/ParameterText.h"

namespace
{
using cindral::CindralProcessor;
using namespace cindral::render;
using rendertest::RenderFixture;

// What the IR builder itself made for slot A at this rate with these settings.
std::shared_ptr<const cindral::IrDisplay> builtForSlotA (int choice, double rate, float irLength)
{
    CindralProcessor processor;
    juce::String error;
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE (setParameterFromAssignment (processor, "irA", juce::String (choice), error));
    EXPECT_TRUE (setParameterFromAssignment (processor, "irLength", juce::String (irLength), error));
    // Both parameters must be set first, since the response is read straight after this call.
    processor.prepareToPlay (rate, 512);
    // The shared pointer keeps the display alive after the local processor is destroyed.
    return processor.getLibrary().display (0);
}

TEST_F (RenderFixture, ExportedResponseIsTheBuildersResponseInFloat)
{
    struct Case
    {
        // Passed to --export-ir as a name in any case or as an index in digits, such as "24".
        const char* name;
        int choice;
        double rate;
        float irLength;
    } cases[] = { { "4x12 modern", 2, 44100.0, 100.0f },
                  { "Glass Cathedral", 11, 48000.0, 40.0f },
                  { "24", 24, 96000.0, 100.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto out = file (juce::String (c.choice) + ".wav");
        const auto outcome = rendertest::run ({ "--export-ir", c.name, "--rate", juce::String (c.rate), "--set",
                                                "irLength=" + juce::String (c.irLength), out.getFullPathName() });
        ASSERT_EQ (outcome.code, exitSuccess) << outcome.err;

        rendertest::AudioFile exported;
        ASSERT_TRUE (rendertest::readAudioFile (out, exported));
        EXPECT_TRUE (exported.floatingPoint);
        EXPECT_EQ (exported.sampleRate, c.rate);

        // irLength is a percentage and the builder takes a fraction: 40 becomes 0.4.
        const auto expected = buildFactoryResponse (c.choice, c.rate, { c.choice, c.irLength / 100.0f, 0 });
        ASSERT_EQ (exported.samples.getNumChannels(), expected.getNumChannels());
        ASSERT_EQ (exported.samples.getNumSamples(), expected.getNumSamples());
        // Exact equality is possible because the file stores floats, so nothing is rounded on the
        // way.
        for (int ch = 0; ch < expected.getNumChannels(); ++ch)
            EXPECT_EQ (std::memcmp (exported.samples.getReadPointer (ch), expected.getReadPointer (ch),
                                    sizeof (float) * static_cast<size_t> (expected.getNumSamples())),
                       0);

        const auto display = builtForSlotA (c.choice, c.rate, c.irLength);
        EXPECT_EQ (display->irIndex, c.choice);
        EXPECT_EQ (display->numChannels, expected.getNumChannels());
        // Seconds times rate gives frames; the tolerance only absorbs rounding in that product.
        EXPECT_NEAR (display->lengthSeconds * c.rate, expected.getNumSamples(), 1.0e-6);
        EXPECT_NE (outcome.out.find (display->name.toStdString()), std::string::npos);
    }
}

TEST (FactoryIrExport, NamesIndicesAndTheUserEntry)
{
    CindralProcessor processor;
    EXPECT_EQ (irChoiceForName (processor, "glass cathedral"), 11);
    EXPECT_EQ (irChoiceForName (processor, "Extended Range"), 24);
    EXPECT_EQ (irChoiceForName (processor, "0"), 0);
    // A number outside the list is refused with -1, just like an unknown name.
    EXPECT_EQ (irChoiceForName (processor, "25"), -1);
    EXPECT_EQ (irChoiceForName (processor, "Tin Can"), -1);
    // Choice 18 has no factory response, which shows as a buffer with zero frames.
    EXPECT_EQ (buildFactoryResponse (18, 48000.0, {}).getNumSamples(), 0);
}
} // namespace
