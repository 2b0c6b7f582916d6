/*
 * Builds a fixed scene of kit controls and drawing helpers, each frozen in a state that normally
 * needs a user. The constructor sets the parameters, makes the controls, puts them in their
 * states, adds them as children and only then sets the size; hover and the open text editor come
 * last. layoutContent places everything at fixed coordinates for a 1024 x 600 canvas. The
 * constructor and layoutContent refer to the controls by their index in shared vectors, so a
 * change of order in one has to be followed in the other.
 */
#pragma once

// Every kit control in its states on one editor-sized canvas, for people to
// look at: the gallery test saves it as a PNG.

#include "KitTestSupport.h"

#include "ui_kit/DisplayContentKey.h"
#include "ui_kit/TarnlightCaption.h"
#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightEditor.h"
#include "ui_kit/TarnlightModeSelector.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightParameterDisplay.h"
#include "ui_kit/TarnlightParameterHelpers.h"
#include "ui_kit/TarnlightRotaryKnob.h"
#include "ui_kit/TarnlightTextButton.h"
#include "ui_kit/TarnlightToggleButton.h"
#include "ui_kit/TarnlightTypography.h"
#include "ui_kit/TarnlightVisualiser.h"

#include <cmath>
#include <memory>
#include <vector>

namespace kittest
{
// A static display: a glowing curve in a panel, as the analysis displays draw.
struct CurveDisplay : qrl::tarn::TarnlightVisualiser
{
    // The curve's form depends on shape alone, so shape is the whole key. Anything else that
    // render starts to depend on has to be added here, or a change in it would leave the key as it
    // was.
    std::uint64_t contentKey() override { return qrl::tarn::displayContentKey ({ shape }); }
    void render (juce::Graphics& g, juce::Rectangle<float> bounds, double) override
    {
        using namespace qrl::tarn;
        drawPanel (g, bounds, 1.0f);
        drawSectionLabel (g, "Transfer", bounds.reduced (10.0f, 6.0f).withHeight (14.0f),
                          juce::Justification::centredLeft, 0.7f);
        const auto area = bounds.reduced (12.0f, 24.0f);
        g.setColour (palette::divider.withAlpha (0.6f));
        // Three lines at the quarters of the area. Bounds 170 high leave 170 - 48 = 122, which
        // puts them 30.5, 61 and 91.5 below its top.
        for (int i = 1; i < 4; ++i)
            g.fillRect (juce::Rectangle<float> (
                area.getX(), area.getY() + area.getHeight() * static_cast<float> (i) / 4.0f, area.getWidth(), 1.0f));
        juce::Path curve;
        for (int i = 0; i <= 100; ++i)
        {
            const auto x = static_cast<float> (i) / 100.0f;
            // Dividing by tanh (shape) makes the curve run from exactly -1 to 1 for any steepness:
            // with shape 3, x = 0.75 gives 0.905 / 0.995, about 0.91. Shape must not be 0, which
            // would give 0 / 0.
            const auto y = std::tanh (shape * (2.0f * x - 1.0f)) / std::tanh (shape);
            // Pixel y grows downwards, so y is subtracted to make the curve rise. The factor 0.45
            // keeps it within 90 percent of the area's height.
            const juce::Point<float> p{ area.getX() + x * area.getWidth(),
                                        area.getCentreY() - y * area.getHeight() * 0.45f };
            if (i == 0)
                curve.startNewSubPath (p);
            else
                curve.lineTo (p);
        }
        strokeWithGlow (g, curve, palette::accent, 1.6f, 1.0f);
        drawAccentLine (g, bounds, bounds.getBottom() - 8.0f, 1.0f);
    }
    float shape = 3.0f;
};

// The look-and-feel's popup menu drawing, frozen open.
struct PopupPreview : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        // A component without a look-and-feel of its own uses that of its nearest parent that has
        // one, so the preview shows the kit's menus only as a child of a component that uses the
        // kit look.
        auto& lf = getLookAndFeel();
        lf.drawPopupMenuBackground (g, getWidth(), getHeight());
        // The rows are stacked without gaps: each y is the previous y plus its height, from 2 down
        // to 101 + 24 = 125, which fits the 128 pixels layoutContent gives the popup.
        const auto row = [this] (int y, int h) { return juce::Rectangle<int> (0, y, getWidth(), h); };
        lf.drawPopupMenuSectionHeader (g, row (2, 24), "Real");
        // The five flags are separator, active, highlighted, ticked and submenu. The rows show in
        // turn a ticked, a highlighted and a plain item, a separator and an inactive item.
        lf.drawPopupMenuItem (g, row (26, 24), false, true, false, true, false, "Glass Cathedral", {}, nullptr,
                              nullptr);
        lf.drawPopupMenuItem (g, row (50, 24), false, true, true, false, false, "Velvet Room", {}, nullptr, nullptr);
        lf.drawPopupMenuItem (g, row (74, 24), false, true, false, false, false, "Iron Box", {}, nullptr, nullptr);
        lf.drawPopupMenuItem (g, row (98, 3), true, true, false, false, false, {}, {}, nullptr, nullptr);
        lf.drawPopupMenuItem (g, row (101, 24), false, false, false, false, false, "Unavailable", {}, nullptr, nullptr);
    }
};

