/*
 * Drives the capture card inside a real editor and processor, using capture files from the source
 * tree, and checks the card's texts against the processor's state. One test loads a file through
 * the card and then offers one that is refused; the other carries a capture from one processor to
 * another through saved state.
 */
#include "EditorTestSupport.h"

namespace
{
using cindral::CindralEditor;

juce::File captureFixture (const char* name)
{
    return juce::File (CINDRAL_SOURCE_DIR).getChildFile ("tests/capture/fixtures").getChildFile (name);
}

// The AMP panel's capture card: a chosen file plays and the card shows what it
// says of itself; a refused file shows its reason and leaves the capture as it was.
TEST (CaptureCard, ShowsTheLoadedCaptureAndARefusal)
{
    cindral::CindralProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    CindralEditor editor (processor);
    editor.showPanel (2);
    auto& card = editor.getAmpPanel().captureCard;
    EXPECT_EQ (card.getName(), "No capture");
    EXPECT_EQ (editortest::plain (processor, "captureOn"), 0.0f);

    juce::File offeredFolder;
    // Stands in for the file dialog and answers at once, so the checks can follow the click
    // directly.
    card.presentChooser = [&] (const juce::File& start, std::function<void (const juce::File&)> onChosen)
    {
        offeredFolder = start;
        onChosen (captureFixture ("wavenet.nam"));
    };
    editortest::click (card.getLoadButton(), { 10.0f, 10.0f });
    EXPECT_EQ (card.getName(), "Test Model");
    EXPECT_EQ (card.getDetails(),
               juce::String::fromUTF8 ("Darkglass Electronics Microtubes 900 v2  \xc2\xb7  amp  \xc2\xb7  "
                                       "clean  \xc2\xb7  by Steve"));
    EXPECT_TRUE (card.getMessage().isEmpty());
    EXPECT_EQ (editortest::plain (processor, "captureOn"), 1.0f);

    const juce::File picture (juce::String (CINDRAL_BINARY_DIR) + "/editor_amp_capture.png");
    // A JUCE file stream appends to an existing file, so an old picture has to go first. The inner
    // scope closes the stream before the test goes on.
    picture.deleteFile();
    {
        juce::FileOutputStream out (picture);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (editortest::render (editor), out));
    }

    // Goes straight to the card's handler without the button. The refusal must leave both the
    // card's name and the processor's capture alone.
    card.fileChosen (captureFixture ("wavenet_condition_dsp.nam"));
    EXPECT_EQ (card.getMessage(),
               "wavenet_condition_dsp.nam: This capture uses a newer format (0.6.0) that is not supported yet.");
    EXPECT_EQ (card.getName(), "Test Model");
    EXPECT_EQ (processor.getCapture().displayName(), "Test Model");
}

// A capture restored with a state shows on a card made afterwards.
TEST (CaptureCard, FollowsARestoredState)
{
    juce::MemoryBlock state;
    {
        // This processor is gone before the state is restored, so the capture can reach the second
        // one only through the memory block.
        cindral::CindralProcessor source;
        juce::String error;
        ASSERT_TRUE (source.loadCapture (captureFixture ("lstm.nam"), error)) << error;
        source.getStateInformation (state);
    }
    cindral::CindralProcessor processor;
    // The card exists before the state arrives, so a name read just once at construction would
    // miss the restored capture.
    CindralEditor editor (processor);
    auto& card = editor.getAmpPanel().captureCard;
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (card.getName(), "Test LSTM");
}
} // namespace
