/*
 * Checks the kit's controls by handing them made-up mouse events and parameter changes, then
 * reading back their state, the parameter or a rendered picture. The parameter-bound controls
 * share the fixture's processor, so a click can be followed to the parameter and a parameter
 * change back to the control. Pixel checks take black as the ground and work out the expected
 * colour by laying the palette colours over it with the same alpha. Where clicks are counted, the
 * gesture counter is attached once the control exists, so it sees only what the test does
 * afterwards.
 */
#include "KitTestSupport.h"

#include "ui_kit/TarnlightCaption.h"
#include "ui_kit/TarnlightLookAndFeel.h"
#include "ui_kit/TarnlightModeSelector.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightParameterDisplay.h"
#include "ui_kit/TarnlightParameterHelpers.h"
#include "ui_kit/TarnlightRotaryKnob.h"
#include "ui_kit/TarnlightTextButton.h"
#include "ui_kit/TarnlightToggleButton.h"
#include "ui_kit/TarnlightTypography.h"

namespace
{
using namespace qrl::tarn;

// The controls under test are locals of the test bodies, so they are gone before the processor and
// the look-and-feel they refer to.
struct ControlsTest : ::testing::Test
{
    // Dereferences the lookup unchecked, so id must name an existing parameter: getParameter gives
    // null for an unknown one.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.state.getParameter (id); }
    // Gives the value in the parameter's own units: getValue runs from 0 to 1, and convertFrom0to1
    // maps that back onto the range.
    float plain (const char* id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    kittest::TestProcessor processor;
    TarnlightLookAndFeel lookAndFeel;
};

// Finds the value box by its type among the slider's direct children, as juce::Slider has no
// accessor for it. Callers must allow for null, when no such child exists.
TarnlightParameterDisplay* displayOf (TarnlightRotaryKnob& knob)
{
    for (auto* child : knob.getSlider().getChildren())
        if (auto* display = dynamic_cast<TarnlightParameterDisplay*> (child))
            return display;
    return nullptr;
}

TEST_F (ControlsTest, KnobCaptionAndValueText)
{
    TarnlightRotaryKnob named (processor.state, "gain", "Input");
    TarnlightRotaryKnob unnamed (processor.state, "amount", {});
    // An id without a parameter must still give a usable knob that keeps its caption. The knob
    // above, with an empty caption, takes its text from the parameter instead.
    TarnlightRotaryKnob unbound (processor.state, "noSuchParameter", "Orphan");

    EXPECT_EQ (named.getCaption(), "INPUT");
    EXPECT_EQ (named.getSlider().getTitle(), "INPUT");
    EXPECT_EQ (unnamed.getCaption(), "AMOUNT");
    EXPECT_EQ (unbound.getCaption(), "ORPHAN");

    // A juce::Slider rebuilds its text box when the look-and-feel changes, so displayOf is called
    // only after this; a pointer fetched earlier would be left dangling.
    named.setLookAndFeel (&lookAndFeel);
    unnamed.setLookAndFeel (&lookAndFeel);
    setParameterPlain (processor.state, "gain", -3.5f);
    setParameterPlain (processor.state, "amount", 2.5f);

    auto* namedDisplay = displayOf (named);
    auto* unnamedDisplay = displayOf (unnamed);
    ASSERT_NE (namedDisplay, nullptr);
    ASSERT_NE (unnamedDisplay, nullptr);
    // The gain text carries its unit after the number, while amount must show the bare number with
    // no trailing space.
    EXPECT_EQ (namedDisplay->getText(), parameter ("gain").getCurrentValueAsText() + " dB");
    EXPECT_EQ (unnamedDisplay->getText(), parameter ("amount").getCurrentValueAsText());

    // Typed text goes back through the parameter's own conversion, suffix or not.
    EXPECT_NEAR (named.getSlider().getValueFromText ("6.2 dB"), 6.2, 1e-4);

    // The unbound knob follows no parameter.
    const auto before = unbound.getSlider().getValue();
    setParameterPlain (processor.state, "gain", 12.0f);
    EXPECT_EQ (unbound.getSlider().getValue(), before);
    EXPECT_NEAR (named.getSlider().getValue(), 12.0, 1e-4);

    // A component does not own its look-and-feel, so the tests that set the fixture's one let go
    // of it again before they end.
    named.setLookAndFeel (nullptr);
    unnamed.setLookAndFeel (nullptr);
}

TEST_F (ControlsTest, KnobLayoutAndCaptionDrawing)
{
    TarnlightRotaryKnob knob (processor.state, "gain", "Input");
    knob.setLookAndFeel (&lookAndFeel);
    knob.setSize (124, 160);
    // The caption strip and gap take 17 rows, which leaves 160 - 17 = 143 for the slider. At a
    // height of 16 the strip is cut to 16, so the slider gets a height of 0 and not -1.
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (0, 17, 124, 143));
    knob.setSize (40, 16);
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (0, 16, 40, 0));

