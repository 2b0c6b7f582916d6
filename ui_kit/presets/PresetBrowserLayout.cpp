/*
 * Places and paints the browser: a header row above columns for categories, presets and details.
 * resized() works out the column rectangles and places the header and the lists, then
 * layoutColumns() divides the details column into buttons, status and text or form fields. paint()
 * and its helpers draw into the rectangles stored by those two, so the layout has to be up to date
 * before a repaint.
 */
#include "ui_kit/presets/TarnlightPresetBrowser.h"

#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"
#include "ui_kit/presets/PresetBrowserLists.h"
#include "ui_kit/presets/PresetDetailsText.h"

#include <algorithm>

namespace qrl::tarn
{
namespace
{
    constexpr float columnTop = 54.0f;
    constexpr float labelHeight = 16.0f;
    constexpr float labelGap = 4.0f;
    constexpr float columnGap = 16.0f;
    constexpr float buttonHeight = 24.0f;
    constexpr float buttonGap = 6.0f;
    // Three button rows and the two gaps between them: 3 * 24 + 2 * 6 = 84.
    constexpr float buttonBlockHeight = 84.0f;
    constexpr float statusHeight = 36.0f;

    juce::Font trackedLabelFont() { return withTracking (serifFont (9.5f), 0.3f); }

    juce::Colour alphaByte (juce::Colour colour, int alpha)
    {
        // The uint8 overload of withAlpha() takes 0 to 255, the float one 0 to 1; a plain int
        // would be ambiguous between them.
        return colour.withAlpha (static_cast<juce::uint8> (alpha));
    }

    // The left and right buttons of one row of the details column's button block.
    std::pair<juce::Rectangle<int>, juce::Rectangle<int>> buttonPair (juce::Rectangle<float> column, float y)
    {
        // A column 200 wide gives two buttons of 97 with the gap of 6 between them.
        const auto leftWidth = (column.getWidth() - buttonGap) / 2.0f;
        const juce::Rectangle<float> left (column.getX(), y, leftWidth, buttonHeight);
        const juce::Rectangle<float> right (left.getRight() + buttonGap, y,
                                            std::max (0.0f, column.getRight() - left.getRight() - buttonGap),
                                            buttonHeight);
        return { left.toNearestInt(), right.toNearestInt() };
    }
} // namespace

void TarnlightPresetBrowser::resized()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto headerHeight = std::min (h, 44.0f) - 14.0f;

    const juce::Rectangle<float> close (w - 36.0f, 7.0f, 24.0f, headerHeight);
    closeButton.setBounds (close.toNearestInt());

    const auto filtersRight = close.getX() - 8.0f;
    const auto remaining = filtersRight - 12.0f;
    // Keeps e between about 51 and 85. For w = 720, remaining is 664 and e0 is 116, so e is 84.
    // The four buttons, placed from the right with the last one 18 wider, then need 354 plus three
    // gaps of 4, and the search field gets the 290 left over.
    const auto e0 = (remaining - 200.0f) / 4.0f;
    const auto e = e0 <= 55.0f ? 52.0f : (e0 < 89.0f ? e0 - 4.0f : 84.0f);
    auto x = filtersRight;
    for (int i = 3; i >= 0; --i)
    {
        const auto width = i == 3 ? e + 18.0f : e;
        x -= width;
        filterButtons[static_cast<size_t> (i)]->setBounds (
            juce::Rectangle<float> (x, 7.0f, width, headerHeight).toNearestInt());
        if (i > 0)
            x -= 4.0f;
    }
    searchField.setBounds (
        juce::Rectangle<float> (12.0f, 7.0f, std::max (0.0f, x - 8.0f - 12.0f), headerHeight).toNearestInt());

