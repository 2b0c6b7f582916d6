/*
 * Shows the summed response of the post EQ and lets the mouse edit it through six handles. The
 * parameters hold the truth: mouse methods write to them, and painting and hit tests read them
 * back through currentValues and handlePosition. A timer compares a text signature of the values
 * to catch changes made elsewhere. The index in drag marks the handle whose change gesture is
 * open, and endGestures closes it, so each begin is paired with an end.
 */
#include "editor/displays/EqGraph.h"

#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightParameterHelpers.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>
#include <cmath>

namespace cindral::ui
{
namespace
{
    namespace palette = qrl::tarn::palette;

    // The margins recur as totals in the coordinate methods: 32 is twice this left margin and 44
    // twice the top one. Change them together, or the mouse and the drawing drift apart.
    constexpr float plotLeft = 16.0f;
    constexpr float plotTop = 22.0f;
    constexpr float fullScaleDb = 18.0f;
    // Dragging stops at 15 dB although the plot reaches 18, so a handle at its drag limit stays
    // clear of the edge.
    constexpr double dragGainLimitDb = 15.0;
    constexpr float hitRadius = 14.0f;
    constexpr float wheelStep = 1.15f;
    constexpr float minimumQ = 0.3f;
    constexpr float maximumQ = 6.0f;

    using Band = dsp::PostEqValues;

    // A handle's parameters and the band values they set; a band without gain or Q has neither.
    struct HandleIds
    {
        const char* label;
        const char* frequency;
        // A null gain or Q ID goes with a null member pointer below; currentValues relies on that
        // pairing.
        const char* gain;
        const char* q;
        float Band::*frequencyValue;
        float Band::*gainValue;
        float Band::*qValue;
    };

    // The position in this table is the handle index used by handles, hover and drag, so the
    // constructor must fill handles in the same order.
    constexpr std::array<HandleIds, EqGraph::numHandles> handleIds{ {
        { "HP", "eqHpf", nullptr, nullptr, &Band::hpf, nullptr, nullptr },
        { "LO", "eqLowFreq", "eqLowGain", nullptr, &Band::lowFreq, &Band::lowGain, nullptr },
        { "MID", "eqMidFreq", "eqMidGain", "eqMidQ", &Band::midFreq, &Band::midGain, &Band::midQ },
        { "HI", "eqHighFreq", "eqHighGain", nullptr, &Band::highFreq, &Band::highGain, nullptr },
        { "LP", "eqLpf", nullptr, nullptr, &Band::lpf, nullptr, nullptr },
        { "MID 2", "eqMid2Freq", "eqMid2Gain", "eqMid2Q", &Band::mid2Freq, &Band::mid2Gain, &Band::mid2Q },
    } };

    // One classic wheel notch as JUCE reports it on Linux; smooth (high-resolution)
    // wheels deliver it in parts.
    constexpr float wheelNotch = 50.0f / 256.0f;

    // Sends the value to the host only when it differs from what the parameter holds.
    bool sendPlain (juce::RangedAudioParameter& parameter, double plain)
    {
        const auto& range = parameter.getNormalisableRange();
        // The clamp comes before the snap so that the value is legal for the range. The comparison
        // is made on the 0..1 scale, which is what the parameter stores and the host receives.
        const auto target = range.snapToLegalValue (juce::jlimit (range.start, range.end, static_cast<float> (plain)));
        const auto normalised = parameter.convertTo0to1 (target);
        if (juce::approximatelyEqual (normalised, parameter.getValue()))
            return false;
        // The caller must have opened a change gesture on this parameter; mouseDown does so for a
        // drag.
        parameter.setValueNotifyingHost (normalised);
        return true;
    }

    void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float alpha)
    {
        g.setColour (palette::textSecondary.withAlpha (alpha));
        qrl::tarn::drawTrackedText (g, text, area, qrl::tarn::withTracking (qrl::tarn::serifFont (9.0f), 0.25f),
                                    juce::Justification::centred);
    }
} // namespace

EqGraph::EqGraph (juce::AudioProcessorValueTreeState& parameterState)
    : state (parameterState)
    , eqOn (parameterState.getParameter ("eqOn"))
{
    for (size_t i = 0; i < handles.size(); ++i)
    {
        const auto& ids = handleIds[i];
        // Absent gain and Q become null pointers, and so does an ID the state doesn't know. A
        // handle without a frequency parameter is skipped by handleAt and paint.
        handles[i] = { ids.label, state.getParameter (ids.frequency),
                       ids.gain != nullptr ? state.getParameter (ids.gain) : nullptr,
                       ids.q != nullptr ? state.getParameter (ids.q) : nullptr };
    }
    // Taken before the timer starts, so the first tick repaints only if something has changed
    // since.
    lastSignature = signature();
    startTimer (33);
}