    knob.setSize (124, 160);
    const auto image = kittest::renderOpaque (knob);
    EXPECT_TRUE (kittest::hasInk (image, { 0, 0, 124, 14 }, juce::Colours::black));
    // Rows 14 to 16 separate the caption from the slider, and neither may draw into them.
    EXPECT_FALSE (kittest::hasInk (image, { 0, 14, 124, 3 }, juce::Colours::black, 0));
    knob.setLookAndFeel (nullptr);
}

TEST_F (ControlsTest, ParameterDisplayDrawsFrameAndDimsWhenDisabled)
{
    TarnlightParameterDisplay display;
    display.setLookAndFeel (&lookAndFeel);
    display.setText ("-12.0 dB", juce::dontSendNotification);
    display.setSize (68, 17);
    const auto enabled = kittest::renderOpaque (display);
    display.setEnabled (false);
    const auto disabled = kittest::renderOpaque (display);

    // The top row: half covered by the fill, wholly by the outline stroked along the inset rectangle.
    const auto outline =
        juce::Colours::black.overlaidWith (palette::background.withAlpha (static_cast<juce::uint8> (51)))
            .overlaidWith (palette::outline.withAlpha (static_cast<juce::uint8> (191)));
    EXPECT_LE (kittest::channelDistance (enabled.getPixelAt (34, 0), outline), 2);

    // The brightest text pixel: 0.92 of the text colour enabled, 0.45 disabled.
    const auto brightest = [] (const juce::Image& image)
    {
        float best = 0.0f;
        // Stays two pixels away from each edge of the 68 x 17 box, so that the outline cannot be
        // taken for the brightest text.
        for (int y = 2; y < 15; ++y)
            for (int x = 2; x < 66; ++x)
                best = std::max (best, image.getPixelAt (x, y).getPerceivedBrightness());
        return best;
    };
    EXPECT_GT (brightest (enabled), 0.6f);
    // The expected ratio is 0.45 / 0.92, about 0.49, so a bound of 0.6 still fails if the text is
    // not dimmed.
    EXPECT_LT (brightest (disabled), brightest (enabled) * 0.6f);
    display.setLookAndFeel (nullptr);
}

// Ink width of the text in segment index of a selector.
int segmentInkWidth (const juce::Image& image, float segmentWidth, int index, juce::Colour ground)
{
    int first = -1, last = -1;
    // Six pixels are left out at both ends so that separators and the frame do not count as text.
    // Segment 2 at a width of 160 is scanned from 326 up to, but not including, 474.
    const auto left = juce::roundToInt (segmentWidth * static_cast<float> (index)) + 6;
    const auto right = juce::roundToInt (segmentWidth * static_cast<float> (index + 1)) - 6;
    for (int x = left; x < right; ++x)
        if (kittest::hasInk (image, { x, 6, 1, image.getHeight() - 12 }, ground, 30))
        {
            if (first < 0)
                first = x;
            last = x;
        }
    // Both end columns count, hence the + 1; a segment without ink gives 0.
    return first < 0 ? 0 : last - first + 1;
}