// Static drawing helpers on their own.
struct HelperPreview : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        using namespace qrl::tarn;
        const auto bounds = getLocalBounds().toFloat();
        // Two panels of 150 with a gap of 10 fill the width of 310 set in layoutContent. The boxes
        // for text start 10 pixels inside their panel, hence x = 10 and x = 170.
        drawPanel (g, bounds.withWidth (150.0f), 1.0f);
        drawSectionLabel (g, "Panel 1.0", { 10.0f, 6.0f, 130.0f, 14.0f }, juce::Justification::centredLeft, 1.0f);
        drawPanel (g, bounds.withX (160.0f).withWidth (150.0f), 0.5f);
        drawSectionLabel (g, "Panel 0.5", { 170.0f, 6.0f, 130.0f, 14.0f }, juce::Justification::centredLeft, 0.7f);
        drawAccentLine (g, bounds.withWidth (150.0f), bounds.getCentreY() + 8.0f, 1.0f);
        g.setColour (palette::textPrimary);
        // The text is far wider than its box of 130 pixels on purpose, to show what the helper
        // does when it does not fit.
        drawTrackedText (g, "A CAPTION FAR TOO WIDE FOR ITS BOX", { 170.0f, 30.0f, 130.0f, 16.0f },
                         withTracking (serifFont (12.0f), 0.3f), juce::Justification::centred);
    }
};

// The gallery keeps a reference to the processor's state and its controls are bound to that state,
// so the processor must outlive it.
class KitGallery : public qrl::tarn::TarnlightEditor
{
public:
    explicit KitGallery (TestProcessor& owner)
        : qrl::tarn::TarnlightEditor (owner, "Kit Gallery", "Every control in its states", "1.0.0")
        , state (owner.state)
    {
        using namespace qrl::tarn;
        // Both values are set through the shared state, so controls on the same parameter agree:
        // the three knobs on amount all show 6.5, and differ only in caption, size and being
        // enabled.
        setParameterPlain (state, "gain", -24.0f);
        setParameterPlain (state, "amount", 6.5f);

        knobs.push_back (std::make_unique<TarnlightRotaryKnob> (state, "gain", "At minimum"));
        knobs.push_back (std::make_unique<TarnlightRotaryKnob> (state, "amount", juce::String()));
        knobs.push_back (std::make_unique<TarnlightRotaryKnob> (state, "amount", "Disabled"));
        knobs.push_back (std::make_unique<TarnlightRotaryKnob> (state, "noSuchParameter", "Unbound"));
        knobs.push_back (std::make_unique<TarnlightRotaryKnob> (state, "amount", "Small"));
        knobs[2]->setEnabled (false);

        selectors.push_back (std::make_unique<TarnlightModeSelector> (state, "shape"));
        selectors.push_back (std::make_unique<TarnlightModeSelector> (state, "mode"));
        selectors.push_back (std::make_unique<TarnlightModeSelector> (state, "single"));
        selectors.push_back (std::make_unique<TarnlightModeSelector> (state, "shape"));
        selectors[1]->fontHeight = 10.0f;
        selectors[3]->setEnabled (false);

        toggles.push_back (std::make_unique<TarnlightToggleButton> (state, "power", "Off"));
        toggles.push_back (std::make_unique<TarnlightToggleButton> (state, "power", "Hovered"));
        // Held through a pointer to the base class; deleting it that way works because
        // juce::Component has a virtual destructor.
        toggles.push_back (std::make_unique<TarnlightBypassButton> (state, "bypass", "Bypass"));

        for (const auto* text : { "Normal", "Hovered", "Selected", "Disabled", "Flat" })
            buttons.push_back (std::make_unique<TarnlightTextButton> (text, 10.5f));
        // These indexes follow the order of the names in the loop above, so each button is put in
        // the state its text announces.
        buttons[2]->setSelected (true);
        buttons[3]->setEnabled (false);
        buttons[4]->flat = true;

        for (auto* c : { "KNOBS", "SELECTORS", "TOGGLES AND BUTTONS", "FIELDS AND MENUS", "DISPLAY" })
            captions.push_back (std::make_unique<TarnlightCaption> (c, 9.0f, 0.3f));

        combo.addSectionHeading ("Real");
        combo.addItem ("Glass Cathedral", 1);
        combo.addItem ("Velvet Room", 2);
        combo.setSelectedId (1, juce::dontSendNotification);
        // A juce::TextEditor gives text the font and colour in force when it is inserted, so the
        // styling comes before setText.
        styleTextField (field, 14.0f);
        editingDisplay.setEditable (true);
        editingDisplay.setText ("-6.0 dB", juce::dontSendNotification);
        field.setText ("My Preset", false);

        for (auto& k : knobs)
            addAndMakeVisible (*k);
        for (auto& s : selectors)
            addAndMakeVisible (*s);
        for (auto& t : toggles)
            addAndMakeVisible (*t);
        for (auto& b : buttons)
            addAndMakeVisible (*b);
        for (auto& c : captions)
            addAndMakeVisible (*c);
        addAndMakeVisible (combo);
        addAndMakeVisible (field);
        addAndMakeVisible (popup);
        addAndMakeVisible (helpers);
        addAndMakeVisible (display);
        addAndMakeVisible (editingDisplay);
        // Controls made before they had a parent pick up the kit look here (their value boxes too).
        sendLookAndFeelChange();
        // layoutContent indexes the vectors without checking their sizes, so the size is set only
        // once they are filled.
        setSize (1024, 600);

        // Calls the mouse handlers directly, so no real pointer is needed, and with no exit event
        // following, the controls stay hovered. The selector needs its width to tell which segment
        // lies under the point, so this comes after setSize.
        const auto enter = [] (juce::Component& c) { c.mouseEnter (mouseAt (c, { 5.0f, 5.0f })); };
        enter (*toggles[1]);
        enter (*buttons[1]);
        selectors[1]->mouseMove (mouseAt (*selectors[1], { 5.0f, 5.0f }));
        editingDisplay.showEditor();
    }

