#pragma once

// The browser's two list models and its preset list box; private to the browser's sources.

#include "ui_kit/presets/TarnlightPresetBrowser.h"

namespace qrl::tarn
{
// Row 0 is "All", row i the (i - 1)-th category. The highlighted row follows the view, not the list's
// own selection.
class TarnlightPresetBrowser::CategoryModel : public juce::ListBoxModel
{
public:
    explicit CategoryModel (TarnlightPresetBrowser& owner);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    juce::String getNameForRow (int row) override;

private:
    juce::String categoryOfRow (int row) const;

    TarnlightPresetBrowser& browser;
};

// One row per entry of the browser's rows. Each row is a component of its own, so that a click on the
// star toggles the favourite without moving the selection.
class TarnlightPresetBrowser::PresetModel : public juce::ListBoxModel
{
public:
    explicit PresetModel (TarnlightPresetBrowser& owner);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::String getNameForRow (int row) override;

    // Draws one row; shared by the row components.
    void paintRow (juce::Graphics& g, int row, int width, int height, bool rowIsSelected);
    const presets::PresetEntry* entryOfRow (int row);

    // Where a click toggles the favourite instead of loading.
    static constexpr float starZoneRight = 21.0f;
    static constexpr float nameZoneLeft = 22.0f;

    TarnlightPresetBrowser& browser;

private:
    class Row;
};

// The preset list: a keyboard move of the selection loads the newly selected preset; Return closes the
// browser. While a form is open it ignores keys.
class TarnlightPresetBrowser::PresetList : public juce::ListBox
{
public:
    PresetList (TarnlightPresetBrowser& owner, PresetModel& listModel);

    bool keyPressed (const juce::KeyPress& key) override;

private:
    TarnlightPresetBrowser& browser;
};
} // namespace qrl::tarn