TEST_F (ControlsTest, SelectorTrackingDependsOnItemCount)
{
    struct Case
    {
        const char* id;
        int segment; // an unselected one, drawn on the plain ground
        const char* text;
        float expectedTracking;
    };
    const Case cases[] = {
        { "shape", 2, "FOLD", 0.24f },
        { "mode", 2, "CRUNCH", 0.1f },
    };
    for (const auto& c : cases)
    {
        TarnlightModeSelector selector (processor.state, c.id);
        const auto count = selector.getItems().size();
        // Makes each segment 160 wide whatever the item count, which is the width handed to
        // segmentInkWidth below.
        selector.setSize (160 * count, 26);
        const auto image = kittest::renderOpaque (selector);

        const auto expected = trackedTextWidth (c.text, withTracking (serifFont (10.5f), c.expectedTracking));
        // The two trackings add up to 0.34, so the subtraction gives the other case's value: 0.34
        // - 0.24 = 0.1, and the other way round. The ink must lie nearer to the expected width
        // than to this one, which tells the two apart whatever the tolerance allows.
        const auto other = trackedTextWidth (c.text, withTracking (serifFont (10.5f), 0.34f - c.expectedTracking));
        const auto ink = static_cast<float> (segmentInkWidth (image, 160.0f, c.segment, juce::Colours::black));
        EXPECT_LT (std::abs (ink - expected), std::abs (ink - other)) << c.id << " ink " << ink;
        EXPECT_NEAR (ink, expected, 2.5f) << c.id;
    }
}

TEST_F (ControlsTest, SelectorWithOneItemFillsTheWholeWidth)
{
    TarnlightModeSelector selector (processor.state, "single");
    ASSERT_EQ (selector.getItems(), juce::StringArray ("ONLY"));
    selector.setSize (200, 26);
    const auto image = kittest::renderOpaque (selector);
    // The selected fill reaches both ends of the selector.
    for (const auto x : { 4, 100, 195 })
    {
        // Asks only for a pixel well above black with more red than blue, so the test does not
        // depend on the exact shade of the fill.
        const auto pixel = image.getPixelAt (x, 13);
        EXPECT_GT (pixel.getRed(), 100) << x;
        EXPECT_GT (pixel.getRed(), pixel.getBlue()) << x;
    }
}

TEST_F (ControlsTest, SelectorClicksSendOneGestureOnlyForANewSegment)
{
    TarnlightModeSelector selector (processor.state, "mode");
    // Six items share 600 pixels, 100 each: x = 150 falls in segment 1, 590 in segment 5 and 10 in
    // segment 0.
    selector.setSize (600, 26);
    ASSERT_EQ (selector.getItems()[1], "TUBE");
    EXPECT_EQ (selector.getSelected(), 1);

    kittest::GestureCounter counter (parameter ("mode"));
    // Segment 1 is already selected, so this click must not even open a gesture, which a host
    // could record as an edit.
    selector.mouseDown (kittest::mouseAt (selector, { 150.0f, 10.0f }));
    EXPECT_EQ (counter.begins + counter.ends + counter.changes, 0);

    selector.mouseDown (kittest::mouseAt (selector, { 590.0f, 10.0f }));
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_FLOAT_EQ (plain ("mode"), 5.0f);
    EXPECT_EQ (selector.getSelected(), 5);

    // A preset or the host moving the parameter moves the selection too.
    setParameterPlain (processor.state, "mode", 3.0f);
    EXPECT_EQ (selector.getSelected(), 3);

    selector.mouseMove (kittest::mouseAt (selector, { 10.0f, 10.0f }));
    // Hovering is kept apart from the selection: the pointer is over segment 0 while 3 stays
    // selected, and -1 stands for no segment.
    EXPECT_EQ (selector.getHovered(), 0);
    selector.mouseExit (kittest::mouseAt (selector, { -5.0f, 10.0f }));
    EXPECT_EQ (selector.getHovered(), -1);
}

