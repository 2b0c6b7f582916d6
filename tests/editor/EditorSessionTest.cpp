#include "EditorTestSupport.h"

#include "core/StateChunk.h"

namespace
{
using editortest::EditorFixture;

// What the user left in the browser and the IR choosers is there again when
// the editor is closed and reopened on the same processor, and never goes into
// the plug-in state.
TEST_F (EditorFixture, TheBrowserViewAndTheChooserFoldersOutliveTheEditor)
{
    editortest::ScratchFolder scratch;
    const auto categories = processor.presetManager()->categories();
    ASSERT_FALSE (categories.isEmpty());
    {
        auto& editor = open();
        auto& view = editor.getPresetUi().view();
        view.query = "crunch";
        view.category = categories[0];
        view.filter = 1;
        const auto notAudio = scratch.folder.getChildFile ("notes.txt");
        notAudio.replaceWithText ("x");
        editor.getIrPanel().cardB.fileChosen (notAudio); // fails, but the folder was chosen
        close();
    }

    auto& editor = open();
    const auto& view = editor.getPresetUi().view();
    EXPECT_EQ (view.query, "crunch");
    EXPECT_EQ (view.category, categories[0]);
    EXPECT_EQ (view.filter, 1);
    EXPECT_EQ (editor.getIrPanel().cardB.getLastFolder(), scratch.folder);
    EXPECT_NE (editor.getIrPanel().cardA.getLastFolder(), scratch.folder);

    editor.getPresetUi().toggleBrowser();
    EXPECT_EQ (editor.getPresetUi().browser().getRows(),
               processor.presetManager()->search ("crunch", categories[0], qrl::presets::ListFilter::factory));

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const auto xml = qrl::state::readChunk (chunk.getData(), static_cast<int> (chunk.getSize()));
    ASSERT_NE (xml, nullptr);
    const auto text = xml->toString();
    EXPECT_TRUE (text.contains ("uiPanel"));
    EXPECT_FALSE (text.contains ("crunch"));
    EXPECT_FALSE (text.contains (scratch.folder.getFileName()));

    // Another processor starts afresh.
    cindral::CindralProcessor other;
    std::unique_ptr<juce::AudioProcessorEditor> second (other.createEditor());
    EXPECT_TRUE (dynamic_cast<cindral::CindralEditor&> (*second).getPresetUi().view().query.isEmpty());
}
} // namespace
