/*
 * Feeds the browser's two lists and turns clicks and keys into calls on the browser. The models
 * keep no copy of the data: they look up the browser's categories and rows whenever the list asks,
 * so the lists have to be updated after those change. Presets are loaded by a press on a row or by
 * a key that moves the selection, and both go through the browser's loadRow().
 */
#include "ui_kit/presets/PresetBrowserLists.h"

#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>

namespace qrl::tarn
{
namespace
{
    // One pixel stays free above and below, so highlights of neighbouring rows do not touch.
    juce::Rectangle<float> rowHighlight (int width, int height)
    {
        return { 0.0f, 1.0f, static_cast<float> (width), std::max (0.0f, static_cast<float> (height) - 2.0f) };
    }

    juce::Colour alphaByte (juce::Colour colour, int alpha)
    {
        return colour.withAlpha (static_cast<juce::uint8> (alpha));
    }
} // namespace

//==============================================================================
TarnlightPresetBrowser::CategoryModel::CategoryModel (TarnlightPresetBrowser& owner)
    : browser (owner)
{
}

int TarnlightPresetBrowser::CategoryModel::getNumRows() { return browser.categories.size() + 1; }

juce::String TarnlightPresetBrowser::CategoryModel::categoryOfRow (int row) const
{
    // An empty string means all categories in the view, so row 0 is highlighted and clicked
    // through the same code as the rest.
    return row <= 0 ? juce::String() : browser.categories[row - 1];
}

void TarnlightPresetBrowser::CategoryModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    // ListBox may ask for rows past the end to be painted.
    if (!juce::isPositiveAndBelow (row, getNumRows()))
        return;
    const auto selected = categoryOfRow (row) == browser.view.category;
    if (selected)
    {
        g.setColour (alphaByte (palette::accent, 41));
        g.fillRoundedRectangle (rowHighlight (width, height), 3.0f);
    }
    g.setColour (selected ? palette::accentLight : palette::textSecondary);
    g.setFont (serifFont (13.0f));
    g.drawFittedText (getNameForRow (row), { 8, 0, std::max (0, width - 12), height }, juce::Justification::centredLeft,
                      1, 0.8f);
}

void TarnlightPresetBrowser::CategoryModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (juce::isPositiveAndBelow (row, getNumRows()))
        browser.setCategory (categoryOfRow (row));
}

juce::String TarnlightPresetBrowser::CategoryModel::getNameForRow (int row)
{
    return row == 0 ? juce::String ("All") : categoryOfRow (row);
}

//==============================================================================
class TarnlightPresetBrowser::PresetModel::Row : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit Row (PresetModel& owner)
        : model (owner)
    {
    }

    // The list reuses row components for other rows while scrolling, so the row, the selection and
    // the tooltip are all set anew. The tooltip gives the full name, which may be shortened when
    // painted.
    void update (int newRow, bool isSelected)
    {
        row = newRow;
        selected = isSelected;
        const auto* entry = model.entryOfRow (row);
        setTooltip (entry != nullptr ? entry->name : juce::String());
        repaint();
    }

    void paint (juce::Graphics& g) override { model.paintRow (g, row, getWidth(), getHeight(), selected); }

    // The first press of a double click has loaded the row already: the second
    // press and the double click itself only close the browser (unless the load
    // failed, whose message stays in view).
    void mouseDown (const juce::MouseEvent& event) override
    {
        // A press at x = 15 toggles the star, one at 21.5 or 60 loads the row; of the last two,
        // only a double click at 60 also closes the browser.
        if (event.position.x <= starZoneRight)
            model.browser.toggleFavourite (row);
        else if (event.getNumberOfClicks() <= 1)
            model.browser.loadRow (row);
    }

    void mouseDoubleClick (const juce::MouseEvent& event) override
    {
        if (event.position.x < nameZoneLeft || model.browser.isStatusError())
            return;
        model.browser.close();
    }

private:
    PresetModel& model;
    int row = -1;
    bool selected = false;
};

TarnlightPresetBrowser::PresetModel::PresetModel (TarnlightPresetBrowser& owner)
    : browser (owner)
{
}

int TarnlightPresetBrowser::PresetModel::getNumRows() { return static_cast<int> (browser.rows.size()); }

const presets::PresetEntry* TarnlightPresetBrowser::PresetModel::entryOfRow (int row)
{
    if (!juce::isPositiveAndBelow (row, getNumRows()))
        return nullptr;
    // rows holds indices into the manager's entries: with rows { 4, 9 }, row 1 gives entries[9].
    // Both steps are checked, so an index left over from a longer entry list gives null.
    const auto index = browser.rows[static_cast<size_t> (row)];
    const auto& entries = browser.manager.entries();
    return juce::isPositiveAndBelow (index, static_cast<int> (entries.size())) ? &entries[static_cast<size_t> (index)]
                                                                               : nullptr;
}