TEST_F (ControlsTest, ToggleFlipsOnlyWhenReleasedInside)
{
    TarnlightToggleButton toggle (processor.state, "power", {});
    TarnlightBypassButton bypass (processor.state, "bypass", "Bypass");
    toggle.setSize (90, 24);
    EXPECT_EQ (toggle.getCaption(), "POWER");
    EXPECT_FALSE (toggle.isOn());
    EXPECT_TRUE (bypass.isOn());

    kittest::GestureCounter counter (parameter ("power"));
    const juce::Point<float> pressed{ 10.0f, 10.0f };
    // The bounds are half open: on a 90 x 24 button x = 90 and y = 24 are already outside, and so
    // is x = -1. The release at (89, 23) further down is the last pixel inside.
    for (const auto released :
         { juce::Point<float>{ 90.0f, 10.0f }, juce::Point<float>{ 40.0f, 24.0f }, juce::Point<float>{ -1.0f, 5.0f } })
        toggle.mouseUp (kittest::mouseAt (toggle, released, pressed));
    EXPECT_EQ (counter.begins + counter.ends + counter.changes, 0);
    EXPECT_FALSE (toggle.isOn());

    toggle.mouseUp (kittest::mouseAt (toggle, { 89.0f, 23.0f }, pressed));
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_TRUE (toggle.isOn());

    // A second release inside flips the parameter back and opens a second gesture of its own.
    toggle.mouseUp (kittest::mouseAt (toggle, pressed));
    EXPECT_FALSE (toggle.isOn());
    EXPECT_EQ (counter.begins, 2);
}

TEST_F (ControlsTest, ToggleColoursFollowTheParameter)
{
    TarnlightToggleButton toggle (processor.state, "power", "Gate");
    toggle.setSize (90, 24);
    const auto off = kittest::renderOpaque (toggle);
    setParameterPlain (processor.state, "power", 1.0f);
    const auto on = kittest::renderOpaque (toggle);

    // Sampled in the middle of the top edge, where only the outline shows. Switched off it is
    // translucent, 217 / 255 or about 0.85; switched on it is the accent colour at full strength.
    const auto offOutline =
        juce::Colours::black.overlaidWith (palette::outline.withAlpha (static_cast<juce::uint8> (217)));
    EXPECT_LE (kittest::channelDistance (off.getPixelAt (45, 0), offOutline), 1);
    EXPECT_LE (kittest::channelDistance (on.getPixelAt (45, 0), palette::accent), 1);
    // The fill is the accent at 51 / 255 = 0.2 over black, read near the left edge at mid-height
    // to stay clear of the text.
    const auto onFill = juce::Colours::black.overlaidWith (palette::accent.withAlpha (static_cast<juce::uint8> (51)));
    EXPECT_LE (kittest::channelDistance (on.getPixelAt (5, 12), onFill), 1);
}

TEST_F (ControlsTest, TextButtonClickRules)
{
    TarnlightTextButton button ("Save", 11.0f);
    button.setSize (80, 24);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    // Pressed inside but released at x = 80, one past the last column of an 80 pixel wide button,
    // so it is no click.
    button.mouseUp (kittest::mouseAt (button, { 80.0f, 12.0f }, { 10.0f, 12.0f }));
    EXPECT_EQ (clicks, 0);
    button.mouseUp (kittest::mouseAt (button, { 40.0f, 12.0f }));
    EXPECT_EQ (clicks, 1);

    button.setEnabled (false);
    button.mouseUp (kittest::mouseAt (button, { 40.0f, 12.0f }));
    EXPECT_EQ (clicks, 1);

    button.setEnabled (true);
    // The handler is optional, so the button has to check for one before calling it.
    button.onClick = nullptr;
    button.mouseUp (kittest::mouseAt (button, { 40.0f, 12.0f })); // no handler: nothing happens

    button.setText ("Load");
    EXPECT_EQ (button.getTitle(), "Load");
    EXPECT_FALSE (button.getWantsKeyboardFocus());
}

