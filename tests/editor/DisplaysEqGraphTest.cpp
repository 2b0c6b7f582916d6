/*
 * Checks the equaliser graph as a picture and as a control. The expected curve comes from
 * closed-form filter formulas, separate from the graph's own calculation, and is compared both in
 * decibels and in the pixels of a snapshot. Mouse tests call the handlers directly with points
 * taken from the graph's own mapping, then read the parameters and count the gestures sent to the
 * host. A gesture counter sees only what happens after it is made, so each one is created before
 * the action it watches. Handles are numbered 0 for HP, 1 for low, 2 for mid, 3 for high, 4 for LP
 * and 5 for "MID 2".
 */
#include "DisplaysTestSupport.h"

#include "editor/displays/EqGraph.h"
#include "ui_kit/TarnlightPalette.h"

namespace
{
using cindral::ui::EqGraph;
using displaytest::ProductParameters;
namespace cf = displaytest::closedForm;

constexpr double rate = EqGraph::displayRate;
// One over the square root of two, the Q of a second-order Butterworth filter.
constexpr double butterworth = 0.70710678118654752;

struct EqGraphFixture : ::testing::Test
{
    // Declared before graph, which is built from params.state and so must be built after it and
    // destroyed before it.
    ProductParameters params;
    EqGraph graph{ params.state };

    EqGraphFixture() { graph.setSize (968, 270); }

    // The second point is where the button went down, which a drag or release reports along with
    // its present position.
    juce::MouseEvent at (juce::Point<float> p, juce::Point<float> down) { return kittest::mouseAt (graph, p, down); }
    juce::MouseEvent at (juce::Point<float> p) { return kittest::mouseAt (graph, p); }

    void wheel (juce::Point<float> p, float deltaY, float deltaX = 0.0f, bool smooth = false)
    {
        // The braces clear every field first, so those not set below do not hold random values.
        juce::MouseWheelDetails details{};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isSmooth = smooth;
        graph.mouseWheelMove (at (p), details);
    }

