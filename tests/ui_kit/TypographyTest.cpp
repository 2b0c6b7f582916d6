#include "KitTestSupport.h"

#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

namespace
{
using namespace qrl::tarn;

TEST (SerifFamily, FollowsPreferenceOrderCaseInsensitively)
{
    struct Case
    {
        juce::StringArray installed;
        const char* expected;
    };
    const Case cases[] = {
        { {}, "Times New Roman" },
        { { "Liberation Sans", "Noto Mono" }, "Times New Roman" },
        { { "georgia", "Book Antiqua" }, "Book Antiqua" },
        { { "CONSTANTIA", "DejaVu Serif" }, "Constantia" },
        { { "DejaVu Serif", "TeX Gyre Pagella", "P052" }, "P052" },
        { { "DejaVu Serif", "TeX Gyre Pagella" }, "TeX Gyre Pagella" },
        { { "Times New Roman", "DejaVu Serif" }, "DejaVu Serif" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (chooseSerifFamily (c.installed), juce::String (c.expected)) << c.installed.joinIntoString (", ");
}

TEST (SerifFamily, IsAnInstalledFaceOnThisMachine)
{
    // Debian has none of the house faces; the free fallbacks must still give a real serif.
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (serifFamily(), true)) << serifFamily();
    EXPECT_EQ (&serifFamily(), &serifFamily());

    const auto bold = serifFont (12.0f, juce::Font::bold);
    EXPECT_EQ (bold.getTypefaceName(), serifFamily());
    EXPECT_TRUE (bold.isBold());
    EXPECT_FLOAT_EQ (bold.getHeight(), 12.0f);
}

TEST (TrackedText, WidthLeavesOutTheTrailingTracking)
{
    const auto plain = serifFont (20.0f);
    const auto tracked = withTracking (plain, 0.3f);
    EXPECT_FLOAT_EQ (tracked.getExtraKerningFactor(), 0.3f);
    EXPECT_FLOAT_EQ (plain.getExtraKerningFactor(), 0.0f);

    const juce::String text{ "TARN LIGHT" };
    // Ten glyphs have nine gaps that carry tracking; interior spaces count.
    EXPECT_NEAR (trackedTextWidth (text, tracked) - trackedTextWidth (text, plain), 0.3f * 20.0f * 9.0f, 0.01f);
    EXPECT_GT (trackedTextWidth ("A B", plain), trackedTextWidth ("AB", plain));
    EXPECT_EQ (trackedTextWidth ({}, tracked), 0.0f);
}

// Leftmost and rightmost columns with ink in the image, -1 when none.
std::pair<int, int> inkColumns (const juce::Image& image, juce::Colour ground)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        if (kittest::hasInk (image, { x, 0, 1, image.getHeight() }, ground, 40))
        {
            if (first < 0)
                first = x;
            last = x;
        }
    return { first, last };
}

TEST (TrackedText, TooWideCaptionShrinksToFitExactly)
{
    const juce::String caption{ "EXPERIMENTAL GUITAR PROCESSOR" };
    const auto font = withTracking (serifFont (14.0f), 0.27f);
    const juce::Rectangle<float> area{ 20.0f, 10.0f, 120.0f, 20.0f };
    ASSERT_GT (trackedTextWidth (caption, font), area.getWidth());

    const auto fitted = fitTrackedFont (caption, area.getWidth(), font);
    EXPECT_LT (fitted.getHeight(), font.getHeight());
    EXPECT_NEAR (trackedTextWidth (caption, fitted), area.getWidth(), 0.01f);
    EXPECT_FLOAT_EQ (fitted.getExtraKerningFactor(), 0.27f);

    juce::Image image (juce::Image::ARGB, 160, 40, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        drawTrackedText (g, caption, area, font, juce::Justification::centred);
    }
    const auto [first, last] = inkColumns (image, juce::Colours::black);
    EXPECT_GE (first, 19);
    EXPECT_LE (first, 23);
    EXPECT_LE (last, 141);
    EXPECT_GE (last, 136);
}

TEST (TrackedText, TextThatFitsKeepsItsSizeAndHonoursJustification)
{
    const auto font = withTracking (serifFont (12.0f), 0.2f);
    const juce::String text{ "MIX" };
    EXPECT_FLOAT_EQ (fitTrackedFont (text, 200.0f, font).getHeight(), 12.0f);

    const juce::Rectangle<float> area{ 0.0f, 0.0f, 200.0f, 30.0f };
    const auto width = trackedTextWidth (text, font);
    struct Case
    {
        juce::Justification justification;
        float expectedLeft;
    };
    const Case cases[] = {
        { juce::Justification::centredLeft, 0.0f },
        { juce::Justification::centred, 100.0f - width / 2.0f },
        { juce::Justification::centredRight, 200.0f - width },
    };
    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 200, 30, true);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            drawTrackedText (g, text, area, font, c.justification);
        }
        const auto [first, last] = inkColumns (image, juce::Colours::transparentBlack);
        EXPECT_NEAR (static_cast<float> (first), c.expectedLeft, 2.5f) << c.justification.getFlags();
        EXPECT_NEAR (static_cast<float> (last), c.expectedLeft + width, 2.5f) << c.justification.getFlags();
    }
}

TEST (TrackedText, EmptyCaptionDrawsNothing)
{
    juce::Image image (juce::Image::ARGB, 60, 20, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        drawTrackedText (g, {}, { 0.0f, 0.0f, 60.0f, 20.0f }, serifFont (12.0f), juce::Justification::centred);
        drawSectionLabel (g, {}, { 0.0f, 0.0f, 60.0f, 20.0f }, juce::Justification::centred, 1.0f);
    }
    EXPECT_FALSE (kittest::hasInk (image, image.getBounds(), juce::Colours::transparentBlack, 0));
}
} // namespace
