/*
 * Feeds the segment picker, the action button and the chain strip synthetic mouse events and
 * checks what they report. No editor or processor is involved: each test gives a widget its size
 * first, because hit areas depend on it, and then calls the mouse handlers directly. Results are
 * read from the callbacks, from the hover state and, for the button, from rendered pixels.
 */
#include "EditorTestSupport.h"

#include "editor/ActionButton.h"
#include "editor/ChainStrip.h"
#include "editor/SegmentPicker.h"

namespace
{
using cindral::ui::ActionButton;
using cindral::ui::ChainStrip;
using cindral::ui::SegmentPicker;
using editortest::mouseAt;

TEST (SegmentPicker, ReportsEveryPressAndTracksTheHoveredSegment)
{
    SegmentPicker picker ({ "Real", "Impossible", "Otherworld", "User" });
    picker.setSize (400, 22);
    EXPECT_EQ (picker.getItems().joinIntoString (","), "REAL,IMPOSSIBLE,OTHERWORLD,USER");

    std::vector<int> pressed;
    picker.onSelect = [&pressed] (int segment) { pressed.push_back (segment); };
    // Four segments share 400 px, so each is 100 px wide: x = 10 falls in segment 0, 150 in 1 and
    // 399 in 3.
    for (const auto x : { 10.0f, 150.0f, 399.0f, 10.0f })
        picker.mouseDown (mouseAt (picker, { x, 5.0f }));
    EXPECT_EQ (pressed, (std::vector<int>{ 0, 1, 3, 0 })); // the selected segment is reported too

    picker.mouseMove (mouseAt (picker, { 250.0f, 5.0f }));
    EXPECT_EQ (picker.getHovered(), 2);
    picker.mouseExit (mouseAt (picker, { 500.0f, 5.0f }));
    EXPECT_EQ (picker.getHovered(), -1);
    // The right edge is exclusive: x = 400 equals the width and belongs to no segment.
    EXPECT_EQ (picker.segmentAt ({ 400.0f, 5.0f }), -1);
}

TEST (ActionButton, ClicksOnlyWhenReleasedInside)
{
    ActionButton button ("Load");
    button.setSize (70, 24);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };
    // A release alone counts as a click when it lies inside. The next two miss: x = 70 equals the
    // width and y = -1 is above the top edge.
    button.mouseUp (mouseAt (button, { 30.0f, 12.0f }));
    button.mouseUp (mouseAt (button, { 70.0f, 12.0f }));
    button.mouseUp (mouseAt (button, { 30.0f, -1.0f }));
    EXPECT_EQ (clicks, 1);

    button.mouseEnter (mouseAt (button, { 30.0f, 12.0f }));
    EXPECT_TRUE (button.isHovered());
    const auto hovered = editortest::render (button);
    button.mouseExit (mouseAt (button, { 90.0f, 12.0f }));
    EXPECT_FALSE (button.isHovered());
    const auto plain = editortest::render (button);
    // The outline turns accent while hovered.
    EXPECT_NE (hovered.getPixelAt (35, 0), plain.getPixelAt (35, 0));
}

TEST (ChainStripHover, FollowsThePointerAndClearsInTheGaps)
{
    ChainStrip strip;
    strip.setSize (968, 50);
    strip.mouseMove (mouseAt (strip, { strip.tileX (4) + 5.0f, 20.0f }));
    EXPECT_EQ (strip.getHovered(), 4);
    // Ten pixels left of a tile's start is the gap before it, where the hover must clear without a
    // mouseExit.
    strip.mouseMove (mouseAt (strip, { strip.tileX (4) - 10.0f, 20.0f }));
    EXPECT_EQ (strip.getHovered(), -1);
    strip.mouseMove (mouseAt (strip, { 5.0f, 20.0f }));
    strip.mouseExit (mouseAt (strip, { -5.0f, 20.0f }));
    EXPECT_EQ (strip.getHovered(), -1);

    // Presses in the gaps do nothing.
    int calls = 0;
    strip.onSelect = [&calls] (int) { ++calls; };
    strip.onToggle = [&calls] (int) { ++calls; };
    strip.mouseDown (mouseAt (strip, { strip.tileX (1) - 10.0f, 20.0f }));
    EXPECT_EQ (calls, 0);
}
} // namespace