    // The six sections' closed-form sum for the parameters as they stand.
    double expectedDb (double f)
    {
        // The sections run in series, so their responses in decibels simply add up. Only the
        // parameters as they stand at the call are used, and the two shelves and both cut filters
        // have a fixed Q.
        return cf::highPass (f, params.plain ("eqHpf"), butterworth, rate) +
               cf::lowShelf (f, params.plain ("eqLowFreq"), butterworth, params.plain ("eqLowGain"), rate) +
               cf::peaking (f, params.plain ("eqMidFreq"), params.plain ("eqMidQ"), params.plain ("eqMidGain"), rate) +
               cf::highShelf (f, params.plain ("eqHighFreq"), butterworth, params.plain ("eqHighGain"), rate) +
               cf::lowPass (f, params.plain ("eqLpf"), butterworth, rate) +
               cf::peaking (f, params.plain ("eqMid2Freq"), params.plain ("eqMid2Q"), params.plain ("eqMid2Gain"),
                            rate);
    }
};

TEST_F (EqGraphFixture, CurveIsTheClosedFormResponseOfTheSixSections)
{
    params.set ("eqHpf", 90.0f);
    params.set ("eqLowFreq", 200.0f);
    params.set ("eqLowGain", -6.0f);
    params.set ("eqMidFreq", 700.0f);
    params.set ("eqMidGain", 9.0f);
    params.set ("eqMidQ", 2.0f);
    params.set ("eqHighFreq", 5000.0f);
    params.set ("eqHighGain", 4.0f);
    params.set ("eqLpf", 12000.0f);
    params.set ("eqMid2Freq", 2500.0f);
    params.set ("eqMid2Gain", -8.0f);
    params.set ("eqMid2Q", 4.0f);

    const auto values = graph.currentValues();
    // Covers each section's own frequency, where its effect is easy to tell, and points near both
    // ends of the range.
    for (const double f : { 25.0, 90.0, 200.0, 700.0, 1500.0, 2500.0, 5000.0, 12000.0, 19000.0 })
        EXPECT_NEAR (EqGraph::responseDb (values, f), expectedDb (f), 0.02) << f << " Hz";

    // The stroked curve crosses columns away from the handles where the closed form puts it.
    const auto image = displaytest::snapshot (graph);
    // None of these frequencies belongs to a handle, because a handle drawn over the curve would
    // hide the stroke the search looks for.
    for (const double f : { 60.0, 300.0, 1100.0, 1800.0, 8000.0 })
    {
        const auto x = juce::roundToInt (graph.frequencyToX (f));
        const auto row = displaytest::rowClosestTo (image, x, qrl::tarn::palette::accent, 20, 252);
        ASSERT_TRUE (row.has_value()) << f << " Hz";
        EXPECT_NEAR (static_cast<float> (*row), graph.gainToY (expectedDb (f)), 1.5f) << f << " Hz";
    }
}

TEST_F (EqGraphFixture, GeometryMapsTheDecadesAndTheGainScale)
{
    // W 968: plot from 16 to 952; H 270: zero line at 135, 113 pixels for 18 dB.
    EXPECT_FLOAT_EQ (graph.frequencyToX (20.0), 16.0f);
    // The square root of 20 x 20000 is 632.46, the middle of the range on a logarithmic scale, so
    // it must fall halfway across the 936 pixels.
    EXPECT_NEAR (graph.frequencyToX (632.455532), 16.0f + 936.0f * 0.5f, 1e-3f);
    EXPECT_NEAR (graph.frequencyToX (20000.0), 952.0f, 1e-3f);
    // Points outside the plot are held at its ends, so a drag past the edge still gives a valid
    // frequency.
    EXPECT_NEAR (graph.xToFrequency (-100.0f), 20.0, 1e-9);
    EXPECT_NEAR (graph.xToFrequency (2000.0f), 20000.0, 1e-6);
    EXPECT_FLOAT_EQ (graph.gainToY (0.0), 135.0f);
    EXPECT_FLOAT_EQ (graph.gainToY (18.0), 22.0f);
    EXPECT_FLOAT_EQ (graph.gainToY (40.0), 22.0f);
    // The drawing reaches 18 dB but a handle only 15: row 22 stands for 18 dB and is read back as
    // 15. Halfway, 56.5 of the 113 pixels are 9 dB in both directions.
    EXPECT_NEAR (graph.yToGain (22.0f), 15.0, 1e-9);
    EXPECT_NEAR (graph.yToGain (135.0f - 56.5f), 9.0, 1e-4);

    // HP and LP sit on the zero line; a band is placed by its frequency and gain.
    EXPECT_FLOAT_EQ (graph.handlePosition (0).y, 135.0f);
    EXPECT_FLOAT_EQ (graph.handlePosition (4).x, 952.0f);
    params.set ("eqLowGain", 9.0f);
    EXPECT_NEAR (graph.handlePosition (1).y, 135.0f - 56.5f, 1e-3f);
    EXPECT_NEAR (graph.handlePosition (1).x, graph.frequencyToX (120.0), 1e-3f);
}

TEST_F (EqGraphFixture, DraggingABandSetsFrequencyAndGainAsOneGesture)
{
    kittest::GestureCounter frequency (params.get ("eqMidFreq"));
    kittest::GestureCounter gain (params.get ("eqMidGain"));
    kittest::GestureCounter q (params.get ("eqMidQ"));

    const auto start = graph.handlePosition (2);
    graph.mouseDown (at (start));
    EXPECT_EQ (graph.draggedHandle(), 2);
    // Two separate stops make two changes, which must still share one gesture, so that the host
    // sees the whole drag as one edit.
    const juce::Point<float> middle{ graph.frequencyToX (1500.0), graph.gainToY (3.0) };
    const juce::Point<float> end{ graph.frequencyToX (2000.0), graph.gainToY (6.0) };
    graph.mouseDrag (at (middle, start));
    graph.mouseDrag (at (end, start));
    EXPECT_EQ (frequency.ends, 0); // the gesture stays open while the mouse is down
    graph.mouseUp (at (end, start));

    EXPECT_EQ (graph.draggedHandle(), -1);
    EXPECT_EQ (frequency.begins, 1);
    EXPECT_EQ (frequency.ends, 1);
    EXPECT_EQ (gain.begins, 1);
    EXPECT_EQ (gain.ends, 1);
    EXPECT_GE (frequency.changes, 2);
    // A drag has no say over the Q, so its parameter must not receive even an empty gesture.
    EXPECT_EQ (q.begins + q.changes, 0);
    EXPECT_NEAR (params.plain ("eqMidFreq"), 2000.0f, 2.0f);
    EXPECT_NEAR (params.plain ("eqMidGain"), 6.0f, 0.1f);
}

TEST_F (EqGraphFixture, DraggingBeyondThePlotClampsToTheRanges)
{
    // Far left and far above: 20 Hz then the parameter's own 150 Hz floor; +15 dB, not +18.
    auto start = graph.handlePosition (2);
    graph.mouseDown (at (start));
    // The graph first limits the point to 20 Hz and 15 dB, then the parameter raises the frequency
    // to its own lowest value of 150 Hz.
    graph.mouseDrag (at ({ -300.0f, -300.0f }, start));
    graph.mouseUp (at ({ -300.0f, -300.0f }, start));
    EXPECT_FLOAT_EQ (params.plain ("eqMidFreq"), 150.0f);
    EXPECT_FLOAT_EQ (params.plain ("eqMidGain"), 15.0f);

    // Far right and far below: 20 kHz then 8 kHz; -15 dB.
    start = graph.handlePosition (2);
    graph.mouseDown (at (start));
    graph.mouseDrag (at ({ 5000.0f, 5000.0f }, start));
    graph.mouseUp (at ({ 5000.0f, 5000.0f }, start));
    EXPECT_FLOAT_EQ (params.plain ("eqMidFreq"), 8000.0f);
    EXPECT_FLOAT_EQ (params.plain ("eqMidGain"), -15.0f);

    // HP has no gain: a vertical drag moves only its frequency.
    kittest::GestureCounter hp (params.get ("eqHpf"));
    start = graph.handlePosition (0);
    graph.mouseDown (at (start));
    // The height of 30 is far from the zero line on purpose: the handle must ignore it and stay on
    // the line, as the last check confirms.
    graph.mouseDrag (at ({ graph.frequencyToX (100.0), 30.0f }, start));
    graph.mouseUp (at ({ graph.frequencyToX (100.0), 30.0f }, start));
    EXPECT_NEAR (params.plain ("eqHpf"), 100.0f, 0.5f);
    EXPECT_EQ (hp.begins, 1);
    EXPECT_EQ (hp.ends, 1);
    EXPECT_EQ (graph.handlePosition (0).y, graph.gainToY (0.0));
}

TEST_F (EqGraphFixture, HitTestPicksTheNearestHandleWithinFourteenPixels)
{
    // Defaults: "MID 2" at 2500 Hz, 0 dB sits on the zero line and is still a handle.
    const auto mid2 = graph.handlePosition (5);
    EXPECT_FLOAT_EQ (mid2.y, graph.gainToY (0.0));
    EXPECT_EQ (graph.handleAt (mid2), 5);
    // Half a pixel on either side of the limit of 14: 13.5 still hits, 14.5 does not.
    EXPECT_EQ (graph.handleAt (mid2 + juce::Point<float> (0.0f, 13.5f)), 5);
    EXPECT_EQ (graph.handleAt (mid2 + juce::Point<float> (0.0f, 14.5f)), -1);
    EXPECT_EQ (graph.handleAt ({ 500.0f, 40.0f }), -1);

    // Two handles on the same spot: the lower index wins.
    params.set ("eqMidFreq", 2500.0f);
    // Bands 2 and 5 now share 2500 Hz and 0 dB, so both are at distance zero and the order
    // decides.
    EXPECT_EQ (graph.handleAt (mid2), 2);

    graph.mouseMove (at (graph.handlePosition (3)));
    EXPECT_EQ (graph.hoveredHandle(), 3);
    graph.mouseExit (at ({ -5.0f, -5.0f }));
    EXPECT_EQ (graph.hoveredHandle(), -1);

    // A press on empty ground starts nothing.
    kittest::GestureCounter frequency (params.get ("eqLowFreq"));
    // This spot was shown above to hit no handle, so the drag that follows has nothing to move.
    graph.mouseDown (at ({ 500.0f, 40.0f }));
    graph.mouseDrag (at ({ 520.0f, 60.0f }, { 500.0f, 40.0f }));
    graph.mouseUp (at ({ 520.0f, 60.0f }, { 500.0f, 40.0f }));
    EXPECT_EQ (frequency.begins + frequency.changes, 0);
}

TEST_F (EqGraphFixture, WheelStepsTheQOfThePeakingBandsOnly)
{
    kittest::GestureCounter q (params.get ("eqMidQ"));
    // Taken once for the whole test, because a handle's place depends on frequency and gain and
    // not on Q.
    const auto mid = graph.handlePosition (2);
    // A step up multiplies the Q by 1.15 and a step down divides by it: 1, 1.15, 1.3225 and back
    // to 1.15. Each step is a complete gesture of its own.
    wheel (mid, 0.1f);
    EXPECT_NEAR (params.plain ("eqMidQ"), 1.15f, 0.01f);
    wheel (mid, 0.1f);
    EXPECT_NEAR (params.plain ("eqMidQ"), 1.3225f, 0.01f);
    EXPECT_EQ (q.begins, 2);
    EXPECT_EQ (q.ends, 2);
    wheel (mid, -0.1f);
    EXPECT_NEAR (params.plain ("eqMidQ"), 1.15f, 0.01f);

    params.set ("eqMidQ", 6.0f);
    const auto gesturesBefore = q.begins;
    // 6 x 1.15 = 6.9 is cut back to the highest value of 6, which the parameter already has.
    wheel (mid, 0.1f);
    EXPECT_FLOAT_EQ (params.plain ("eqMidQ"), 6.0f);
    EXPECT_EQ (q.begins, gesturesBefore); // unchanged value: nothing sent

    params.set ("eqMid2Q", 0.3f);
    // The same at the lower end: 0.3 / 1.15 = 0.26 is raised to 0.3 again. The next step up then
    // starts from 0.3 and gives 0.345.
    wheel (graph.handlePosition (5), -0.1f);
    EXPECT_NEAR (params.plain ("eqMid2Q"), 0.3f, 1e-4f);
    wheel (graph.handlePosition (5), 0.1f);
    EXPECT_NEAR (params.plain ("eqMid2Q"), 0.345f, 0.01f);

    // Bands without a Q ignore the wheel.
    kittest::GestureCounter low (params.get ("eqLowFreq"));
    kittest::GestureCounter lowGain (params.get ("eqLowGain"));
    wheel (graph.handlePosition (1), 0.1f);
    EXPECT_EQ (low.begins + low.changes + lowGain.begins + lowGain.changes, 0);
}

TEST_F (EqGraphFixture, SidewaysScrollsLeaveQAndSmoothWheelsStepPerNotch)
{
    kittest::GestureCounter q (params.get ("eqMidQ"));
    const auto mid = graph.handlePosition (2);
    // Only the vertical part of a scroll counts, with a plain wheel as well as a smooth one.
    wheel (mid, 0.0f, 0.3f);
    wheel (mid, 0.0f, -0.3f, true);
    EXPECT_EQ (q.begins + q.changes, 0);
    EXPECT_FLOAT_EQ (params.plain ("eqMidQ"), 1.0f);

    // A notch (50/256) delivered in five parts is one step, sent once.
    for (int part = 0; part < 4; ++part)
        wheel (mid, 0.0390625f, 0.0f, true);
    EXPECT_EQ (q.begins, 0);
    // Each part is 10/256, exact in a float, so the fifth brings the sum to 50/256 without
    // rounding. The first four reach only 40/256 and must send nothing.
    wheel (mid, 0.0390625f, 0.0f, true);
    EXPECT_NEAR (params.plain ("eqMidQ"), 1.15f, 0.01f);
    EXPECT_EQ (q.begins, 1);
    // Two and a half notches at once: two steps, the half kept for later.
    wheel (mid, -2.5f * 0.1953125f, 0.0f, true);
    EXPECT_NEAR (params.plain ("eqMidQ"), 1.15f / 1.3225f, 0.01f);
    // The half notch kept from the call before and this one make a whole, so a third step down
    // follows: 1.15 divided by 1.15 three times is 1 / 1.3225, about 0.756.
    wheel (mid, -0.5f * 0.1953125f, 0.0f, true);
    EXPECT_NEAR (params.plain ("eqMidQ"), 1.0f / 1.3225f, 0.01f);
}

TEST_F (EqGraphFixture, ADragThatMovesNothingSendsNothing)
{
    const auto low = graph.handlePosition (1);
    kittest::GestureCounter frequency (params.get ("eqLowFreq"));
    kittest::GestureCounter gain (params.get ("eqLowGain"));
    graph.mouseDown (at (low));
    // Right and up moves both frequency and gain, which accounts for the two changes expected.
    graph.mouseDrag (at (low + juce::Point<float> (30.0f, -20.0f), low));
    const auto changes = frequency.changes + gain.changes;
    EXPECT_GE (changes, 2);
    graph.mouseDrag (at (low + juce::Point<float> (30.0f, -20.0f), low)); // the same spot again
    EXPECT_EQ (frequency.changes + gain.changes, changes);
    // The release closes the gesture even though the last drag event changed nothing.
    graph.mouseUp (at (low + juce::Point<float> (30.0f, -20.0f), low));
    EXPECT_EQ (frequency.ends, 1);
}

TEST_F (EqGraphFixture, DoubleClickResetsTheBandsOwnParametersOnly)
{
    params.set ("eqHpf", 200.0f);
    params.set ("eqLowGain", 5.0f);
    params.set ("eqMidFreq", 3000.0f);
    params.set ("eqMidGain", -7.0f);
    params.set ("eqMidQ", 3.0f);

    kittest::GestureCounter hp (params.get ("eqHpf"));
    kittest::GestureCounter lowGain (params.get ("eqLowGain"));
    // The handle's place is asked for at the moment of the click, since the parameters set above
    // have moved it.
    graph.mouseDoubleClick (at (graph.handlePosition (0)));
    EXPECT_FLOAT_EQ (params.plain ("eqHpf"), 20.0f);
    EXPECT_EQ (hp.begins, 1);
    EXPECT_EQ (hp.ends, 1);
    // The neighbouring band keeps its 5 dB and sees no gesture.
    EXPECT_FLOAT_EQ (params.plain ("eqLowGain"), 5.0f);
    EXPECT_EQ (lowGain.begins + lowGain.changes, 0);

    kittest::GestureCounter midFreq (params.get ("eqMidFreq"));
    kittest::GestureCounter midGain (params.get ("eqMidGain"));
    graph.mouseDoubleClick (at (graph.handlePosition (2)));
    EXPECT_NEAR (params.plain ("eqMidFreq"), 900.0f, 0.5f);
    EXPECT_FLOAT_EQ (params.plain ("eqMidGain"), 0.0f);
    // The Q survives the reset: a double click restores only what a drag can move, frequency and
    // gain.
    EXPECT_FLOAT_EQ (params.plain ("eqMidQ"), 3.0f);
    EXPECT_EQ (midFreq.begins, 1);
    EXPECT_EQ (midFreq.ends, 1);
    EXPECT_EQ (midGain.begins, 1);
    EXPECT_EQ (midGain.ends, 1);
}

TEST_F (EqGraphFixture, SwitchingTheEqOffMutesTheCurve)
{
    const auto on = displaytest::snapshot (graph);
    params.set ("eqOn", 0.0f);
    // Called by hand so that the graph takes up the new switch state before the snapshot, without
    // waiting for its timer.
    graph.timerCallback();
    const auto off = displaytest::snapshot (graph);
    EXPECT_FALSE (kittest::imagesIdentical (on, off));

    const auto x = juce::roundToInt (graph.frequencyToX (1000.0));
    // The limits 22 and 248 are the plot's top and bottom, 113 pixels either side of the zero line
    // at 135.
    EXPECT_TRUE (displaytest::rowClosestTo (on, x, qrl::tarn::palette::accent, 22, 248).has_value());
    EXPECT_TRUE (displaytest::rowClosestTo (off, x, qrl::tarn::palette::textMuted, 22, 248).has_value());
    EXPECT_FALSE (displaytest::rowClosestTo (off, x, qrl::tarn::palette::accent, 22, 248, 12).has_value());
}
} // namespace
