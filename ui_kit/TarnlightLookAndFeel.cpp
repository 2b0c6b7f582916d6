/*
 * Draws sliders, combo boxes, popup menus, text editors and the corner resizer with the palette
 * and the serif font. The constructor registers colours under JUCE's ids, but the drawing methods
 * mix lookups of those ids with direct palette reads, so changing an id does not reach everything
 * drawn here. Layout and drawing are separate calls that must agree on their numbers: the combo
 * label has to end before the chevron, and a menu row's ideal width has to cover the text insets.
 */
#include "ui_kit/TarnlightLookAndFeel.h"

#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightParameterDisplay.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>
#include <cmath>

namespace qrl::tarn
{
namespace
{
    juce::Colour alphaByte (juce::Colour colour, int alpha)
    {
        return colour.withAlpha (static_cast<juce::uint8> (alpha));
    }

    // Curved joints and rounded ends, so the knob's arcs and the chevron have no square corners.
    juce::PathStrokeType roundStroke (float thickness)
    {
        return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }

    // Rounds towards minus infinity, where C++ division rounds towards zero. For -7 and 2 the
    // quotient is -3 with a remainder and the signs differ, so the result is -4; 7 and 2 give 3
    // both ways. The denominator must not be 0.
    int floorDivide (int numerator, int denominator)
    {
        const auto quotient = numerator / denominator;
        return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1 : quotient;
    }
} // namespace

TarnlightLookAndFeel::TarnlightLookAndFeel()
{
    using namespace palette;
    // findColour falls back to these entries when a component has no colour of its own for the id.
    // drawComboBox reads its background and outline that way, while its chevron and the text
    // editor methods below use the palette directly.
    const std::pair<int, juce::Colour> table[] = {
        { juce::ResizableWindow::backgroundColourId, background },
        { juce::Slider::textBoxTextColourId, textPrimary },
        { juce::Slider::textBoxBackgroundColourId, alphaByte (background, 140) },
        { juce::Slider::textBoxOutlineColourId, outline },
        { juce::Slider::textBoxHighlightColourId, alphaByte (accent, 89) },
        { juce::Slider::rotarySliderFillColourId, accent },
        { juce::Slider::rotarySliderOutlineColourId, track },
        { juce::Slider::thumbColourId, textPrimary },
        { juce::TextEditor::backgroundColourId, background },
        { juce::TextEditor::textColourId, textPrimary },
        { juce::TextEditor::highlightColourId, alphaByte (accent, 89) },
        { juce::TextEditor::highlightedTextColourId, textPrimary },
        { juce::TextEditor::outlineColourId, outline },
        { juce::TextEditor::focusedOutlineColourId, accent },
        { juce::CaretComponent::caretColourId, accentLight },
        { juce::ComboBox::backgroundColourId, alphaByte (panel, 235) },
        { juce::ComboBox::outlineColourId, outline },
        { juce::ComboBox::textColourId, textPrimary },
        { juce::ComboBox::arrowColourId, textSecondary },
        { juce::ComboBox::focusedOutlineColourId, accent },
        { juce::PopupMenu::backgroundColourId, panel },
        { juce::PopupMenu::textColourId, textPrimary },
        { juce::PopupMenu::headerTextColourId, textMuted },
        { juce::PopupMenu::highlightedBackgroundColourId, alphaByte (accent, 56) },
        { juce::PopupMenu::highlightedTextColourId, textPrimary },
        { juce::Label::textColourId, textSecondary },
        { juce::TooltipWindow::backgroundColourId, panel },
        { juce::TooltipWindow::textColourId, textPrimary },
        { juce::TooltipWindow::outlineColourId, outline },
    };
    for (const auto& [id, colour] : table)
        setColour (id, colour);
}

void TarnlightLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    const auto m = std::min (w, h);
    // r keeps the centre line of the arcs 2.5 pixels inside the shorter side, t is the arc
    // thickness with a floor of 2, and k is the body radius left after half the arc and a gap of
    // 6% of the size. A 60 by 60 area gives r 27.5, t 2.04 and k 22.88. At about 8 pixels and
    // below, k is no longer positive.
    const auto r = m * 0.5f - 2.5f;
    const auto t = std::max (m * 0.034f, 2.0f);
    const auto k = r - t * 0.5f - m * 0.06f;
    const auto cx = static_cast<float> (x) + w * 0.5f;
    const auto cy = static_cast<float> (y) + h * 0.5f;
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto enabled = slider.isEnabled();

