/*
 * Draws the analysis displays offscreen in chosen states, saves each picture as a PNG and fails
 * when one shows nothing but the background. The tests feed the displays from a parameter tree, an
 * IR library or made-up levels, and call shoot between changes. State carries over from picture to
 * picture within a test, so the order of steps decides what each file shows.
 */
#include "DisplaysTestSupport.h"

#include "content/Choices.h"

#include "editor/displays/AmpResponse.h"
#include "editor/displays/DriveCurve.h"
#include "editor/displays/EqGraph.h"
#include "editor/displays/GateScope.h"
#include "editor/displays/IrView.h"
#include "editor/displays/LevelMeter.h"
#include "ui_kit/TarnlightPalette.h"

#include <atomic>

namespace
{
using namespace cindral::ui;

// Every display at its editor size in a few states, saved as PNGs into the
// build folder for people to look at; each picture must hold more than the panel.
juce::Image shoot (juce::Component& component, const juce::String& name, float scale = 1.0f)
{
    const auto image = displaytest::snapshot (component, scale, qrl::tarn::palette::background);
    displaytest::savePng (image, name);
    // Keeps a wide display's outer 20 pixels (40 at double scale) out of the ink check. The meters
    // are 10 and 36 wide, so the same inset would leave no area to check.
    const auto inset = component.getWidth() > 100 ? juce::roundToInt (20.0f * scale) : 0;
    EXPECT_TRUE (kittest::hasInk (image, image.getBounds().reduced (inset), qrl::tarn::palette::background, 30))
        << name;
    return image;
}

TEST (DisplayGallery, EqGraphStates)
{
    displaytest::ProductParameters params;
    EqGraph graph (params.state);
    graph.setSize (968, 270);
    shoot (graph, "eq_graph_default.png");

    params.set ("eqHpf", 80.0f);
    params.set ("eqLowGain", 5.0f);
    params.set ("eqMidFreq", 600.0f);
    params.set ("eqMidGain", -9.0f);
    params.set ("eqMidQ", 2.5f);
    params.set ("eqHighGain", 6.0f);
    params.set ("eqLpf", 9000.0f);
    params.set ("eqMid2Gain", 10.0f);
    params.set ("eqMid2Q", 3.0f);
    // The handle is looked up after the settings change, because its position follows them. The
    // hover then lasts through both pictures, until mouseExit.
    graph.mouseMove (kittest::mouseAt (graph, graph.handlePosition (2)));
    shoot (graph, "eq_graph_shaped_hover.png");
    shoot (graph, "eq_graph_shaped_hover@2x.png", 2.0f);

    params.set ("eqOn", 0.0f);
    graph.mouseExit (kittest::mouseAt (graph, { -5.0f, -5.0f }));
    shoot (graph, "eq_graph_off.png");
}

TEST (DisplayGallery, DriveCurveModes)
{
    displaytest::ProductParameters params;
    DriveCurve curve (params.state);
    curve.setSize (560, 232);
    params.set ("drive", 55.0f);
    params.set ("texture", 45.0f);
    params.set ("bias", 25.0f);
    for (int mode = 0; mode < cindral::drive::modes.size; ++mode)
    {
        params.set ("driveMode", static_cast<float> (mode));
        shoot (curve, "drive_curve_" + juce::String (cindral::drive::modes.name (mode)).toLowerCase() + ".png");
    }
    // The loop leaves the last mode selected, so this file name fits only while that mode stays at
    // the end of the table.
    params.set ("driveOn", 0.0f);
    shoot (curve, "drive_curve_abyss_off.png");
    shoot (curve, "drive_curve_abyss_off@2x.png", 2.0f);
}

TEST (DisplayGallery, AmpResponseModels)
{
    displaytest::ProductParameters params;
    AmpResponse response (params.state);
    response.setSize (560, 236);
    for (int model = 0; model < cindral::amp::models.size; ++model)
    {
        params.set ("ampModel", static_cast<float> (model));
        shoot (response, "amp_response_" + juce::String (cindral::amp::models.name (model)).toLowerCase() + ".png");
    }
    params.set ("bass", 10.0f);
    params.set ("mid", -10.0f);
    params.set ("treble", 8.0f);
    params.set ("ampOn", 0.0f);
    shoot (response, "amp_response_titan_scooped_off.png");
}

TEST (DisplayGallery, IrViews)
{
    // Declared before the library and so destroyed after it, since the library's callback reads
    // these by reference. Being atomic, they may be read on another thread while the test writes
    // them.
    std::atomic<int> index[2]{ { 0 }, { 11 } };
    cindral::IrHandoff handoffA, handoffB;
    cindral::IrLibrary library (handoffA, handoffB,
                                [&index] (int slot) {
                                    return cindral::IrLibrary::Request{ index[slot].load(), 1.0f, 0 };
                                });

    IrView cabinet (library, 0), space (library, 1);
    for (auto* view : { &cabinet, &space })
        view->setSize (354, 150);
    // Taken before the sample rate is set: no build has completed, so the view shows its status
    // text.
    shoot (cabinet, "ir_view_building.png");

    library.setSampleRate (48000.0);
    ASSERT_TRUE (library.waitUntilIdle());
    shoot (cabinet, "ir_view_cabinet.png");
    shoot (space, "ir_view_space.png");
    shoot (space, "ir_view_space@2x.png", 2.0f);
    cabinet.setDimmed (true);
    space.setDimmed (true);
    shoot (cabinet, "ir_view_cabinet_dimmed.png");
    shoot (space, "ir_view_space_dimmed.png");

    index[0] = cindral::ir::choice::userFile; // no user file in the slot
    // No call announces the new index; waiting for the library is enough to have it picked up.
    ASSERT_TRUE (library.waitUntilIdle());
    cabinet.setDimmed (false);
    shoot (cabinet, "ir_view_no_file.png");
}

TEST (DisplayGallery, GateScopeAndMeters)
{
    displaytest::ProductParameters params;
    GateHistory history;
    GateScope scope (params.state, history);
    scope.setSize (440, 408);
    shoot (scope, "gate_scope_fresh.png");

    // Notes picked every second: a decaying level, the gate closing between them.
    params.set ("gateOn", 1.0f);
    params.set ("gateThresh", -48.0f);
    for (int tick = 0; tick < 150; ++tick)
    {
        const auto sinceNote = tick % 30;
        const auto level = 0.7f * std::exp (-static_cast<float> (sinceNote) / 3.0f);
        // Uses the same -48 dB as gateThresh, so the gain drops where the trace crosses the
        // threshold line. A note starts at -3.1 dB and loses about 2.9 dB per tick: tick 15 is at
        // -46.5 dB and open, tick 16 at -49.4 dB and closed.
        const auto open = 20.0f * std::log10 (level) > -48.0f;
        history.append (level, open ? 1.0f : std::max (0.1f, 1.0f - static_cast<float> (sinceNote - 12) / 4.0f));
    }
    shoot (scope, "gate_scope_playing.png");

    LevelMeter input (1), output (2);
    input.setSize (10, 408);
    output.setSize (36, 392);
    // One loud tick, then 19 quiet ones: long enough for the bars to fall to the quiet level at
    // 1.2 dB per tick, short enough for the 45-tick hold to stay at the peak. Output channel 0
    // peaks at 0 dB and rests at -20 dB, with its hold still drawing the clip mark.
    for (int tick = 0; tick < 20; ++tick)
    {
        input.setLevel (0, tick == 0 ? 0.5f : 0.05f);
        output.setLevel (0, tick == 0 ? 1.0f : 0.1f);
        output.setLevel (1, tick == 0 ? 0.4f : 0.08f);
    }
    shoot (input, "meter_input.png", 2.0f);
    shoot (output, "meter_output_clip.png", 2.0f);
}
} // namespace
