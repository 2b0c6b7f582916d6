/*
 * Tests the background, header, footer and editor shell by painting them into images and reading
 * back pixels, bounds and child order. The background tests depend on paint order, since a
 * snapshot is what fills the cached image they then inspect. The grain and mist generators are
 * called directly and judged by pixel statistics. Header and footer are painted alone, while the
 * editor tests build a minimal product editor on a test processor and check its layout, stacking
 * and reaction to a host scale factor.
 */
#include "KitTestSupport.h"

#include "ui_kit/TarnlightBackground.h"
#include "ui_kit/TarnlightEditor.h"
#include "ui_kit/TarnlightHeader.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTextures.h"

#include <cmath>

namespace
{
using namespace qrl::tarn;

// Painting is the point as much as the picture: several callers drop the returned image and only
// want the component to refresh its cache. A 400 x 200 component at scale 2 is painted at 800 x
// 400 pixels.
juce::Image snapshot (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

TEST (Background, RendersOncePerSizeAndScale)
{
    TarnlightBackground background (6);
    background.setSize (320, 200);
    // Setting a size must not render anything; the cache stays invalid until the first paint.
    EXPECT_FALSE (background.getCachedImage().isValid());

    snapshot (background);
    const auto first = background.getCachedImage();
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (0, 0, 320, 200));

    snapshot (background);
    snapshot (background);
    // Image equality in JUCE compares the shared pixel storage, not the colours, so this fails if
    // a repaint rebuilds an identical picture. Holding first keeps its storage alive, so a new
    // image cannot reuse the address.
    EXPECT_TRUE (background.getCachedImage() == first);

    background.setSize (400, 200);
    snapshot (background);
    const auto resized = background.getCachedImage();
    EXPECT_FALSE (resized == first);
    EXPECT_EQ (resized.getWidth(), 400);
    snapshot (background);
    EXPECT_TRUE (background.getCachedImage() == resized);

    // A denser display gets its own rendering at the physical pixel size.
    snapshot (background, 2.0f);
    const auto dense = background.getCachedImage();
    EXPECT_FALSE (dense == resized);
    EXPECT_EQ (dense.getBounds(), juce::Rectangle<int> (0, 0, 800, 400));
    snapshot (background, 2.0f);
    EXPECT_TRUE (background.getCachedImage() == dense);
}

TEST (Background, SameVariantGivesTheSamePictureAndIsOpaque)
{
    TarnlightBackground a (6), b (6), other (7);
    for (auto* background : { &a, &b, &other })
        background->setSize (512, 300);

    const auto imageA = snapshot (a);
    // Separate instances are compared by content here, because the same variant must give the same
    // picture whichever object paints it.
    EXPECT_TRUE (kittest::imagesIdentical (imageA, snapshot (b)));
    EXPECT_FALSE (kittest::imagesIdentical (imageA, snapshot (other)));

    EXPECT_TRUE (a.isOpaque());
    // An opaque component tells JUCE to skip painting what lies behind it, so a translucent pixel
    // would show stale content. Every seventh pixel is sampled in both directions.
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 512; x += 7)
            ASSERT_EQ (imageA.getPixelAt (x, y).getAlpha(), 255) << x << "," << y;