// The row components paint the rows.
void TarnlightPresetBrowser::PresetModel::paintListBoxItem (int, juce::Graphics&, int, int, bool) {}

juce::Component* TarnlightPresetBrowser::PresetModel::refreshComponentForRow (int row, bool isRowSelected,
                                                                              juce::Component* existing)
{
    auto* component = dynamic_cast<Row*> (existing);
    if (component == nullptr)
    {
        // The list hands over ownership of existing: it is either returned for reuse or deleted
        // here, and a new one then belongs to the list.
        delete existing;
        component = new Row (*this);
    }
    component->update (row, isRowSelected);
    return component;
}

void TarnlightPresetBrowser::PresetModel::selectedRowsChanged (int)
{
    // Selecting does not load by itself; Row::mouseDown() and PresetList::keyPressed() do that.
    // The selected row can therefore differ from the current preset, and paintRow() marks the two
    // differently.
    browser.updateButtons();
    browser.repaint();
}

juce::String TarnlightPresetBrowser::PresetModel::getNameForRow (int row)
{
    const auto* entry = entryOfRow (row);
    return entry != nullptr ? entry->name : juce::String();
}

void TarnlightPresetBrowser::PresetModel::paintRow (juce::Graphics& g, int row, int width, int height,
                                                    bool rowIsSelected)
{
    const auto* entry = entryOfRow (row);
    if (entry == nullptr)
        return;

    const auto isCurrent = entry->key == browser.manager.currentKey();
    if (rowIsSelected || isCurrent)
    {
        g.setColour (alphaByte (palette::accent, rowIsSelected ? 51 : 26));
        g.fillRoundedRectangle (rowHighlight (width, height), 3.0f);
    }

    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    juce::Path star;
    // The star spans about x = 6 to 17, within the starZoneRight of 21 that takes its clicks.
    star.addStar ({ 11.5f, h * 0.5f }, 5, 2.42f, 5.5f);
    if (browser.manager.isFavourite (entry->key))
    {
        g.setColour (palette::accent);
        g.fillPath (star);
    }
    else
    {
        g.setColour (alphaByte (palette::textMuted, 140));
        g.strokePath (star, juce::PathStrokeType (1.0f));
    }

    constexpr float margin = 8.0f;
    // right is the edge still free; it moves left past each part drawn, and the name gets what
    // remains. At width 320 with all categories shown, a user preset's tag spans 272 to 312, its
    // category 136 to 264 and its name 24 to 128.
    auto right = w - margin;
    if (entry->kind == presets::PresetKind::user)
    {
        constexpr float tagWidth = 40.0f;
        g.setColour (palette::textMuted);
        drawTrackedText (g, "USER", { right - tagWidth, 0.0f, tagWidth, h }, withTracking (serifFont (8.5f), 0.3f),
                         juce::Justification::centredRight);
        right -= tagWidth + margin;
    }
    // With one category chosen the label would just repeat that choice, so it shows only for all
    // categories, and only if the row is wide enough.
    if (browser.view.category.isEmpty() && entry->category.isNotEmpty() && width > 300)
    {
        const auto categoryWidth = std::min (w * 0.4f, 220.0f);
        g.setColour (palette::textMuted);
        g.setFont (serifFont (12.0f, juce::Font::italic));
        g.drawFittedText (entry->category,
                          juce::Rectangle<float> (right - categoryWidth, 0.0f, categoryWidth, h).toNearestInt(),
                          juce::Justification::centredRight, 1, 0.8f);
        right -= categoryWidth + margin;
    }

    constexpr float nameLeft = 24.0f;
    g.setColour (isCurrent ? palette::accentLight : palette::textPrimary);
    g.setFont (serifFont (14.0f));
    g.drawFittedText (entry->name,
                      juce::Rectangle<float> (nameLeft, 0.0f, std::max (0.0f, right - nameLeft), h).toNearestInt(),
                      juce::Justification::centredLeft, 1, 0.85f);
}

//==============================================================================
TarnlightPresetBrowser::PresetList::PresetList (TarnlightPresetBrowser& owner, PresetModel& listModel)
    : juce::ListBox ("Presets", &listModel)
    , browser (owner)
{
}

bool TarnlightPresetBrowser::PresetList::keyPressed (const juce::KeyPress& key)
{
    // While a form is open the list neither moves nor loads: the form is about the current preset.
    if (browser.getFormMode() != FormMode::none)
        return false;
    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        browser.close();
        return true;
    }
    // A handled key need not move the selection, such as Up on the first row; without the
    // comparison it would load the same preset again.
    const auto before = getSelectedRow();
    const auto handled = juce::ListBox::keyPressed (key);
    const auto after = getSelectedRow();
    if (handled && after >= 0 && after != before)
        browser.loadRow (after);
    return handled;
}
} // namespace qrl::tarn