    const auto columnBottom = h - 10.0f;
    const auto columnHeight = std::max (0.0f, columnBottom - columnTop);
    // For w = 720 the side columns are 144 and 240 wide, and the preset column starts at 172 and
    // gets the remaining 280. When the side columns leave nothing over, its width stops at 0.
    const auto categoryWidth = juce::jlimit (110.0f, 170.0f, w / 5.0f);
    const auto detailsWidth = juce::jlimit (200.0f, 280.0f, w / 3.0f);
    categoryColumn = { 12.0f, columnTop, categoryWidth, columnHeight };
    detailsColumn = { w - 12.0f - detailsWidth, columnTop, detailsWidth, columnHeight };
    const auto presetLeft = categoryColumn.getRight() + columnGap;
    presetColumn = { presetLeft, columnTop, std::max (0.0f, detailsColumn.getX() - columnGap - presetLeft),
                     columnHeight };

    // The label row takes 20 from the top, or the whole height if there is less, so that the lists
    // get no negative height.
    const auto contentOf = [] (juce::Rectangle<float> column)
    { return column.withTrimmedTop (std::min (column.getHeight(), labelHeight + labelGap)); };
    categoryList->setBounds (contentOf (categoryColumn).toNearestInt());
    presetList->setBounds (contentOf (presetColumn).toNearestInt());
    layoutColumns();
}

// Works from the bottom up: buttons, then status, then text or fields. The result depends on
// formMode, so this has to run again after a mode change as well as after a resize.
void TarnlightPresetBrowser::layoutColumns()
{
    const auto column = detailsColumn.withTrimmedTop (std::min (detailsColumn.getHeight(), labelHeight + labelGap));
    const auto blockTop = column.getBottom() - std::min (column.getHeight(), buttonBlockHeight);

    const auto rowY = [blockTop] (int row) { return blockTop + static_cast<float> (row) * (buttonHeight + buttonGap); };
    const auto [saveBounds, saveAsBounds] = buttonPair (column, rowY (0));
    const auto [renameBounds, deleteBounds] = buttonPair (column, rowY (1));
    const auto [importBounds, exportBounds] = buttonPair (column, rowY (2));
    saveButton.setBounds (saveBounds);
    saveAsButton.setBounds (saveAsBounds);
    renameButton.setBounds (renameBounds);
    deleteButton.setBounds (deleteBounds);
    importButton.setBounds (importBounds);
    exportButton.setBounds (exportBounds);
    // These share the places of import and export, so only one of the two pairs may be visible at
    // a time.
    confirmButton.setBounds (importBounds);
    cancelButton.setBounds (exportBounds);
    restoreButton.setBounds (
        juce::Rectangle<float> (column.getX(), blockTop - 34.0f, column.getWidth(), buttonHeight).toNearestInt());

    const auto inForm = formMode != FormMode::none;
    // In a form the status sits 34 lower, which gives the fields more height. In a browser 400
    // high, blockTop is 306: outside a form the status spans 196 to 232 and the text 74 to 196; in
    // a form the status spans 230 to 266.
    const auto statusBottom = blockTop - (inForm ? 40.0f : 74.0f);
    statusArea = { column.getX(), statusBottom - statusHeight, column.getWidth(), statusHeight };
    detailsTextArea = { column.getX(), column.getY(), column.getWidth(),
                        std::max (0.0f, statusArea.getY() - column.getY()) };

    // The first 24 are left for the heading that paintDetails() draws.
    const juce::Rectangle<float> name (column.getX(), column.getY() + 24.0f, column.getWidth(), 28.0f);
    const juce::Rectangle<float> category (column.getX(), name.getBottom() + 8.0f, column.getWidth(), 26.0f);
    const auto descriptionTop = category.getBottom() + 8.0f;
    // The description takes the height the other fields leave, 54 in a browser 400 high with a
    // form open, but at least 40.
    const auto descriptionHeight = std::max (40.0f, statusArea.getY() - 8.0f - descriptionTop);
    nameField.setBounds (name.toNearestInt());
    categoryBox.setBounds (category.toNearestInt());
    descriptionField.setBounds (
        juce::Rectangle<float> (column.getX(), descriptionTop, column.getWidth(), descriptionHeight).toNearestInt());
}

