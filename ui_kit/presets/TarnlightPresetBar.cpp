/*
 * Shows the current preset's name and a badge, and steps through presets with two arrows. A timer
 * calls refresh(), which compares the manager's state with what is displayed, so changes made
 * elsewhere appear without a notification. step() walks the list described by the shared view and
 * loads the neighbour. Its message takes the badge's place until another preset becomes current.
 */
#include "ui_kit/presets/TarnlightPresetBar.h"

#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>

namespace qrl::tarn
{
namespace
{
    constexpr int pollIntervalMs = 100;
    // refresh() appends this and paint() takes it off again, so both have to use the same text.
    const juce::String modifiedSuffix{ " *" };

    juce::Path chevron (juce::Point<float> a, juce::Point<float> tip, juce::Point<float> b)
    {
        juce::Path path;
        path.startNewSubPath (a);
        path.lineTo (tip);
        path.lineTo (b);
        return path;
    }

    void strokeChevron (juce::Graphics& g, const juce::Path& path, float thickness)
    {
        g.setColour (palette::textSecondary);
        g.strokePath (path,
                      juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
} // namespace

TarnlightPresetBar::TarnlightPresetBar (presets::PresetManager& presetManager, PresetView& presetView)
    : manager (presetManager)
    , view (presetView)
{
    setTitle ("Presets");
    for (auto* button : { &previousButton, &nextButton })
    {
        button->flat = true;
        addAndMakeVisible (*button);
    }
    previousButton.setTitle ("Previous preset");
    nextButton.setTitle ("Next preset");
    previousButton.onClick = [this] { step (-1); };
    nextButton.onClick = [this] { step (1); };

    refresh();
    startTimer (pollIntervalMs);
}

TarnlightPresetBar::~TarnlightPresetBar() { stopTimer(); }

void TarnlightPresetBar::refresh()
{
    const auto current = manager.currentPreset();
    const auto loaded = current.key.isNotEmpty();
    const auto isModified = loaded && manager.isModified();

    // A step's message belongs to the preset that was current when it was set. It stays while that
    // key does and goes once another preset is current.
    if (stepMessage.isNotEmpty() && current.key != stepMessageKey)
        showStepMessage ({}, false);

    auto name = loaded ? current.name + (isModified ? modifiedSuffix : juce::String()) : juce::String ("Custom");

    juce::String newBadge;
    // The first match wins: a modified user preset shows MODIFIED, not USER. A factory preset
    // shows its category, taken by index or, if that is out of range, by key; if neither finds it,
    // the badge stays empty.
    if (isModified)
        newBadge = "MODIFIED";
    else if (!loaded)
        newBadge = "CUSTOM";
    else if (current.kind == presets::PresetKind::user)
        newBadge = "USER";
    else
    {
        const auto& factory = manager.factoryPresets();
        if (juce::isPositiveAndBelow (current.factoryIndex, static_cast<int> (factory.size())))
            newBadge = factory[static_cast<size_t> (current.factoryIndex)].category.toUpperCase();
        else if (const auto* entry = manager.findEntry (current.key))
            newBadge = entry->category.toUpperCase();
    }

    // This runs about ten times a second, so it repaints only when something visible has changed.
    if (name == displayName && newBadge == badge && isModified == modified)
        return;
    displayName = std::move (name);
    badge = std::move (newBadge);
    modified = isModified;
    repaint();
}

presets::PresetResult TarnlightPresetBar::step (int direction)
{
    auto indices = manager.search (view.query, view.category, view.listFilter());
    // A view that matches nothing would leave the arrows without effect, so they then step through
    // all presets.
    if (indices.empty())
        indices = manager.search ({}, {}, presets::ListFilter::all);

    presets::PresetResult result;
    if (indices.empty())
    {
        result.code = presets::PresetResult::notFound;
        result.message = "No presets to step through.";
    }
    else
    {
        const auto n = static_cast<int> (indices.size());
        const auto currentIndex = manager.indexOfKey (manager.currentKey());
        const auto found = std::find (indices.begin(), indices.end(), currentIndex);
        const auto p = found == indices.end() ? -1 : static_cast<int> (found - indices.begin());
        // Adding n handles C++'s negative remainders: with n = 5, stepping back from p = 0 gives
        // (-1 % 5 + 5) % 5 = 4, and forward from 4 gives 0. If the current preset is not in the
        // list, forward starts at the first and back at the last.
        const auto next = p >= 0 ? ((p + direction) % n + n) % n : (direction <= 0 ? n - 1 : 0);
        const auto key = manager.entries()[static_cast<size_t> (indices[static_cast<size_t> (next)])].key;
        result = manager.load (key);
    }

    lastStep = result;
    // Has to follow load(), so that the message is tied to the key now current; otherwise the
    // refresh() below would clear it at once.
    showStepMessage (result.message, !result.succeeded());
    if (onMessage)
        onMessage (result.message);
    refresh();
    return result;
}

void TarnlightPresetBar::showStepMessage (const juce::String& message, bool failed)
{
    // Updated even when the text is the same, or refresh() would drop a message repeated for the
    // next preset.
    stepMessageKey = manager.currentKey();
    if (message == stepMessage && failed == stepFailed)
        return;
    stepMessage = message;
    stepFailed = failed;
    repaint();
}

void TarnlightPresetBar::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto buttonHeight = std::min (h, 26);
    // The right arrow gets only what the left one leaves, so they do not overlap. A bar 200 wide
    // has two arrows of 18 and a name area from 20 to 180.
    const auto previousWidth = std::min (w, 18);
    const auto nextWidth = std::min (w - previousWidth, 18);
    previousButton.setBounds (0, 0, previousWidth, buttonHeight);
    nextButton.setBounds (w - nextWidth, 0, nextWidth, buttonHeight);
    nameArea = { previousWidth + 2, 0, std::max (0, w - previousWidth - nextWidth - 4), buttonHeight };
}

void TarnlightPresetBar::paint (juce::Graphics& g)
{
    const auto area = nameArea.toFloat();
    g.setColour (palette::panel.withAlpha (static_cast<juce::uint8> (235)));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (hovered ? palette::accent.withAlpha (static_cast<juce::uint8> (204)) : palette::outline);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    auto text = displayName;
    if (modified && text.endsWith (modifiedSuffix))
        text = text.dropLastCharacters (modifiedSuffix.length());
    const auto font = serifFont (14.0f);
    // 35 covers the inset of 10 on the left and 25 for the chevron on the right; the asterisk
    // needs 10 more. A name area of 160 leaves 125, or 115 when modified.
    const auto textWidth = std::max (0.0f, area.getWidth() - 35.0f - (modified ? 10.0f : 0.0f));
    const juce::Rectangle<float> textArea (area.getX() + 10.0f, area.getY(), textWidth, area.getHeight());
    g.setFont (font);
    g.setColour (palette::textPrimary);
    g.drawFittedText (text, textArea.toNearestInt(), juce::Justification::centredLeft, 1, 0.85f);
    if (modified)
    {
        // A name too long for its area is squeezed or cut, so the asterisk then follows the end of
        // the area instead of the unsqueezed width.
        const auto drawnWidth = std::min (font.getStringWidthFloat (text), textWidth);
        g.setColour (palette::accent);
        g.drawText ("*",
                    juce::Rectangle<float> (textArea.getX() + drawnWidth + 3.0f, area.getY(), 12.0f, area.getHeight()),
                    juce::Justification::centredLeft, false);
    }

    const auto cy = area.getCentreY();
    strokeChevron (g,
                   chevron ({ area.getRight() - 16.0f, cy - 2.0f }, { area.getRight() - 12.0f, cy + 2.2f },
                            { area.getRight() - 8.0f, cy - 2.0f }),
                   1.2f);

    for (auto* button : { &previousButton, &nextButton })
    {
        const auto centre = button->getBounds().toFloat().getCentre();
        const auto pointsLeft = button == &previousButton;
        const auto tipX = centre.x + (pointsLeft ? -2.5f : 2.5f);
        const auto backX = centre.x + (pointsLeft ? 2.5f : -2.5f);
        strokeChevron (g, chevron ({ backX, centre.y - 4.5f }, { tipX, centre.y }, { backX, centre.y + 4.5f }), 1.3f);
    }

    // The badge line lies below the name strip, which is 26 high, and needs a bar taller than 32.
    // A step message uses the full width, while the badge is inset by 20, in line with the name
    // area.
    if (getHeight() > 32 && (badge.isNotEmpty() || stepMessage.isNotEmpty()))
    {
        const auto w = static_cast<float> (getWidth());
        const auto h = static_cast<float> (getHeight());
        const auto message = stepMessage.isNotEmpty();
        g.setColour (message    ? (stepFailed ? palette::accentLight : palette::textSecondary)
                     : modified ? palette::accent
                                : palette::textMuted);
        const auto badgeArea = message ? juce::Rectangle<float> (0.0f, 26.0f, w, h - 26.0f)
                                       : juce::Rectangle<float> (20.0f, 26.0f, std::max (0.0f, w - 40.0f), h - 26.0f);
        drawTrackedText (g, message ? stepMessage : badge, badgeArea,
                         withTracking (serifFont (9.5f), message ? 0.05f : 0.3f), juce::Justification::centredRight);
    }
}

void TarnlightPresetBar::setHovered (bool shouldBeHovered)
{
    if (shouldBeHovered == hovered)
        return;
    hovered = shouldBeHovered;
    setMouseCursor (hovered ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void TarnlightPresetBar::mouseMove (const juce::MouseEvent& event)
{
    setHovered (nameArea.toFloat().contains (event.position));
}

// Moving onto an arrow button counts as leaving too, since the buttons are components of their
// own.
void TarnlightPresetBar::mouseExit (const juce::MouseEvent&) { setHovered (false); }

void TarnlightPresetBar::mouseDown (const juce::MouseEvent& event)
{
    if (nameArea.toFloat().contains (event.position) && onOpenBrowser)
        onOpenBrowser();
}

void TarnlightPresetBar::timerCallback() { refresh(); }
} // namespace qrl::tarn
