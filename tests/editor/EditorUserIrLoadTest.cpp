#include "EditorTestSupport.h"

namespace
{
using editortest::EditorFixture;

// A user file loaded from an editor's card is read and encoded away from the
// message thread; meanwhile the card says so, and the result lands as a
// direct load would have made it.
TEST_F (EditorFixture, AUserFileLoadsInTheBackgroundAndLandsAsADirectLoadWould)
{
    editortest::ScratchFolder scratch;
    processor.prepareToPlay (48000.0, 256);
    auto& editor = open();
    auto& card = editor.getIrPanel().cardA;
    const auto file = editortest::writeResponse (scratch.folder.getChildFile ("Big Room.wav"), 96000.0, 2, 96000);

    card.fileChosen (file);
    EXPECT_TRUE (card.isLoading());
    EXPECT_EQ (card.getInfo(), "LOADING...");
    EXPECT_FALSE (card.isWarning());
    EXPECT_NE (editortest::plain (processor, "irA"), 18.0f) << "nothing lands before the message thread takes it";

    ASSERT_TRUE (editortest::pumpUntil ([&card] { return !card.isLoading(); }));
    EXPECT_EQ (editortest::plain (processor, "irA"), 18.0f);
    EXPECT_EQ (processor.getLibrary().userPath (0), file.getFullPathName());
    EXPECT_TRUE (processor.parameters.state.getChildWithName ("UserIRs").isValid());
    EXPECT_EQ (card.getPicker().selected, 3);
    EXPECT_NE (card.getInfo(), "LOADING...");

    // A file that fails says why, after the same wait.
    const auto broken = scratch.folder.getChildFile ("broken.wav");
    broken.replaceWithText ("not audio");
    card.fileChosen (broken);
    EXPECT_EQ (card.getInfo(), "LOADING...");
    ASSERT_TRUE (editortest::pumpUntil ([&card] { return !card.isLoading(); }));
    EXPECT_TRUE (card.getInfo().startsWith ("BROKEN.WAV: ")) << card.getInfo();
    EXPECT_EQ (processor.getLibrary().userPath (0), file.getFullPathName());

    // The editor may go while a load is on its way: the load still lands, and the card is not called.
    const auto second = editortest::writeResponse (scratch.folder.getChildFile ("Second Room.wav"), 48000.0, 1, 4800);
    card.fileChosen (second);
    close();
    EXPECT_TRUE (
        editortest::pumpUntil ([&] { return processor.getLibrary().userPath (0) == second.getFullPathName(); }));
}
} // namespace
