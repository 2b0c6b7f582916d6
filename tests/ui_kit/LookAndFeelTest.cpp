/*
 * Checks the look-and-feel by drawing into offscreen images and sampling single pixels, and by
 * asking it directly for layouts and menu sizes. The knob tests share a fixture that turns an
 * angle and a radius into a pixel, so their expected positions repeat the proportions of the
 * drawing: a change to the arc inset, the track thickness or the pointer length has to be made
 * here too. Colour checks carry small tolerances where antialiasing or blending rounds the result,
 * and are exact where a flat fill is expected.
 */
#include "KitTestSupport.h"

#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightFieldLook.h"
#include "ui_kit/TarnlightLookAndFeel.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightParameterDisplay.h"
#include "ui_kit/TarnlightTypography.h"

#include <cmath>

namespace
{
using namespace qrl::tarn;

// Radians clockwise from twelve o'clock: 1.25 pi is lower left and 2.75 pi lower right. The sweep
// is 1.5 pi, and its middle, 2 pi, points straight up.
constexpr float startAngle = 3.9269908f;
constexpr float endAngle = 8.6393798f;

// A bare rotary slider of size x size drawn by the kit look-and-feel.
struct KnobFixture
{
    explicit KnobFixture (int size)
    {
        slider.setLookAndFeel (&lookAndFeel);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // Without a text box the knob has the whole component, which the centre and radius below
        // rely on.
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRotaryParameters (startAngle, endAngle, true);
        // With this range a value equals its proportion of the sweep.
        slider.setRange (0.0, 1.0);
        slider.setSize (size, size);
    }
    // Detaches the look-and-feel first, since JUCE expects no component to be using one when it is
    // destroyed.
    ~KnobFixture() { slider.setLookAndFeel (nullptr); }

    juce::Image render (double value)
    {
        slider.setValue (value, juce::dontSendNotification);
        return kittest::renderOpaque (slider, ground);
    }

    // The pixel at radius factor * r (r is the arc radius) in the direction angle.
    juce::Colour pixelOnRay (const juce::Image& image, float angle, float radius) const
    {
        // Pixel n has its centre at n + 0.5, hence the subtracted half. At size 120 the top of the
        // arc, radius 57.5, gives 60 - 57.5 - 0.5, which is row 2.
        const auto centre = static_cast<float> (slider.getWidth()) * 0.5f;
        return image.getPixelAt (juce::roundToInt (centre + radius * std::sin (angle) - 0.5f),
                                 juce::roundToInt (centre - radius * std::cos (angle) - 0.5f));
    }

    // Half the width less an inset of 2.5 pixels: 57.5 at size 120, 9.5 at size 24. It has to
    // match the radius the look-and-feel draws with.
    float arcRadius() const { return static_cast<float> (slider.getWidth()) * 0.5f - 2.5f; }

