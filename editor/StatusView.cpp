/*
 * Builds a table of label and value lines from the parameters and a few processor facts, and draws
 * it as a panel. refresh gathers the facts, has buildRows produce a complete new table and swaps
 * it in only if it differs from the stored one. paint works from the stored rows alone, so a
 * change becomes visible only after a refresh.
 */
#include "editor/StatusView.h"

#include "editor/IrChoices.h"
#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>

namespace cindral
{
namespace palette = qrl::tarn::palette;
using ui::plainValue;
using ui::valueText;

CindralEditor::StatusView::StatusView (CindralProcessor& owner)
    : processor (owner)
{
    // Neither this view nor its children take clicks, so the mouse reaches whatever lies behind.
    setInterceptsMouseClicks (false, false);
    setTitle ("Processing status");
}

// Static and fed entirely through its arguments, so the table can be built without a component.
// The order of the emplace_back calls is the order of the lines on screen.
CindralEditor::StatusView::Rows CindralEditor::StatusView::buildRows (juce::AudioProcessorValueTreeState& state,
                                                                      const IrLibrary& library,
                                                                      const ProcessorFacts& facts)
{
    const auto on = [&state] (const char* id) { return plainValue (state, id) >= 0.5f; };
    // The text is assembled before the switch is looked at, so it must be valid to build for a
    // stage that is off too.
    const auto orBypassed = [&on] (const char* id, const juce::String& text)
    { return on (id) ? text : juce::String ("bypassed"); };

    Rows result;
    result.emplace_back ("Input",
                         valueText (state, "inGain") + "  /  HPF " + valueText (state, "inHpf") + "  /  " +
                             (on ("gateOn") ? "gate " + valueText (state, "gateThresh") : juce::String ("gate off")));
    result.emplace_back ("Drive",
                         orBypassed ("driveOn", valueText (state, "driveMode") + "  " + valueText (state, "drive") +
                                                    "  /  " + valueText (state, "oversampling") + " oversampling"));
    result.emplace_back ("Amp",
                         orBypassed ("ampOn", valueText (state, "ampModel") + "  gain " + valueText (state, "ampGain") +
                                                  "  /  master " + valueText (state, "master")));

    const auto slot = [&] (int index)
    {
        // A slot that is off keeps its name and gains " (off)"; the cabOn switch replaces the
        // whole line instead.
        return ui::irChoiceName (library, index, ui::currentIrChoice (state, index)) +
               (on (ui::irOnParameter (index)) ? "" : " (off)");
    };
    result.emplace_back (
        "IR", orBypassed ("cabOn", slot (0) + "  /  " + slot (1) + "  /  morph " + valueText (state, "morph")));
    result.emplace_back ("EQ", orBypassed ("eqOn", "on"));

    // A rate of 0 would divide by zero below, so 48 kHz stands in until the real one is known. At
    // that rate 96 samples read as 96 * 1000 / 48000 = 2.00 ms.
    const auto rate = facts.sampleRate > 0.0 ? facts.sampleRate : 48000.0;
    result.emplace_back ("Latency", juce::String (facts.latencySamples) + " samples  (" +
                                        juce::String (static_cast<double> (facts.latencySamples) * 1000.0 / rate, 2) +
                                        " ms, constant)");
    result.emplace_back ("State", on ("bypass") ? "BYPASSED" : "processing");
    // The table has seven lines normally and an eighth once a block has been counted as invalid.
    if (facts.invalidBlocks > 0)
        result.emplace_back ("Safety", juce::String (facts.invalidBlocks) + " invalid block(s) muted");
    return result;
}

bool CindralEditor::StatusView::refresh()
{
    const ProcessorFacts facts{ processor.getLatencySamples(), processor.getSampleRate(),
                                processor.getEngine().invalidBlockCount() };
    auto fresh = buildRows (processor.parameters, processor.getLibrary(), facts);
    // Labels, values and the number of rows are all compared. The stored table starts empty and
    // buildRows never returns an empty one, so the first call reports a change.
    if (fresh == rows)
        return false;
    rows = std::move (fresh);
    repaint();
    return true;
}

void CindralEditor::StatusView::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    qrl::tarn::drawPanel (g, getLocalBounds().toFloat(), 1.0f);

    const auto contentWidth = std::max (0.0f, w - 44.0f);
    // The title gives way when the view is low: 36 pixels are set aside for the top and bottom
    // margins, and the max keeps the height from going negative.
    const auto titleHeight = std::min (16.0f, std::max (0.0f, h - 36.0f));
    qrl::tarn::drawSectionLabel (g, "Processing status", { 22.0f, 18.0f, contentWidth, titleHeight },
                                 juce::Justification::centredLeft, 0.7f);
    auto remaining = std::max (0.0f, h - 36.0f) - titleHeight;
    if (rows.empty())
        return;

    // From here on, remaining holds the height not yet handed out. The gap and each row take their
    // share from it, so it never drops below zero.
    const auto gap = std::min (10.0f, remaining);
    remaining -= gap;
    auto y = 18.0f + titleHeight + gap;
    const auto labelWidth = std::min (110.0f, contentWidth);
    const auto labelFont = qrl::tarn::withTracking (qrl::tarn::serifFont (10.0f), 0.3f);
    const auto valueFont = qrl::tarn::withTracking (qrl::tarn::serifFont (13.0f), 0.02f);

    for (const auto& [label, value] : rows)
    {
        // Rows are 34 pixels high until space runs out. At a view height of 280, 280 - 36 - 16 -
        // 10 leaves 218: six rows take 204 and the seventh gets 14.
        const auto rowHeight = std::min (34.0f, remaining);
        remaining -= rowHeight;

        g.setColour (palette::divider);
        // The divider sits just inside the bottom of the row, so it doesn't run into the next one.
        g.fillRect (juce::Rectangle<float> (22.0f, y + rowHeight - 1.0f, contentWidth, 0.6f));
        g.setColour (palette::textSecondary);
        qrl::tarn::drawTrackedText (g, label.toUpperCase(), { 22.0f, y, labelWidth, rowHeight }, labelFont,
                                    juce::Justification::centredLeft);
        g.setColour (palette::textPrimary.withAlpha (static_cast<juce::uint8> (230)));
        qrl::tarn::drawTrackedLines (g, value, { 22.0f + labelWidth, y, contentWidth - labelWidth, rowHeight },
                                     valueFont, juce::Justification::centredLeft, 2);
        y += rowHeight;
    }
}
} // namespace cindral