void TarnlightPresetBrowser::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (alphaByte (juce::Colours::black, 128));
    g.fillRoundedRectangle (bounds.translated (0.0f, 3.0f), 6.0f);
    g.setColour (alphaByte (palette::background, 251));
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (palette::outline);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);

    g.setColour (palette::divider);
    g.fillRect (juce::Rectangle<float> (12.0f, 44.0f, std::max (0.0f, w - 24.0f), 1.0f));
    // 64 is columnTop plus the bottom margin of 10, so the lines end with the columns. They stand
    // in the middle of the gaps of 16.
    const auto dividerHeight = std::max (0.0f, h - 64.0f);
    g.fillRect (juce::Rectangle<float> (presetColumn.getX() - 8.0f, columnTop, 1.0f, dividerHeight));
    g.fillRect (juce::Rectangle<float> (detailsColumn.getX() - 8.0f, columnTop, 1.0f, dividerHeight));

    g.setColour (palette::textMuted);
    drawTrackedText (g, "CATEGORY", categoryColumn.withHeight (labelHeight), trackedLabelFont(),
                     juce::Justification::centredLeft);
    const auto count = static_cast<int> (rows.size());
    drawTrackedText (g, juce::String (count) + (count == 1 ? " PRESET" : " PRESETS"),
                     presetColumn.withHeight (labelHeight), trackedLabelFont(), juce::Justification::centredLeft);

    paintDetails (g, detailsTextArea);
}

void TarnlightPresetBrowser::paintDetails (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (formMode != FormMode::none)
    {
        // Indexed by formMode, so the order has to follow the FormMode values; jlimit keeps an
        // unexpected value inside the array.
        static const char* headings[] = { "", "SAVE AS NEW USER PRESET", "RENAME USER PRESET", "DELETE USER PRESET",
                                          "OVERWRITE USER PRESET" };
        g.setColour (palette::textMuted);
        g.setFont (serifFont (9.5f));
        g.drawText (headings[juce::jlimit (0, 4, formMode)], area.withHeight (labelHeight),
                    juce::Justification::centredLeft, true);
        if (formMode == FormMode::confirmDelete || formMode == FormMode::confirmOverwrite)
        {
            g.setColour (palette::textPrimary);
            g.setFont (serifFont (14.0f));
            g.drawFittedText (confirmText, area.withTrimmedTop (24.0f).toNearestInt(), juce::Justification::topLeft, 5,
                              1.0f);
        }
    }
    else if (const auto* entry = shownEntry())
        paintEntryDetails (g, area, *entry);

    if (status.isNotEmpty())
    {
        g.setColour (statusIsError ? palette::accentLight : palette::textSecondary);
        g.setFont (serifFont (12.0f));
        g.drawFittedText (status, statusArea.toNearestInt(), juce::Justification::bottomLeft, 3, 0.9f);
    }
}

// area is a copy that removeFromTop() shortens block by block, so what follows starts where the
// last block ended. Without a category, the text moves up by 16.
void TarnlightPresetBrowser::paintEntryDetails (juce::Graphics& g, juce::Rectangle<float> area,
                                                const presets::PresetEntry& entry)
{
    const auto isUser = entry.kind == presets::PresetKind::user;
    g.setColour (palette::textMuted);
    drawTrackedText (g, isUser ? "USER PRESET" : "FACTORY PRESET", area.removeFromTop (labelHeight), trackedLabelFont(),
                     juce::Justification::centredLeft);

    g.setColour (palette::textPrimary);
    g.setFont (serifFont (19.0f));
    g.drawFittedText (entry.name, area.removeFromTop (28.0f).toNearestInt(), juce::Justification::centredLeft, 1,
                      0.75f);

    if (entry.category.isNotEmpty())
    {
        g.setColour (palette::accent);
        drawTrackedText (g, entry.category.toUpperCase(), area.removeFromTop (labelHeight),
                         withTracking (serifFont (9.5f), 0.25f), juce::Justification::centredLeft);
    }
    area.removeFromTop (8.0f);

    const auto text = presetDetailsText (entry);
    juce::TextLayout layout;
    layout.createLayout (text, area.getWidth());
    // A long text is laid out at its full height and cut off at the bottom of the area, so it
    // cannot run into the status below. The clip region is restored when clip goes out of scope.
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (area.toNearestInt());
    layout.draw (g, area.withHeight (std::max (area.getHeight(), layout.getHeight())));
}
} // namespace qrl::tarn