    juce::Path trackArc;
    trackArc.addCentredArc (cx, cy, r, r, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (palette::track);
    g.strokePath (trackArc, roundStroke (t));

    // At position 0 the start and end angles coincide, so there is no value arc to draw. Otherwise
    // the wide, faint stroke goes down first as a glow and the solid arc is drawn over its middle.
    if (sliderPos > 0.0f)
    {
        const auto valueColour = enabled ? palette::accent : palette::track.brighter (0.2f);
        juce::Path valueArc;
        valueArc.addCentredArc (cx, cy, r, r, 0.0f, rotaryStartAngle, angle, true);
        g.setColour (alphaByte (valueColour, 46));
        g.strokePath (valueArc, roundStroke (t * 3.2f));
        g.setColour (valueColour);
        g.strokePath (valueArc, roundStroke (t));
    }

    // A knob too small to have a body keeps just its arcs.
    if (k <= 0.0f)
        return;

    // The radial gradient is centred 0.15k below the knob and turns transparent 1.2k from there.
    // The ellipse has radius 1.3k and its centre 0.08k below the knob, so it contains the whole
    // gradient and the shadow fades out with no visible rim. It must come before the body, which
    // covers its middle.
    juce::ColourGradient shadow (alphaByte (juce::Colours::black, 140), cx, cy + 0.15f * k,
                                 juce::Colours::transparentBlack, cx, cy + 1.35f * k, true);
    g.setGradientFill (shadow);
    g.fillEllipse (cx - 1.3f * k, cy - 1.22f * k, 2.6f * k, 2.6f * k);

    g.setGradientFill (juce::ColourGradient (palette::panelRaised.brighter (0.06f), cx, cy - k,
                                             palette::background.darker (0.15f), cx, cy + k, false));
    g.fillEllipse (cx - k, cy - k, 2.0f * k, 2.0f * k);

    // Two 1 pixel rings meet at the body's edge: the light one covers k - 1 to k and the dark one
    // k to k + 1. The clamp keeps the light ring's size from going negative when k is under 0.5.
    g.setColour (alphaByte (juce::Colours::white, 11));
    g.drawEllipse (cx - k + 0.5f, cy - k + 0.5f, std::max (0.0f, 2.0f * k - 1.0f), std::max (0.0f, 2.0f * k - 1.0f),
                   1.0f);
    g.setColour (alphaByte (juce::Colours::black, 89));
    g.drawEllipse (cx - k - 0.5f, cy - k - 0.5f, 2.0f * k + 1.0f, 2.0f * k + 1.0f, 1.0f);

    // JUCE measures rotary angles clockwise from twelve o'clock, hence sine for x and minus cosine
    // for y. At angle 0 the pointer runs straight up, from 0.42k to 0.86k above the centre.
    const auto sinA = std::sin (angle);
    const auto cosA = std::cos (angle);
    g.setColour (palette::textPrimary.withAlpha (enabled ? 0.95f : 0.4f));
    g.drawLine (cx + 0.42f * k * sinA, cy - 0.42f * k * cosA, cx + 0.86f * k * sinA, cy - 0.86f * k * cosA,
                std::max (m * 0.022f, 1.6f));
}

// The slider takes ownership of the returned label. getLabelFont recognises the value box by this
// type.
juce::Label* TarnlightLookAndFeel::createSliderTextBox (juce::Slider&) { return new TarnlightParameterDisplay(); }

juce::Slider::SliderLayout TarnlightLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const auto width = slider.getWidth();
    const auto height = slider.getHeight();
    const auto boxWidth = slider.getTextBoxWidth();
    const auto boxHeight = slider.getTextBoxHeight();
    // The box sits at the bottom whatever text box position the slider was given, and the knob
    // gets the height above it. A slider 60 by 80 with a box 56 by 18 gives a knob area 62 high
    // and a box at x 2, y 62. When the box is taller than the slider, the knob area is 0 high and
    // the box is centred vertically: heights 10 and 20 put it at y -5.
    const auto h = std::min (height, boxHeight);

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, width, height - h };
    layout.textBoxBounds = { floorDivide (width - boxWidth, 2), height - h + (h - boxHeight) / 2,
                             std::min (boxWidth, width), boxHeight };
    return layout;
}

void TarnlightLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                         juce::ComboBox& box)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    const auto area = insetBounds (w, h);

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (area, 4.0f);

    // The popup is tested too, so the outline stays lit while the list is open even if the box
    // itself has lost the focus.
    const auto focused = box.hasKeyboardFocus (true) || box.isPopupActive();
    g.setColour (focused ? alphaByte (palette::accent, 204) : box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    juce::Path chevron;
    chevron.startNewSubPath (w - 24.5f, h * 0.5f - 2.2f);
    chevron.lineTo (w - 20.0f, h * 0.5f + 2.5f);
    chevron.lineTo (w - 15.5f, h * 0.5f - 2.2f);
    g.setColour (palette::textSecondary);
    g.strokePath (chevron, roundStroke (1.3f));
}

juce::Font TarnlightLookAndFeel::getComboBoxFont (juce::ComboBox&) { return serifFont (14.0f); }

void TarnlightLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label ends 28 pixels before the right edge, 3.5 short of the chevron, whose left end is
    // at 24.5. Change these figures together with those in drawComboBox. The clamps keep tiny
    // boxes from giving negative sizes.
    label.setBounds (12, 1, std::max (0, box.getWidth() - 40), std::max (0, box.getHeight() - 2));
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, palette::textPrimary);
}

