/*
 * Checks that the editor scales as a whole from its 1024 by 600 design, renders its background
 * once per size, holds constrained resizing to a fixed aspect and a width of 768 to 2048, and
 * remembers its width in the uiWidth property. Sizes are set on a live editor and read back from
 * component bounds, the cached background image and the parameter state. The processor outlives
 * the window, so closing and reopening shows what was kept.
 */
#include "EditorTestSupport.h"

#include "editor/EditorSize.h"

namespace
{
using cindral::CindralEditor;
namespace editorsize = cindral::ui::editorsize;

class EditorSize : public editortest::EditorFixture
{
protected:
    // The ASSERT macros return from this helper only; the calling test is marked failed but
    // carries on.
    void saveShot (const juce::Image& image, const juce::String& name)
    {
        const juce::File file (juce::String (CINDRAL_BINARY_DIR) + "/editor_size_" + name + ".png");
        // FileOutputStream writes after any existing content, so an old picture has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    juce::var storedWidth() { return processor.parameters.state.getProperty ("uiWidth"); }
};

TEST_F (EditorSize, TheWholeLayoutScalesWithTheWindow)
{
    processor.prepareToPlay (48000.0, 256);
    auto& editor = open();
    editor.setVisible (true); // hit tests need a visible editor
    auto& knob = *editor.controlFor ("morph");
    // Taken before any resize, at scale 1, as the reference for the cases below: an x of 400 here
    // should become 300 at 75 percent and 800 at 200.
    const auto designBounds = editor.getLocalArea (&knob, knob.getLocalBounds());

    struct Case
    {
        int percent, width, height;
    };
    for (const auto& c : { Case{ 75, 768, 450 }, Case{ 100, 1024, 600 }, Case{ 200, 2048, 1200 } })
    {
        editor.setSize (c.width, c.height);
        editor.timerCallback();
        const auto scale = static_cast<float> (c.percent) / 100.0f;
        EXPECT_FLOAT_EQ (editor.getContentScale(), scale);

        // Controls move and grow with the window, and clicks find them there.
        const auto placed = editor.getLocalArea (&knob, knob.getLocalBounds().toFloat());
        EXPECT_NEAR (placed.getX(), static_cast<float> (designBounds.getX()) * scale, 0.5f) << c.percent;
        EXPECT_NEAR (placed.getWidth(), static_cast<float> (designBounds.getWidth()) * scale, 0.5f) << c.percent;
        const auto centre = placed.getCentre().roundToInt();
        auto* hit = editor.getComponentAt (centre);
        // getComponentAt() returns the deepest component at the point, which may be a child of the
        // knob.
        EXPECT_TRUE (hit == &knob || knob.isParentOf (hit)) << c.percent;

        // The background, header and footer cover the whole window.
        const auto background = editor.getLocalArea (&editor.getBackground(), editor.getBackground().getLocalBounds());
        EXPECT_GE (background.getRight(), c.width);
        EXPECT_GE (background.getBottom(), c.height);
        const auto footer = editor.getLocalArea (&editor.getFooter(), editor.getFooter().getLocalBounds());
        // The footer ends 7 design units above the bottom edge: at 200 percent that is 1200 - 14 =
        // 1186, at 75 percent 444.75, where the tolerance takes up the rounding.
        EXPECT_NEAR (footer.getBottom(), static_cast<float> (c.height) - 7.0f * scale, 1.0f);

        const auto image = editortest::render (editor);
        ASSERT_EQ (image.getWidth(), c.width);
        ASSERT_EQ (image.getHeight(), c.height);
        saveShot (image, juce::String (c.percent));

        // Rendered for the pixels it is shown at, never below the design's.
        const auto& cached = editor.getBackground().getCachedImage();
        // At 75 percent the window is 768 wide but the image stays at 1024; at 200 percent it
        // grows to 2048.
        EXPECT_EQ (cached.getWidth(), std::max (c.width, 1024)) << c.percent;
    }
}

TEST_F (EditorSize, TheBackgroundRendersOncePerSize)
{
    auto& editor = open();
    editor.setSize (1536, 900);
    editortest::render (editor);
    // Compares the identity of the pixel storage, because a repeated render would give equal
    // pixels in a new image.
    const auto* first = editor.getBackground().getCachedImage().getPixelData();
    for (int frame = 0; frame < 3; ++frame)
    {
        // A timer tick between the renders shows that periodic updates leave the cached image
        // alone.
        editor.timerCallback();
        editortest::render (editor);
        EXPECT_EQ (editor.getBackground().getCachedImage().getPixelData(), first);
    }

    editor.setSize (2048, 1200);
    editortest::render (editor);
    const auto* second = editor.getBackground().getCachedImage().getPixelData();
    EXPECT_NE (second, first);
    EXPECT_EQ (editor.getBackground().getCachedImage().getWidth(), 2048);
    editortest::render (editor);
    EXPECT_EQ (editor.getBackground().getCachedImage().getPixelData(), second);
}

TEST_F (EditorSize, TheConstrainerKeepsTheAspectAndTheRange)
{
    auto& editor = open();
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1024.0 / 600.0);

    struct Case
    {
        int askedWidth, askedHeight, width, height;
    };
    // What a host asks for and what the editor takes.
    const Case cases[] = { { 1536, 900, 1536, 900 }, { 400, 300, 768, 450 }, { 4000, 2000, 2048, 1200 } };
    // A request for 400 by 300 is raised to the minimum width of 768, whose height is 768 * 600 /
    // 1024 = 450; 4000 by 2000 is cut to 2048 by 1200.
    for (const auto& c : cases)
    {
        // This call goes through the constrainer, which a plain setSize() does not.
        editor.setBoundsConstrained ({ 0, 0, c.askedWidth, c.askedHeight });
        EXPECT_EQ (editor.getWidth(), c.width) << c.askedWidth;
        EXPECT_NEAR (editor.getHeight(), c.height, 1) << c.askedWidth;
    }
}

TEST_F (EditorSize, TheSizeIsKeptPerInstanceAndOnlyOnceChanged)
{
    open();
    // Opening at the default size must not write the property; the resize below does so at once,
    // before the editor closes.
    EXPECT_TRUE (storedWidth().isVoid());
    window->setSize (1280, 750);
    EXPECT_EQ (static_cast<int> (storedWidth()), 1280);
    close();

    auto& reopened = open();
    EXPECT_EQ (reopened.getWidth(), 1280);
    EXPECT_EQ (reopened.getHeight(), 750);
    close();

    // Through the plug-in state into another instance; nonsense falls back or is clamped.
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    cindral::CindralProcessor other;
    other.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    // The qualified name picks the free function; the fixture's member of the same name reads the
    // fixture's own processor.
    EXPECT_EQ (editorsize::storedWidth (other.parameters.state), 1280);

    struct Case
    {
        juce::var stored;
        int width;
    };
    // Text that is no number and a negative width fall back to 1024, while positive widths out of
    // range go to the nearer limit, 768 or 2048.
    for (const auto& c : { Case{ "abc", 1024 }, Case{ 100, 768 }, Case{ 99999, 2048 }, Case{ -5, 1024 } })
    {
        other.parameters.state.setProperty ("uiWidth", c.stored, nullptr);
        // Built directly, as open() is bound to the fixture's processor.
        CindralEditor editor (other);
        EXPECT_EQ (editor.getWidth(), c.width) << c.stored.toString();
        EXPECT_EQ (editor.getHeight(), editorsize::heightFor (c.width));
    }
}
} // namespace