    // The ornament grows from the bottom-left corner: warm blossoms there, none at the top left.
    auto warmth = [&] (juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto pixel = imageA.getPixelAt (x, y);
                // A pixel is warm when red exceeds blue by more than 25: red 120 with blue 90
                // counts, with blue 95 it does not.
                count += pixel.getRed() > pixel.getBlue() + 25 ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT (warmth ({ 0, 150, 140, 150 }), 50);
    EXPECT_LT (warmth ({ 0, 0, 140, 60 }), 5);
}

TEST (Background, GrainTileHasTheStatedDistribution)
{
    const auto& tile = detail::grainTile();
    EXPECT_EQ (&tile, &detail::grainTile());
    ASSERT_EQ (tile.getBounds(), juce::Rectangle<int> (0, 0, 256, 256));

    // s = clamp (0.45 n, -1, 1): saturates when |n| >= 1 / 0.45, which a standard
    // normal does with probability 2 (1 - Phi (2.2222)) = 0.02627; E|s| = 0.45 sqrt (2 / pi)
    // less a small clamping correction.
    int white = 0, saturated = 0;
    double sumAbs = 0.0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const auto pixel = tile.getPixelAt (x, y);
            const auto alpha = pixel.getAlpha();
            // Alpha carries the size of s and the colour its sign; fully transparent pixels show
            // no sign and are not counted as white.
            if (alpha > 0 && pixel.getRed() > 127)
                ++white;
            if (alpha == 255)
                ++saturated;
            sumAbs += alpha / 255.0;
        }
    constexpr double pixels = 65536.0;
    // The tolerances allow for a finite sample: 0.02627 of 65536 is about 1722 pixels, give or
    // take 197. Clamping lowers the mean by about 0.004, which the last 0.01 absorbs.
    EXPECT_NEAR (white / pixels, 0.5, 0.01);
    EXPECT_NEAR (saturated / pixels, 0.02627, 0.003);
    EXPECT_NEAR (sumAbs / pixels, 0.45 * std::sqrt (2.0 / juce::MathConstants<double>::pi), 0.01);
}

TEST (Background, MistIsAFaintAccentWash)
{
    const auto mist = detail::makeMistImage (6);
    ASSERT_EQ (mist.getBounds(), juce::Rectangle<int> (0, 0, 64, 42));
    EXPECT_TRUE (kittest::imagesIdentical (mist, detail::makeMistImage (6)));
    EXPECT_FALSE (kittest::imagesIdentical (mist, detail::makeMistImage (5)));

    int strongest = 0;
    for (int y = 0; y < 42; ++y)
        for (int x = 0; x < 64; ++x)
            strongest = std::max (strongest, static_cast<int> (mist.getPixelAt (x, y).getAlpha()));
    // 0.085 * 255 is 21.675, so the peak alpha may be 22 at most, and the next check keeps it from
    // vanishing.
    EXPECT_LE (strongest, juce::roundToInt (0.085 * 255.0));
    EXPECT_GT (strongest, 5);
    // The glow gathers at the bottom corners, not in the top middle.
    EXPECT_GT (mist.getPixelAt (0, 41).getAlpha(), mist.getPixelAt (20, 0).getAlpha());
}

// Header and footer drawn on their own.
TEST (Header, FooterWithEmptyVersionStillShowsTheV)
{
    TarnlightFooter footer ({});
    footer.setSize (968, 22);
    const auto image = kittest::renderOpaque (footer);
    // The areas start at y = 4 to stay clear of the divider on row 0, which would itself count as
    // ink.
    EXPECT_TRUE (kittest::hasInk (image, { 948, 4, 20, 18 }, juce::Colours::black));
    EXPECT_FALSE (kittest::hasInk (image, { 600, 4, 330, 18 }, juce::Colours::black, 0));
    EXPECT_EQ (image.getPixelAt (400, 0), palette::divider);
    EXPECT_TRUE (kittest::hasInk (image, { 0, 4, 120, 18 }, juce::Colours::black)); // the brand line
}

TEST (Header, DrawsDividersAndTheWordmarkRule)
{
    TarnlightHeader header ("Cindral", "Experimental Guitar Processor");
    header.setSize (1024, 76);
    header.setDividers ({ 700.0f, 925.0f });
    const auto image = kittest::renderOpaque (header);
    // The divider is translucent, so the expected colour is blended over the black backdrop: an
    // outline channel of 200 becomes about 140.
    const auto divider =
        juce::Colours::black.overlaidWith (palette::outline.withAlpha (static_cast<juce::uint8> (178)));
    EXPECT_EQ (image.getPixelAt (700, 50), divider);
    EXPECT_EQ (image.getPixelAt (925, 41), divider);
    // Starting one column past the divider at 700 also catches a line that is drawn too wide.
    EXPECT_FALSE (kittest::hasInk (image, { 701, 30, 200, 40 }, juce::Colours::black, 0));
    EXPECT_TRUE (kittest::hasInk (image, { 33, 29, 300, 34 }, juce::Colours::black)); // product name
}