    TarnlightLookAndFeel lookAndFeel;
    juce::Slider slider;
    const juce::Colour ground = juce::Colours::black;
};

TEST (RotarySlider, AtMinimumShowsNoValueArcOrHalo)
{
    KnobFixture knob (120);
    const auto image = knob.render (0.0);
    const auto r = knob.arcRadius();
    // Track thickness: 3.4 % of the size but at least 2 pixels, here 4.08. The sample at r - 1.2 t
    // lies about 4.9 pixels inside the arc's centre line, clear of the track's inner edge at 0.5
    // t.
    const auto t = std::max (120.0f * 0.034f, 2.0f);

    for (const auto angle : { startAngle + 0.3f, 6.28f, endAngle - 0.3f })
    {
        EXPECT_LE (kittest::channelDistance (knob.pixelOnRay (image, angle, r), palette::track), 6) << angle;
        // Where the halo would lie, just inside the track, the ground shows.
        EXPECT_LE (kittest::channelDistance (knob.pixelOnRay (image, angle, r - t * 1.2f), knob.ground), 2) << angle;
    }
}

TEST (RotarySlider, ValueArcAndHaloFollowTheValue)
{
    KnobFixture knob (120);
    const auto image = knob.render (0.5);
    const auto r = knob.arcRadius();
    const auto t = std::max (120.0f * 0.034f, 2.0f);
    // At value 0.5 the filled arc ends here, so startAngle + 0.5 samples the filled part and
    // middle + 0.6 the empty track.
    const auto middle = (startAngle + endAngle) * 0.5f;

    EXPECT_LE (kittest::channelDistance (knob.pixelOnRay (image, startAngle + 0.5f, r), palette::accent), 6);
    EXPECT_LE (kittest::channelDistance (knob.pixelOnRay (image, middle + 0.6f, r), palette::track), 6);

    // The halo: accent at alpha byte 46 over the ground, beside the arc (inside it:
    // the outer half of the halo reaches past the component's edge).
    const auto halo = knob.ground.overlaidWith (palette::accent.withAlpha (static_cast<juce::uint8> (46)));
    EXPECT_LE (kittest::channelDistance (knob.pixelOnRay (image, startAngle + 0.5f, r - t * 1.2f), halo), 3);
    // The halo must end with the value arc, so beside the empty track the ground is untouched.
    EXPECT_LE (kittest::channelDistance (knob.pixelOnRay (image, middle + 0.6f, r - t * 1.2f), knob.ground), 2);
}

TEST (RotarySlider, DisabledArcIsBrightenedTrackAndPointerDims)
{
    KnobFixture knob (120);
    const auto r = knob.arcRadius();
    // The length the pointer is measured by: 57.5 - 2.04 - 7.2 = 48.26. Sampling at 0.64 k, about
    // 31 pixels from the centre, hits the pointer.
    const auto k = r - std::max (120.0f * 0.034f, 2.0f) * 0.5f - 120.0f * 0.06f;
    // At 0.75 the pointer stands at about 7.46 radians, 67.5 degrees clockwise from the top.
    const auto pointerAngle = startAngle + 0.75f * (endAngle - startAngle);

    const auto enabledImage = knob.render (0.75);
    // The value stays the same for both images, so the enabled state alone accounts for any
    // difference.
    knob.slider.setEnabled (false);
    const auto disabledImage = knob.render (0.75);

    // This angle is inside the value arc, where an enabled knob would show the accent.
    EXPECT_LE (kittest::channelDistance (knob.pixelOnRay (disabledImage, startAngle + 0.5f, r),
                                         palette::track.brighter (0.2f)),
               2);
    const auto enabledPointer = knob.pixelOnRay (enabledImage, pointerAngle, 0.64f * k);
    const auto disabledPointer = knob.pixelOnRay (disabledImage, pointerAngle, 0.64f * k);
    // Confirms that the sample really lies on the pointer; otherwise the brightness ratio below
    // would compare something else.
    EXPECT_LE (kittest::channelDistance (enabledPointer, palette::textPrimary), 20);
    EXPECT_LT (disabledPointer.getPerceivedBrightness(), enabledPointer.getPerceivedBrightness() * 0.6f);
}

TEST (RotarySlider, TinyKnobKeepsMinimumTrackThickness)
{
    // At 24 pixels the proportional thickness would be 0.8 pixels; the 2-pixel
    // minimum covers at least one whole pixel where the arc crosses the row
    // through the centre at nine o'clock.
    KnobFixture knob (24);
    const auto image = knob.render (0.0);
    bool solidTrackPixel = false;
    // The arc's centre line crosses at x = 12 - 9.5 = 2.5. Two pixels of thickness cover 1.5 to
    // 3.5, so column 2 is completely filled, while 0.8 pixels would leave antialiased columns
    // only.
    for (int x = 0; x < 6; ++x)
        solidTrackPixel = solidTrackPixel || kittest::channelDistance (image.getPixelAt (x, 11), palette::track) <= 3;
    EXPECT_TRUE (solidTrackPixel);
}

TEST (SliderLayout, TextBoxIsCentredUnderTheKnob)
{
    TarnlightLookAndFeel lookAndFeel;
    juce::Slider slider;
    struct Case
    {
        int width, height;
        juce::Slider::TextEntryBoxPosition position;
        juce::Rectangle<int> knob, box;
    };
    // The box starts at half the slider's width less half the requested 68: 62 - 34 = 28. Left and
    // Above are expected to give the same arrangement as Below. At width 67 the box narrows to 67
    // but starts at 33 - 34 = -1. At height 10 the knob's height stops at 0 instead of going
    // negative, and the box is centred vertically at 5 - 8 = -3.
    const Case cases[] = {
        { 124, 143, juce::Slider::TextBoxBelow, { 0, 0, 124, 126 }, { 28, 126, 68, 17 } },
        { 124, 143, juce::Slider::TextBoxLeft, { 0, 0, 124, 126 }, { 28, 126, 68, 17 } },
        { 67, 60, juce::Slider::TextBoxAbove, { 0, 0, 67, 43 }, { -1, 43, 67, 17 } },
        { 80, 10, juce::Slider::TextBoxBelow, { 0, 0, 80, 0 }, { 6, -3, 68, 17 } },
    };
    for (const auto& c : cases)
    {
        slider.setTextBoxStyle (c.position, false, 68, 17);
        slider.setSize (c.width, c.height);
        const auto layout = lookAndFeel.getSliderLayout (slider);
        EXPECT_EQ (layout.sliderBounds, c.knob) << c.width << "x" << c.height;
        EXPECT_EQ (layout.textBoxBounds, c.box) << c.width << "x" << c.height;
    }
}

TEST (PopupMenu, IdealItemSizes)
{
    TarnlightLookAndFeel lookAndFeel;
    const juce::String text{ "Glass Cathedral" };
    // Measured with the same font and rounded up, so the expectation holds whichever serif
    // typeface the machine supplies.
    const auto width15 = static_cast<int> (std::ceil (serifFont (15.0f).getStringWidthFloat (text)));
    const auto width10 = static_cast<int> (std::ceil (serifFont (10.0f).getStringWidthFloat (text)));
    struct Case
    {
        bool separator;
        int standardHeight, width, height;
    };
    // Width is the text plus twice the line height plus 16. The line height is the standard height
    // if given, otherwise 20. Rows stay at 24 even where the line height is 20 or 13. Separators
    // ignore the text: 66 wide, and 10 high or a tenth of the standard height, 35 / 10 = 3.
    const Case cases[] = {
        { false, 0, width15 + 2 * 20 + 16, 24 },  // height from the font: round (15 * 1.3)
        { false, 30, width15 + 2 * 30 + 16, 30 }, // font fits the standard height
        { false, 13, width10 + 2 * 13 + 16, 24 }, // font shrinks to 13 / 1.3
        { true, 0, 66, 10 },
        { true, 35, 66, 3 },
    };
    for (const auto& c : cases)
    {
        int width = 0, height = 0;
        lookAndFeel.getIdealPopupMenuItemSize (text, c.separator, c.standardHeight, width, height);
        EXPECT_EQ (width, c.width) << c.separator << " " << c.standardHeight;
        EXPECT_EQ (height, c.height) << c.separator << " " << c.standardHeight;
    }
}

TEST (PopupMenu, ItemStates)
{
    TarnlightLookAndFeel lookAndFeel;
    const juce::Rectangle<int> area{ 0, 0, 200, 24 };
    // Each call paints one row on a fresh panel-coloured image, so states cannot leak into one
    // another.
    const auto draw = [&] (bool separator, bool active, bool highlighted, bool ticked)
    {
        juce::Image image (juce::Image::ARGB, 200, 24, true);
        juce::Graphics g (image);
        g.fillAll (palette::panel);
        lookAndFeel.drawPopupMenuItem (g, area, separator, active, highlighted, ticked, false, "Velvet", {}, nullptr,
                                       nullptr);
        return image;
    };

    // All other flags are set as well, to show that the separator flag wins over them. One line is
    // expected on row 11, inset from the left edge; the zero tolerance rejects even faint ink
    // above or below it.
    const auto separator = draw (true, true, true, true);
    EXPECT_EQ (separator.getPixelAt (100, 11), palette::divider);
    EXPECT_EQ (separator.getPixelAt (5, 11), palette::panel);
    EXPECT_FALSE (kittest::hasInk (separator, { 0, 0, 200, 11 }, palette::panel, 0));
    EXPECT_FALSE (kittest::hasInk (separator, { 0, 12, 200, 12 }, palette::panel, 0));

    const auto highlighted = draw (false, true, true, false);
    const auto highlight = palette::panel.overlaidWith (palette::accent.withAlpha (static_cast<juce::uint8> (46)));
    // Sampled near the right end, away from the text. The pixel at x = 1 lies outside the inset
    // highlight and keeps the panel colour.
    EXPECT_LE (kittest::channelDistance (highlighted.getPixelAt (190, 3), highlight), 1);
    EXPECT_EQ (highlighted.getPixelAt (1, 3), palette::panel);

    // An inactive item must not light up, even when it is passed as highlighted.
    const auto inactive = draw (false, false, true, false);
    EXPECT_EQ (inactive.getPixelAt (190, 3), palette::panel);

    const auto ticked = draw (false, true, false, true);
    EXPECT_LE (kittest::channelDistance (ticked.getPixelAt (9, 12), palette::accent), 2);
    // The area starts at x = 20, to the right of the tick, so the ink found there is the text's.
    EXPECT_TRUE (kittest::hasInk (ticked, { 20, 0, 150, 24 }, palette::panel));
}

TEST (StyledTextField, SharesOneFieldLook)
{
    juce::TextEditor first, second;
    styleTextField (first, 13.0f);
    styleTextField (second, 15.0f);

    // Comparing addresses shows that both editors use one object, though they were styled with
    // different font sizes.
    EXPECT_EQ (&first.getLookAndFeel(), &second.getLookAndFeel());
    EXPECT_NE (dynamic_cast<detail::FieldLook*> (&first.getLookAndFeel()), nullptr);
    EXPECT_EQ (first.getFont().getTypefaceName(), serifFamily());
    EXPECT_FLOAT_EQ (second.getFont().getHeight(), 15.0f);
    EXPECT_EQ (first.findColour (juce::TextEditor::backgroundColourId), palette::background.darker (0.2f));
    EXPECT_EQ (first.getLeftIndent(), 8);
    EXPECT_EQ (first.getTopIndent(), 4);

    first.setSize (120, 24);
    // A white ground would show through if the field's dark fill were not opaque.
    const auto image = kittest::renderOpaque (first, juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (60, 12), palette::background.darker (0.2f));
    EXPECT_EQ (image.getPixelAt (0, 12), palette::outline); // not focused
    // Both editors let go of the shared look before they are destroyed.
    first.setLookAndFeel (nullptr);
    second.setLookAndFeel (nullptr);
}

TEST (DrawingHelpers, PanelAndGlowAlphas)
{
    juce::Image image (juce::Image::ARGB, 60, 40, true);
    {
        // The scope ends the graphics context before the pixels are read, as a native renderer may
        // finish its drawing only then.
        juce::Graphics g (image);
        drawPanel (g, { 0.0f, 0.0f, 60.0f, 40.0f }, 1.0f);
    }
    // Inside: black at alpha 0.22; on the outline row: the divider.
    EXPECT_EQ (image.getPixelAt (30, 20).getAlpha(), juce::roundToInt (0.22f * 255.0f));
    EXPECT_EQ (image.getPixelAt (30, 20).getBrightness(), 0.0f);
    EXPECT_LE (kittest::channelDistance (image.getPixelAt (30, 0), palette::divider), 2);

    juce::Image glow (juce::Image::ARGB, 80, 40, true);
    {
        juce::Graphics g (glow);
        juce::Path line;
        line.startNewSubPath (10.0f, 20.0f);
        line.lineTo (70.0f, 20.0f);
        // Around y = 20 the strokes of width 2, 6 and 14 cover rows 19 to 20, 17 to 22 and 13 to
        // 26. Row 26 therefore shows the wide pass alone, and row 22 the middle pass over it.
        strokeWithGlow (g, line, palette::accent, 2.0f, 1.0f);
    }
    // Solid core, then the middle pass (width 6) over the wide one (width 14).
    EXPECT_EQ (glow.getPixelAt (40, 20), palette::accent);
    const auto wide = juce::roundToInt (0.07f * 255.0f);
    const auto middleAlpha = juce::roundToInt (0.16f * 255.0f);
    EXPECT_NEAR (glow.getPixelAt (40, 26).getAlpha(), wide, 1);
    // Alpha of one layer over another, a + b - ab / 255: 18 + 41 - 2 = 57.
    const auto overlap = wide + middleAlpha - wide * middleAlpha / 255;
    EXPECT_NEAR (glow.getPixelAt (40, 22).getAlpha(), overlap, 2);
}
} // namespace
