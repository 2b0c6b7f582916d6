/*
 * Checks the choice of a serif family and how tracked text is measured, shrunk, tightened, elided,
 * wrapped and drawn. Many limits are not fixed pixels: a test builds a font with serifFont and
 * withTracking, measures it with trackedTextWidth and derives its limits from that, so it does not
 * depend on one particular serif face. The drawing tests paint into an offscreen image and look
 * for coloured pixels.
 */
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
    // The table fixes three rules. Rank beats list order: Book Antiqua wins over the georgia
    // listed before it. The result has its own spelling, so CONSTANTIA comes back as Constantia.
    // Times New Roman is the last resort, returned when nothing matches, and it loses to DejaVu
    // Serif even when both are installed.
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

    // Kerning is a fraction of the font height, so at height 20 each gap widens by 0.3 * 20 = 6
    // pixels and nine gaps by 54.
    const juce::String text{ "TARN LIGHT" };
    // Ten glyphs have nine gaps that carry tracking; interior spaces count.
    EXPECT_NEAR (trackedTextWidth (text, tracked) - trackedTextWidth (text, plain), 0.3f * 20.0f * 9.0f, 0.01f);
    EXPECT_GT (trackedTextWidth ("A B", plain), trackedTextWidth ("AB", plain));
    // An empty string has no trailing tracking to take off; subtracting it regardless would give
    // -6 here.
    EXPECT_EQ (trackedTextWidth ({}, tracked), 0.0f);
}

// Leftmost and rightmost columns with ink in the image, -1 when none.
std::pair<int, int> inkColumns (const juce::Image& image, juce::Colour ground)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        if (kittest::hasInk (image, { x, 0, 1, image.getHeight() }, ground, 40))
        {
            // first is set once while last moves on with every inked column, so blank columns
            // between letters do not end the search.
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
    const juce::Rectangle<float> area{ 20.0f, 10.0f, 240.0f, 20.0f };
    ASSERT_GT (trackedTextWidth (caption, font), area.getWidth());

    const auto fitted = fitTrackedFont (caption, area.getWidth(), font);
    // A height between the floor and 14 means size alone made the caption fit, so its tracking
    // must still be 0.27. Tracking scales with the height, which lets the width land on 240 almost
    // exactly.
    EXPECT_LT (fitted.getHeight(), font.getHeight());
    EXPECT_GT (fitted.getHeight(), readableTextHeight);
    EXPECT_NEAR (trackedTextWidth (caption, fitted), area.getWidth(), 0.01f);
    EXPECT_FLOAT_EQ (fitted.getExtraKerningFactor(), 0.27f);

    juce::Image image (juce::Image::ARGB, 280, 40, true);
    {
        // The inner scope destroys the Graphics object before the pixels are read, so that all
        // drawing has reached the image by then.
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        drawTrackedText (g, caption, area, font, juce::Justification::centred);
    }
    const auto [first, last] = inkColumns (image, juce::Colours::black);
    // The area spans x = 20 to 260. The bounds leave a column or so outside it for antialiasing
    // and a few inside it for the blank margin a glyph carries at its sides.
    EXPECT_GE (first, 19);
    EXPECT_LE (first, 23);
    EXPECT_LE (last, 261);
    EXPECT_GE (last, 256);
}

// Past the floor, text stays at the floor: first its tracking tightens, then
// it is cut and closed with an ellipsis; a font set below the floor is raised.
TEST (TrackedText, NeverShrinksBelowTheReadableFloor)
{
    const auto ellipsis = juce::String::charToString (static_cast<juce::juce_wchar> (0x2026));
    const juce::String caption{ "EXPERIMENTAL GUITAR PROCESSOR" };
    const auto font = withTracking (serifFont (14.0f), 0.27f);
    const auto atFloor = [&] (float tracking) { return withTracking (serifFont (readableTextHeight), tracking); };
    // Widths where the caption just fits at the floor with tightened tracking, and where it cannot fit at all.
    const auto tightened = trackedTextWidth (caption, atFloor (0.1f));
    // Takes 60% of the width at the floor size and tightest tracking, so no permitted font can
    // make the caption fit.
    const auto hopeless = trackedTextWidth (caption, atFloor (tightestTracking)) * 0.6f;

    const auto fitted = fitTrackedFont (caption, tightened, font);
    EXPECT_FLOAT_EQ (fitted.getHeight(), readableTextHeight);
    // The width was measured at a tracking of 0.1, so the fit has to come down from 0.27 to that
    // same value.
    EXPECT_NEAR (fitted.getExtraKerningFactor(), 0.1f, 1e-3f);
    EXPECT_NEAR (trackedTextWidth (caption, fitted), tightened, 0.05f);
    EXPECT_EQ (elideTrackedText (caption, tightened, fitted), caption);

    const auto squeezed = fitTrackedFont (caption, hopeless, font);
    EXPECT_FLOAT_EQ (squeezed.getHeight(), readableTextHeight);
    // Tracking stops at its limit with the caption still too wide; cutting the text is left to
    // elideTrackedText.
    EXPECT_FLOAT_EQ (squeezed.getExtraKerningFactor(), tightestTracking);
    const auto elided = elideTrackedText (caption, hopeless, squeezed);
    EXPECT_TRUE (elided.endsWith (ellipsis));
    EXPECT_TRUE (caption.startsWith (elided.dropLastCharacters (1).trimEnd()));
    EXPECT_LE (trackedTextWidth (elided, squeezed), hopeless + 0.01f);
    EXPECT_EQ (elideTrackedText (caption, 0.0f, squeezed), ellipsis);

    EXPECT_FLOAT_EQ (fitTrackedFont ("USER", 100.0f, serifFont (8.5f)).getHeight(), readableTextHeight);
}

TEST (TrackedText, LongTextWrapsOntoTheLinesItMayUse)
{
    const juce::String text{ "TAKE 12.WAV: NOT A SUPPORTED AUDIO FILE (USE WAV, AIFF OR FLAC)" };
    const auto font = withTracking (serifFont (9.0f), 0.16f);
    // Two lines of 60% hold 1.2 times the text, which leaves some spare room for breaking between
    // words.
    const auto width = trackedTextWidth (text, font) * 0.6f;

    const auto two = wrapTrackedText (text, width, font, 2);
    ASSERT_EQ (two.size(), 2);
    EXPECT_EQ (two.joinIntoString (" "), text);
    for (const auto& line : two)
        EXPECT_LE (trackedTextWidth (line, font), width + 0.01f);

    // One line allowed, or too little room for three: the rest is elided.
    EXPECT_EQ (wrapTrackedText (text, width, font, 1), juce::StringArray (text));
    // Each line now has 0.6 * 0.4 = 0.24 of the full width, so two lines hold less than half the
    // text.
    const auto narrow = wrapTrackedText (text, width * 0.4f, font, 2);
    ASSERT_EQ (narrow.size(), 2);
    EXPECT_TRUE (narrow[1].endsWithChar (static_cast<juce::juce_wchar> (0x2026)));
    EXPECT_EQ (wrapTrackedText ("SHORT", width, font, 2), juce::StringArray ("SHORT"));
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
    // Since the measured width has no trailing tracking, centring goes by the visible letters: a
    // text 40 pixels wide would run from 80 to 120.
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