// The smallest product editor: one child, and a count of layout passes. The size is set in this
// constructor's body, where virtual calls already reach layoutContent and content exists; from the
// base constructor they would not.
struct ShellEditor : TarnlightEditor
{
    explicit ShellEditor (juce::AudioProcessor& owner)
        : TarnlightEditor (owner, "Cindral", "Experimental Guitar Processor", "1.0.0")
    {
        addAndMakeVisible (content);
        setSize (1024, 600);
    }
    void layoutContent() override
    {
        ++layouts;
        content.setBounds (28, 100, 200, 100);
    }
    juce::Component content;
    int layouts = 0;
};

TEST (Editor, LaysOutTheShellThenTheProduct)
{
    // Declared before the editor, which refers to it, so that it is destroyed after it.
    kittest::TestProcessor processor;
    ShellEditor editor (processor);
    EXPECT_GE (editor.layouts, 1);
    EXPECT_EQ (editor.getBackground().getBounds(), juce::Rectangle<int> (0, 0, 1024, 600));
    EXPECT_EQ (editor.getHeader().getBounds(), juce::Rectangle<int> (0, 0, 1024, 76));
    // Side margins of 28 leave 1024 - 56 = 968 for the width.
    EXPECT_EQ (editor.getFooter().getBounds(), juce::Rectangle<int> (28, 571, 968, 22));
    EXPECT_EQ (editor.content.getBounds(), juce::Rectangle<int> (28, 100, 200, 100));
    EXPECT_EQ (editor.getHeader().getDividers(), std::vector<float>{ 659.0f });
    EXPECT_FLOAT_EQ (editor.getHeader().textWidth, 433.0f);
    EXPECT_EQ (editor.getBackground().getVariant(), 6);
    // The child sets no look-and-feel of its own, so this shows it inherits the editor's.
    EXPECT_EQ (&editor.content.getLookAndFeel(), &editor.getKitLookAndFeel());

    // Stacking: the product's components lie above the shell's layers, which ignore the mouse.
    EXPECT_EQ (editor.getIndexOfChildComponent (&editor.getBackground()), 0);
    EXPECT_GT (editor.getIndexOfChildComponent (&editor.content),
               editor.getIndexOfChildComponent (&editor.getFooter()));
    // Components start out invisible, and an invisible one is never found by getComponentAt. The
    // point lies inside the header, yet the editor itself must be hit.
    editor.setVisible (true);
    EXPECT_EQ (editor.getComponentAt (500, 30), &editor);
}

TEST (Editor, HostScaleResizesTheWrapper)
{
    kittest::TestProcessor processor;
    juce::Component wrapper;
    // The offset position shows that scaling changes the wrapper's size and leaves its origin
    // alone.
    wrapper.setBounds (40, 30, 1024, 600);
    auto editor = std::make_unique<ShellEditor> (processor);
    wrapper.addAndMakeVisible (*editor);

    editor->setScaleFactor (1.5f);
    EXPECT_EQ (wrapper.getBounds(), juce::Rectangle<int> (40, 30, 1536, 900));
    // The editor keeps its logical width; only the wrapper takes the scaled 1024 * 1.5 = 1536.
    EXPECT_EQ (editor->getWidth(), 1024);

    // A new factor replaces the old one: applied to the current 1536 it would leave the width
    // unchanged.
    editor->setScaleFactor (1.0f);
    EXPECT_EQ (wrapper.getBounds(), juce::Rectangle<int> (40, 30, 1024, 600));
    // The wrapper does not own its child, so the editor is detached before its unique_ptr deletes
    // it.
    wrapper.removeChildComponent (editor.get());
}
} // namespace