TEST_F (ControlsTest, FlatTextButtonDrawsOnlyItsText)
{
    TarnlightTextButton button ("Rename", 11.0f);
    button.setSize (90, 24);
    const auto framed = kittest::renderOpaque (button);
    button.flat = true;
    const auto flat = kittest::renderOpaque (button);

    EXPECT_TRUE (kittest::hasInk (framed, { 0, 0, 90, 1 }, juce::Colours::black));
    // Without a frame or fill, the three rows at the top and bottom must stay exactly black; the
    // text has to fit in the rows between.
    EXPECT_FALSE (kittest::hasInk (flat, { 0, 0, 90, 3 }, juce::Colours::black, 0));
    EXPECT_FALSE (kittest::hasInk (flat, { 0, 21, 90, 3 }, juce::Colours::black, 0));
    EXPECT_TRUE (kittest::hasInk (flat, { 3, 3, 84, 18 }, juce::Colours::black));

    // Disabled text is the muted colour at alpha byte 128, never brighter than that.
    button.setEnabled (false);
    const auto disabled = kittest::renderOpaque (button);
    const auto limit =
        juce::Colours::black.overlaidWith (palette::textMuted.withAlpha (static_cast<juce::uint8> (128)));
    // Antialiased glyph edges over black are darker than the full text colour, so the limit is an
    // upper bound for the whole picture, with 1 added for rounding. ASSERT ends the test at the
    // first bad pixel instead of reporting up to 90 x 24 = 2160 of them.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 90; ++x)
            ASSERT_LE (disabled.getPixelAt (x, y).getRed(), limit.getRed() + 1);
}

TEST_F (ControlsTest, SetParameterPlainSendsOneGestureOnlyForAChange)
{
    auto& gain = parameter ("gain");
    kittest::GestureCounter counter (gain);

    setParameterPlain (processor.state, "gain", 0.0f);  // already there
    // The comparison has to be made on the snapped value; comparing the raw 0.04 with 0.0 would
    // send a gesture that changes nothing.
    setParameterPlain (processor.state, "gain", 0.04f); // snaps to 0.0
    setParameterPlain (processor.state, "noSuchParameter", 1.0f);
    EXPECT_EQ (counter.begins + counter.ends + counter.changes, 0);

    setParameterPlain (processor.state, "gain", 3.04f);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_NEAR (plain ("gain"), 3.0f, 1e-4f);

    setParameterPlain (processor.state, "gain", 99.0f); // clamps to the top of the range
    // Read as the normalised value, where the top of the range is 1 whatever its plain maximum is.
    EXPECT_FLOAT_EQ (gain.getValue(), 1.0f);
    EXPECT_EQ (counter.begins, 2);
}

TEST_F (ControlsTest, CaptionPassesClicksAndEmptyCaptionDrawsNothing)
{
    TarnlightCaption caption ("OVERSAMPLING", 9.0f, 0.3f);
    caption.setSize (150, 26);
    // Both flags start as true, so the false checked below can only have been written by the call.
    bool clicksSelf = true, clicksChildren = true;
    caption.getInterceptsMouseClicks (clicksSelf, clicksChildren);
    EXPECT_FALSE (clicksSelf);
    EXPECT_TRUE (kittest::hasInk (kittest::renderOpaque (caption), caption.getLocalBounds(), juce::Colours::black));

    caption.text = {};
    EXPECT_FALSE (kittest::hasInk (kittest::renderOpaque (caption), caption.getLocalBounds(), juce::Colours::black, 0));
}
} // namespace