juce::Font TarnlightLookAndFeel::getLabelFont (juce::Label& label)
{
    // TarnlightParameterDisplay::paint chooses its own font, so this size serves callers that ask
    // the look-and-feel, such as the editor a label opens for in-place editing.
    if (dynamic_cast<TarnlightParameterDisplay*> (&label) != nullptr)
        return serifFont (12.5f);
    return label.getFont();
}

void TarnlightLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (palette::panel);
    g.setColour (palette::outline);
    g.drawRect (0, 0, width, height, 1);
}

void TarnlightLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool,
                                              const juce::String& text, const juce::String&, const juce::Drawable*,
                                              const juce::Colour*)
{
    // A separator is only a hairline in the middle of its row, inset by 10 on both sides, so none
    // of the item states below apply to it.
    if (isSeparator)
    {
        g.setColour (palette::divider);
        g.fillRect (area.getX() + 10, area.getY() + (area.getHeight() - 1) / 2, std::max (0, area.getWidth() - 20), 1);
        return;
    }

    // A disabled row gets no highlight, so hovering over it does not suggest that it can be
    // chosen.
    if (isHighlighted && isActive)
    {
        g.setColour (alphaByte (palette::accent, 46));
        g.fillRect (area.getX() + 2, area.getY(), std::max (0, area.getWidth() - 4), area.getHeight());
    }

    auto textColour = isActive ? palette::textPrimary : alphaByte (palette::textPrimary, 102);
    if (isTicked)
    {
        // The 5 pixel dot is centred 9 pixels in, inside the 20 pixel gutter left of the text, so
        // ticked and unticked names line up.
        const auto centreY = static_cast<float> (area.getY()) + static_cast<float> (area.getHeight()) / 2.0f;
        g.setColour (palette::accent);
        g.fillEllipse (static_cast<float> (area.getX()) + 9.0f - 2.5f, centreY - 2.5f, 5.0f, 5.0f);
        textColour = palette::accentLight;
    }

    g.setColour (textColour);
    g.setFont (getPopupMenuFont());
    // The 28 taken off the width is the 20 pixel gutter plus 8 pixels on the right.
    g.drawFittedText (text, { area.getX() + 20, area.getY(), std::max (0, area.getWidth() - 28), area.getHeight() },
                      juce::Justification::centredLeft, 1);
}

void TarnlightLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       const juce::String& sectionName)
{
    const auto box = area.toFloat();
    g.setColour (palette::textMuted);
    drawTrackedText (g, sectionName.toUpperCase(),
                     { box.getX() + 14.0f, box.getY() + 4.0f, box.getWidth() - 14.0f, box.getHeight() - 4.0f },
                     withTracking (serifFont (10.5f), 0.3f), juce::Justification::centredLeft);
}

juce::Font TarnlightLookAndFeel::getPopupMenuFont() { return serifFont (15.0f); }

void TarnlightLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                      int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        // Separators take a tenth of the standard height, so 30 gives 3, or 10 pixels when the
        // menu sets no standard height.
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
    }
    else
    {
        auto font = getPopupMenuFont();
        int h = 0;
        if (standardMenuItemHeight > 0)
        {
            // A row is 1.3 times its font height, so a standard height caps the font used for
            // measuring. A height of 13 allows a font of at most 10 and leaves h at 13, which adds
            // 26 to the text width; the row itself is still raised to 24.
            const auto largest = static_cast<float> (standardMenuItemHeight) / 1.3f;
            if (font.getHeight() > largest)
                font.setHeight (largest);
            h = standardMenuItemHeight;
        }
        else
        {
            h = juce::roundToInt (font.getHeight() * 1.3f);
        }
        idealWidth = static_cast<int> (std::ceil (font.getStringWidthFloat (text))) + 2 * h;
        idealHeight = std::max (h, 24);
    }
    // Applies to both branches, so a separator asks for a width of 66.
    idealWidth += 16;
}

void TarnlightLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (palette::background);
    g.fillRect (0, 0, width, height);
}

void TarnlightLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // The accent is used with or without focus; FieldLook is the variant that switches colour on
    // focus.
    g.setColour (palette::accent);
    g.drawRect (0, 0, width, height, 1);
}
void TarnlightLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    const auto size = static_cast<float> (std::min (w, h));
    const auto right = static_cast<float> (w) - 3.0f;
    const auto bottom = static_cast<float> (h) - 3.0f;
    g.setColour (isMouseOver || isMouseDragging ? palette::accent : palette::outline);
    for (const auto fraction : { 0.25f, 0.5f, 0.75f })
    {
        // Each line joins the bottom and right edges at the same distance from the corner, 3
        // pixels inside the component. A 16 by 16 resizer gives reaches of 3.25, 6.5 and 9.75.
        const auto reach = (size - 3.0f) * fraction;
        g.drawLine (right - reach, bottom, right, bottom - reach, 1.0f);
    }
}
} // namespace qrl::tarn
