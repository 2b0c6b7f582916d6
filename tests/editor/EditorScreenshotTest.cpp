#include "EditorTestSupport.h"

namespace
{
using cindral::CindralEditor;

// Renders the editor on each of its panels (and with the preset browser open)
// into PNGs in the build folder for people to look at; checks that each file
// reads back as written and that the panel area holds a picture.
TEST (EditorScreenshots, EveryPanelIsSavedAsAPicture)
{
    cindral::CindralProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    CindralEditor editor (processor);
    const char* names[] = { "input", "drive", "amp", "ir", "eq", "output" };

    const auto save = [] (const juce::Image& image, const juce::String& name)
    {
        const juce::File file (juce::String (CINDRAL_BINARY_DIR) + "/editor_" + name + ".png");
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }
        const auto reread = juce::ImageFileFormat::loadFrom (file);
        EXPECT_EQ (reread.getWidth(), image.getWidth());
        EXPECT_EQ (reread.getHeight(), image.getHeight());
    };

    for (int panel = 0; panel < CindralEditor::numPanels; ++panel)
    {
        editor.showPanel (panel);
        editor.timerCallback();
        for (auto* card : { &editor.getIrPanel().cardA, &editor.getIrPanel().cardB })
            card->refresh();
        const auto image = editortest::render (editor);
        ASSERT_EQ (image.getWidth(), 1024);
        ASSERT_EQ (image.getHeight(), 600);
        save (image, juce::String (panel) + "_" + names[panel]);

        // Two panels never look the same below the strip.
        if (panel > 0)
        {
            editor.showPanel (panel - 1);
            const auto previous = editortest::render (editor);
            int differing = 0;
            for (int y = 150; y < 560; y += 4)
                for (int x = 28; x < 996; x += 4)
                    differing += image.getPixelAt (x, y) != previous.getPixelAt (x, y) ? 1 : 0;
            EXPECT_GT (differing, 500) << names[panel];
        }
    }

    editor.showPanel (3);
    editor.getPresetUi().toggleBrowser();
    save (editortest::render (editor), "browser");
    editor.getPresetUi().toggleBrowser();
}
} // namespace
