#pragma once

#include "presets/PresetManager.h"
#include "ui_kit/TarnlightTextButton.h"
#include "ui_kit/presets/PresetView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace qrl::tarn
{
// The overlay in which the user finds, loads, saves, renames, deletes, imports and exports presets and
// marks favourites. It works only through the preset manager, shows every message it returns unchanged,
// and while open polls the manager every 125 ms. Message thread only.
class TarnlightPresetBrowser : public juce::Component, private juce::Timer
{
public:
    // Which form the details column shows.
    struct FormMode
    {
        static constexpr int none = 0;
        static constexpr int saveAs = 1;
        static constexpr int rename = 2;
        static constexpr int confirmDelete = 3;
        static constexpr int confirmOverwrite = 4;
    };

    // What an import or export asks the user for.
    struct FileRequest
    {
        juce::String title;
        juce::File initialFile; // a folder to start in, or a proposed file
        juce::String pattern;
        bool saving = false; // saving asks before overwriting
    };
    using FileChooserFunction =
        std::function<void (const FileRequest& request, std::function<void (const juce::File& chosen)> onChosen)>;

    TarnlightPresetBrowser (presets::PresetManager& manager, PresetView& view);
    ~TarnlightPresetBrowser() override;

    // Run whenever the browser hides itself.
    std::function<void()> onClose;

    // Presents file choosers; by default an asynchronous juce::FileChooser. onChosen is not called when the
    // user cancels.
    FileChooserFunction chooseFile;

    // Rescans the manager, shows the view's search text and the list with the current preset, shows the
    // browser in front with the search field focused and starts polling.
    void open();
    // Stops polling, hides, calls onClose.
    void close();

    // Re-runs the search of the view and selects the current preset's row.
    void refreshList (bool scrollToCurrent);
    void setFormMode (int mode);
    // Loads the preset of a row of the preset list.
    void loadRow (int row);
    // Shows a result message in the status line.
    void showStatus (const juce::String& message, bool isError);
    // One polling tick: when the current preset, its modified mark or the unsaved-edits offer changed since
    // the last tick, shows the list again (unless a form is open).
    void poll();

    const std::vector<int>& getRows() const noexcept { return rows; }
    int getFormMode() const noexcept { return formMode; }
    const juce::String& getStatus() const noexcept { return status; }
    bool isStatusError() const noexcept { return statusIsError; }
    const juce::String& getConfirmText() const noexcept { return confirmText; }
    const juce::String& getTargetKey() const noexcept { return targetKey; }
    // The entry of the details column: the selected row's, else the current preset's; null when none.
    const presets::PresetEntry* shownEntry();

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    class CategoryModel;
    class PresetModel;
    class PresetList;

    void timerCallback() override;

    void updateButtons();
    void layoutColumns();
    void selectRowSilently (int row);
    int rowOfCurrentPreset() const;
    void setStatus (const juce::String& message, bool isError);
    void setFilter (int filter);
    void setCategory (const juce::String& category);
    void toggleFavourite (int row);

    void saveCurrent();
    void beginSaveAs();
    void beginRename();
    void beginDelete();
    void confirmForm();
    void importPreset();
    void exportPreset();
    void restoreUnsavedEdits();
    void presentFileChooser (const FileRequest& request, std::function<void (const juce::File&)> onChosen);

    void paintDetails (juce::Graphics& g, juce::Rectangle<float> area);
    void paintEntryDetails (juce::Graphics& g, juce::Rectangle<float> area, const presets::PresetEntry& entry);

    presets::PresetManager& manager;
    PresetView& view;

    juce::StringArray categories;
    std::vector<int> rows;
    int formMode = FormMode::none;
    juce::String targetKey;
    juce::String confirmText;
    juce::String status;
    bool statusIsError = false;

    juce::String seenKey;
    bool seenModified = false;
    bool seenUnsavedEdits = false;

    std::unique_ptr<CategoryModel> categoryModel;
    std::unique_ptr<PresetModel> presetModel;

    juce::TextEditor searchField;
    std::array<std::unique_ptr<TarnlightTextButton>, 4> filterButtons;
    TarnlightTextButton closeButton{ "X", 11.0f };
    std::unique_ptr<juce::ListBox> categoryList;
    std::unique_ptr<PresetList> presetList;

    TarnlightTextButton saveButton{ "SAVE", 9.5f };
    TarnlightTextButton saveAsButton{ "SAVE AS", 9.5f };
    TarnlightTextButton renameButton{ "RENAME", 9.5f };
    TarnlightTextButton deleteButton{ "DELETE", 9.5f };
    TarnlightTextButton importButton{ "IMPORT", 9.5f };
    TarnlightTextButton exportButton{ "EXPORT", 9.5f };
    TarnlightTextButton restoreButton{ "RESTORE UNSAVED EDITS", 9.5f };
    TarnlightTextButton confirmButton{ "SAVE", 9.5f };
    TarnlightTextButton cancelButton{ "CANCEL", 9.5f };

    juce::TextEditor nameField;
    juce::ComboBox categoryBox;
    juce::TextEditor descriptionField;

    std::unique_ptr<juce::FileChooser> fileChooser;

    juce::Rectangle<float> categoryColumn, presetColumn, detailsColumn, detailsTextArea, statusArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnlightPresetBrowser)
};
} // namespace qrl::tarn