// Closes a gesture still open if the graph goes away in the middle of a drag.
EqGraph::~EqGraph() { endGestures(); }

float EqGraph::plainValue (const juce::RangedAudioParameter* parameter) const
{
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

dsp::PostEqValues EqGraph::currentValues() const
{
    dsp::PostEqValues v;
    for (size_t i = 0; i < handles.size(); ++i)
    {
        // The member pointers tie each parameter to its field in the EQ's value struct, so a new
        // band needs a table row and no code here.
        const auto& ids = handleIds[i];
        const auto& h = handles[i];
        v.*ids.frequencyValue = plainValue (h.frequency);
        if (ids.gainValue != nullptr)
            v.*ids.gainValue = plainValue (h.gain);
        if (ids.qValue != nullptr)
            v.*ids.qValue = plainValue (h.q);
    }
    return v;
}

double EqGraph::responseDb (const dsp::PostEqValues& values, double frequency)
{
    // The sections run one after another, so their gains in dB add: +6 and -2 dB give +4. The
    // filters are designed anew on each call.
    double sum = 0.0;
    for (const auto& section : dsp::PostEq::design (values, displayRate))
        sum += dsp::magnitudeDb (section, displayRate, frequency);
    return sum;
}

float EqGraph::frequencyToX (double frequency) const noexcept
{
    const auto width = std::max (static_cast<float> (getWidth()) - 32.0f, 0.0f);
    // The axis covers three decades from 20 Hz to 20 kHz: 200 Hz lies at log 10 / log 1000, a
    // third of the way. Nothing is clamped here; handlePosition does that for its own use.
    return plotLeft + width * static_cast<float> (std::log (frequency / 20.0) / std::log (1000.0));
}

double EqGraph::xToFrequency (float x) const noexcept
{
    const auto width = std::max (static_cast<float> (getWidth()) - 32.0f, 0.0f);
    // A pointer outside the plot counts as its nearest edge, 20 Hz or 20 kHz. A plot without width
    // gives 20 Hz and avoids the division.
    const auto position = width > 0.0f ? juce::jlimit (0.0f, 1.0f, (x - plotLeft) / width) : 0.0f;
    return 20.0 * std::pow (1000.0, static_cast<double> (position));
}

float EqGraph::gainToY (double gainDb) const noexcept
{
    const auto half = std::max (static_cast<float> (getHeight()) - 44.0f, 0.0f) * 0.5f;
    // half + plotTop is the 0 dB line. At a height of 244, half is 100 and that line is at 122, so
    // +9 dB lands at 122 - 50 = 72.
    return half + plotTop - half * juce::jlimit (-1.0f, 1.0f, static_cast<float> (gainDb) / fullScaleDb);
}

double EqGraph::yToGain (float y) const noexcept
{
    const auto half = std::max (static_cast<float> (getHeight()) - 44.0f, 0.0f) * 0.5f;
    if (half <= 0.0f)
        return 0.0;
    // Reverses gainToY: at a height of 244, y = 72 gives 50 / 100 * 18 = 9 dB. The top edge would
    // give 18 and is held to 15.
    const auto gain = static_cast<double> ((half + plotTop - y) / half * fullScaleDb);
    return juce::jlimit (-dragGainLimitDb, dragGainLimitDb, gain);
}

juce::Point<float> EqGraph::handlePosition (int index) const
{
    const auto& h = handles[static_cast<size_t> (juce::jlimit (0, numHandles - 1, index))];
    const auto width = std::max (static_cast<float> (getWidth()) - 32.0f, 0.0f);
    // A frequency beyond the axis leaves its handle at the edge of the plot, where it can still be
    // grabbed.
    const auto x = juce::jlimit (plotLeft, plotLeft + width, frequencyToX (plainValue (h.frequency)));
    // Handles without a gain sit on the 0 dB line.
    const auto y = gainToY (h.gain != nullptr ? static_cast<double> (plainValue (h.gain)) : 0.0);
    return { x, y };
}

int EqGraph::handleAt (juce::Point<float> position) const
{
    int nearest = -1;
    // Starting from the hit radius means only handles closer than 14 pixels count. Where handles
    // overlap the nearest wins, and an exact tie goes to the lower index.
    float nearestDistance = hitRadius;
    for (int i = 0; i < numHandles; ++i)
    {
        // Because of this skip, a result of 0 or more guarantees a frequency parameter, which the
        // mouse methods dereference without checking.
        if (handles[static_cast<size_t> (i)].frequency == nullptr)
            continue;
        const auto distance = handlePosition (i).getDistanceFrom (position);
        if (distance < nearestDistance)
        {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

juce::String EqGraph::signature() const
{
    juce::String text;
    const auto add = [this, &text] (const char* id)
    {
        if (id != nullptr)
            if (const auto* value = state.getRawParameterValue (id))
                text << juce::String (value->load()) << ' ';
    };
    // The switch is included because it changes the colours of the curve.
    add ("eqOn");
    for (const auto& ids : handleIds)
    {
        add (ids.frequency);
        add (ids.gain);
        add (ids.q);
    }
    return text;
}

void EqGraph::timerCallback()
{
    auto now = signature();
    if (now != lastSignature)
    {
        lastSignature = std::move (now);
        repaint();
    }
}

void EqGraph::mouseMove (const juce::MouseEvent& event)
{
    const auto hit = handleAt (event.position);
    // Repaints only when the pointer enters or leaves a handle, not on each movement.
    if (hit != hover)
    {
        hover = hit;
        repaint();
    }
}

void EqGraph::mouseExit (const juce::MouseEvent&)
{
    hover = -1;
    repaint();
}

void EqGraph::mouseDown (const juce::MouseEvent& event)
{
    // Any gesture left open must end while drag still names its handle; the next line overwrites
    // the index.
    endGestures();
    drag = handleAt (event.position);
    if (drag < 0)
        return;
    const auto& h = handles[static_cast<size_t> (drag)];
    // Gesture begin and end tell the host which changes belong to one edit. Both parameters are
    // opened, even if the drag turns out to move just one.
    h.frequency->beginChangeGesture();
    if (h.gain != nullptr)
        h.gain->beginChangeGesture();
}

void EqGraph::mouseDrag (const juce::MouseEvent& event)
{
    if (drag < 0)
        return;
    const auto& h = handles[static_cast<size_t> (drag)];
    auto changed = sendPlain (*h.frequency, xToFrequency (event.position.x));
    // The call has to stand to the left of the ||. The other way round, a changed frequency would
    // skip sending the gain.
    if (h.gain != nullptr)
        changed = sendPlain (*h.gain, yToGain (event.position.y)) || changed;
    if (changed)
        repaint();
}

void EqGraph::mouseUp (const juce::MouseEvent&)
{
    endGestures();
    repaint();
}

void EqGraph::endGestures()
{
    if (drag < 0)
        return;
    const auto& h = handles[static_cast<size_t> (drag)];
    h.frequency->endChangeGesture();
    if (h.gain != nullptr)
        h.gain->endChangeGesture();
    // Resetting the index makes a second call harmless, so mouseDown, mouseUp and the destructor
    // can all call this without checking.
    drag = -1;
}

void EqGraph::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto hit = handleAt (event.position);
    if (hit < 0)
        return;
    const auto& ids = handleIds[static_cast<size_t> (hit)];
    const auto& h = handles[static_cast<size_t> (hit)];
    // The default is stored on the 0..1 scale and has to be converted to a plain value first.
    // Frequency and gain are reset; Q keeps its setting.
    qrl::tarn::setParameterPlain (state, ids.frequency, h.frequency->convertFrom0to1 (h.frequency->getDefaultValue()));
    if (h.gain != nullptr)
        qrl::tarn::setParameterPlain (state, ids.gain, h.gain->convertFrom0to1 (h.gain->getDefaultValue()));
    repaint();
}

void EqGraph::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto hit = handleAt (event.position);
    // A horizontal-only scroll says nothing about Q.
    if (hit < 0 || handles[static_cast<size_t> (hit)].q == nullptr || !(std::abs (wheel.deltaY) > 0.0f))
        return;

    // A classic wheel steps once per event; a smooth one once per notch's worth of movement.
    int steps = wheel.deltaY > 0.0f ? 1 : -1;
    if (wheel.isSmooth)
    {
        // Small movements add up per handle, and moving to another handle drops the remainder. A
        // notch is 50 / 256, about 0.195: two events of 0.1 give no step, then one step with about
        // 0.005 carried over.
        wheelRest = hit == wheelHandle ? wheelRest + wheel.deltaY : wheel.deltaY;
        wheelHandle = hit;
        // The cast cuts towards zero, so scrolling down collects parts of a notch just as
        // scrolling up does.
        steps = static_cast<int> (wheelRest / wheelNotch);
        wheelRest -= static_cast<float> (steps) * wheelNotch;
        if (steps == 0)
            return;
    }

    const auto q = plainValue (handles[static_cast<size_t> (hit)].q);
    // Steps multiply, so one up and one down cancel out as long as no limit is hit. From a Q of 1,
    // two steps give 1.15 * 1.15 = 1.3225.
    const auto next = q * std::pow (wheelStep, static_cast<float> (steps));
    qrl::tarn::setParameterPlain (state, handleIds[static_cast<size_t> (hit)].q,
                                  juce::jlimit (minimumQ, maximumQ, next));
    repaint();
}

void EqGraph::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const auto plotWidth = std::max (width - 32.0f, 0.0f);
    const auto plotHeight = std::max (height - 44.0f, 0.0f);
    const auto zeroY = gainToY (0.0);
    // Without an eqOn parameter the graph is drawn as switched on.
    const bool on = eqOn == nullptr || eqOn->getValue() >= 0.5f;

    qrl::tarn::drawPanel (g, getLocalBounds().toFloat(), 1.0f);

    g.setColour (palette::divider);
    for (const auto f : { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0 })
        g.fillRect (juce::Rectangle<float> (frequencyToX (f), plotTop, 0.6f, plotHeight));
    for (const auto db : { -12.0, -6.0, 6.0, 12.0 })
        g.fillRect (juce::Rectangle<float> (plotLeft, gainToY (db), plotWidth, 0.6f));
    g.setColour (palette::outline);
    g.fillRect (juce::Rectangle<float> (plotLeft, zeroY, plotWidth, 1.0f));

    const auto labelAlpha = static_cast<float> (0xB2) / 255.0f;
    const std::array<std::pair<double, const char*>, 3> frequencyLabels{
        { { 100.0, "100" }, { 1000.0, "1k" }, { 10000.0, "10k" } }
    };
    for (const auto& [f, text] : frequencyLabels)
        drawLabel (g, text, { frequencyToX (f) - 20.0f, plotTop + plotHeight + 3.0f, 40.0f, 12.0f }, labelAlpha);
    drawLabel (g, "+12", { 20.0f, gainToY (12.0) - 13.0f, 40.0f, 12.0f }, labelAlpha);
    drawLabel (g, "-12", { 20.0f, gainToY (-12.0) - 13.0f, 40.0f, 12.0f }, labelAlpha);

    const auto values = currentValues();
    juce::Path curve, area;
    for (int i = 0; i < curvePoints; ++i)
    {
        const auto x = plotLeft + static_cast<float> (i) * plotWidth / static_cast<float> (curvePoints - 1);
        // Points are evenly spaced in pixels and converted back to frequencies, so the curve has
        // the same detail across the logarithmic axis.
        const auto y = gainToY (responseDb (values, xToFrequency (x)));
        if (i == 0)
        {
            curve.startNewSubPath (x, y);
            // The area starts and ends on the 0 dB line, so boosts fill down to it and cuts fill
            // up to it.
            area.startNewSubPath (x, zeroY);
        }
        else
        {
            curve.lineTo (x, y);
        }
        area.lineTo (x, y);
    }
    area.lineTo (plotLeft + plotWidth, zeroY);
    area.closeSubPath();
    g.setColour (palette::accent.withAlpha (on ? 0.12f : 0.04f));
    g.fillPath (area);
    qrl::tarn::strokeWithGlow (g, curve, on ? palette::accent : palette::textMuted, 1.5f, 1.0f);

    // Handles are drawn after the curve so that they stay on top of it.
    for (int i = 0; i < numHandles; ++i)
    {
        if (handles[static_cast<size_t> (i)].frequency == nullptr)
            continue;
        const auto centre = handlePosition (i);
        const bool active = i == hover || i == drag;
        g.setColour (palette::background.withAlpha (static_cast<juce::uint8> (0xCC)));
        g.fillEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre (centre));
        g.setColour (active ? palette::accentLight : palette::accent);
        g.drawEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (centre), active ? 1.8f : 1.2f);
        drawLabel (g, handles[static_cast<size_t> (i)].label, { centre.x - 20.0f, centre.y - 22.0f, 40.0f, 12.0f },
                   active ? 1.0f : 0.7f);
    }

    // A drag takes priority over hover, since the pointer can move well away from a handle that is
    // held at a limit.
    const auto shown = drag >= 0 ? drag : hover;
    if (shown >= 0)
    {
        const auto& h = handles[static_cast<size_t> (shown)];
        auto text = h.frequency->getCurrentValueAsText();
        if (h.gain != nullptr)
            text << "   " << h.gain->getCurrentValueAsText();
        if (h.q != nullptr)
            text << "   " << h.q->getCurrentValueAsText();
        qrl::tarn::drawSectionLabel (g, text, { width - 316.0f, 4.0f, 290.0f, 14.0f },
                                     juce::Justification::centredRight, 1.0f);
    }

    qrl::tarn::drawSectionLabel (g, "Post EQ  /  drag points, wheel = Q, double-click = reset",
                                 { 16.0f, 4.0f, 420.0f, 14.0f }, juce::Justification::centredLeft, 0.7f);
}
} // namespace cindral::ui