    // Runs while the field and the base class still exist; the members are destroyed after this
    // body, and the base class after them.
    ~KitGallery() override { field.setLookAndFeel (nullptr); }

protected:
    void layoutContent() override
    {
        captions[0]->setBounds (28, 86, 120, 16);
        const juce::Rectangle<int> knobBounds[] = {
            { 28, 104, 124, 160 },  { 152, 104, 124, 160 }, { 276, 104, 124, 160 },
            { 400, 104, 124, 160 }, { 524, 136, 82, 120 },
        };
        // A knob added in the constructor needs its own entry in knobBounds, because the loop runs
        // over the knobs and would read past the end of the array.
        for (size_t i = 0; i < knobs.size(); ++i)
            knobs[i]->setBounds (knobBounds[i]);

        captions[1]->setBounds (28, 276, 120, 16);
        selectors[0]->setBounds (28, 296, 260, 26);
        selectors[1]->setBounds (300, 296, 560, 26);
        selectors[2]->setBounds (872, 296, 124, 26);
        selectors[3]->setBounds (28, 330, 260, 26);

        captions[2]->setBounds (28, 370, 180, 16);
        // x runs on from the toggles into the buttons: toggles at 28, 134 and 240, then buttons
        // from 346 to 722. The last one ends at 808, short of the value box at 840.
        int x = 28;
        for (auto& t : toggles)
        {
            t->setBounds (x, 392, 96, 24);
            x += 106;
        }
        for (auto& b : buttons)
        {
            b->setBounds (x, 392, 86, 24);
            x += 94;
        }

        captions[3]->setBounds (28, 430, 150, 16);
        combo.setBounds (28, 452, 220, 30);
        field.setBounds (28, 492, 220, 28);
        popup.setBounds (264, 440, 200, 128);
        helpers.setBounds (480, 452, 310, 100);

        captions[4]->setBounds (640, 86, 120, 16);
        display.setBounds (640, 104, 356, 170);
        editingDisplay.setBounds (840, 395, 68, 17);
    }

private:
    juce::AudioProcessorValueTreeState& state;
    std::vector<std::unique_ptr<qrl::tarn::TarnlightRotaryKnob>> knobs;
    std::vector<std::unique_ptr<qrl::tarn::TarnlightModeSelector>> selectors;
    std::vector<std::unique_ptr<qrl::tarn::TarnlightToggleButton>> toggles;
    std::vector<std::unique_ptr<qrl::tarn::TarnlightTextButton>> buttons;
    std::vector<std::unique_ptr<qrl::tarn::TarnlightCaption>> captions;
    juce::ComboBox combo;
    juce::TextEditor field;
    PopupPreview popup;
    HelperPreview helpers;
    CurveDisplay display;
    qrl::tarn::TarnlightParameterDisplay editingDisplay;
};
} // namespace kittest
