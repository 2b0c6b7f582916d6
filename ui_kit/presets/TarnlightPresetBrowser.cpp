/*
 * Builds the preset browser's controls and keeps its lists, selection, buttons and form in step
 * with the preset manager. Clicks, keys and typed text change the shared view or call the manager;
 * refreshList then searches again and selects the current preset's row. rows holds the manager's
 * entry indices in display order, so a row number is good only until the next search. formMode
 * decides which controls are visible and whether polling may rebuild the list.
 */
#include "ui_kit/presets/TarnlightPresetBrowser.h"

#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/presets/PresetBrowserLists.h"

namespace qrl::tarn
{
namespace
{
    constexpr int pollIntervalMs = 125;
    // Both limits are character counts given to the text editors as input restrictions, so typing
    // or pasting beyond them is cut at the field.
    constexpr int maxNameLength = 64;
    constexpr int maxDescriptionLength = 600;
} // namespace

TarnlightPresetBrowser::TarnlightPresetBrowser (presets::PresetManager& presetManager, PresetView& presetView)
    : manager (presetManager)
    , view (presetView)
    , categoryModel (std::make_unique<CategoryModel> (*this))
    , presetModel (std::make_unique<PresetModel> (*this))
{
    setTitle ("Preset browser");
    setWantsKeyboardFocus (true);

    styleTextField (searchField, 13.5f);
    searchField.setTitle ("Search presets");
    searchField.setJustification (juce::Justification::centredLeft);
    searchField.setTextToShowWhenEmpty ("Search name, category, description", palette::textMuted);
    searchField.onTextChange = [this]
    {
        view.query = searchField.getText();
        refreshList (false);
    };
    searchField.onReturnKey = [this]
    {
        // Return loads the top hit and leaves the browser open; with no hits it does nothing.
        if (!rows.empty())
            loadRow (0);
    };
    searchField.onEscapeKey = [this] { close(); };
    addAndMakeVisible (searchField);

    // A name's position is the number its button stores in view.filter, and refreshList highlights
    // the button by the same index: FAVOURITES stores 3. Keep this order in agreement with
    // presets::ListFilter.
    const char* filterNames[] = { "ALL", "FACTORY", "USER", "FAVOURITES" };
    for (int i = 0; i < 4; ++i)
    {
        auto& button = filterButtons[static_cast<size_t> (i)];
        button = std::make_unique<TarnlightTextButton> (filterNames[i], 9.5f);
        button->onClick = [this, i] { setFilter (i); };
        addAndMakeVisible (*button);
    }

    closeButton.flat = true;
    closeButton.setTitle ("Close preset browser");
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);

    categoryList = std::make_unique<juce::ListBox> ("Categories", categoryModel.get());
    categoryList->setRowHeight (22);
    categoryList->setTitle ("Categories");
    presetList = std::make_unique<PresetList> (*this, *presetModel);
    presetList->setRowHeight (24);
    presetList->setTitle ("Presets");
    // The cast gives both elements of the braced list one pointer type, which the loop needs.
    for (auto* list : { categoryList.get(), static_cast<juce::ListBox*> (presetList.get()) })
    {
        list->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        list->setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
        list->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, palette::outline);
        addAndMakeVisible (*list);
    }

    saveButton.onClick = [this] { saveCurrent(); };
    saveAsButton.onClick = [this] { beginSaveAs(); };
    renameButton.onClick = [this] { beginRename(); };
    deleteButton.onClick = [this] { beginDelete(); };
    importButton.onClick = [this] { importPreset(); };
    exportButton.onClick = [this] { exportPreset(); };
    restoreButton.onClick = [this] { restoreUnsavedEdits(); };
    confirmButton.onClick = [this] { confirmForm(); };
    cancelButton.onClick = [this] { setFormMode (FormMode::none); };
    // Added without being shown, because setFormMode alone decides which of these are visible.
    for (auto* button : { &saveButton, &saveAsButton, &renameButton, &deleteButton, &importButton, &exportButton,
                          &restoreButton, &confirmButton, &cancelButton })
        addChildComponent (*button);

    styleTextField (nameField, 14.0f);
    nameField.setTitle ("Preset name");
    nameField.setJustification (juce::Justification::centredLeft);
    nameField.setInputRestrictions (maxNameLength);
    nameField.onReturnKey = [this] { confirmForm(); };
    nameField.onEscapeKey = [this] { setFormMode (FormMode::none); };
    addChildComponent (nameField);

    categoryBox.setTitle ("Category");
    categoryBox.setTextWhenNothingSelected ("Category");
    categoryBox.setEditableText (true);
    addChildComponent (categoryBox);

    styleTextField (descriptionField, 13.0f);
    descriptionField.setTitle ("Description");
    descriptionField.setMultiLine (true, true);
    // Return starts a new line here, so unlike in nameField it does not confirm the form.
    descriptionField.setReturnKeyStartsNewLine (true);
    descriptionField.setInputRestrictions (maxDescriptionLength);
    descriptionField.onEscapeKey = [this] { setFormMode (FormMode::none); };
    descriptionField.setTextToShowWhenEmpty ("Description (optional)", palette::textMuted);
    addChildComponent (descriptionField);

    // Must come last: it reaches shownEntry through updateButtons, which needs presetModel and
    // presetList. formMode is already none, so no form counts as closing and no search runs yet.
    setFormMode (FormMode::none);
}

TarnlightPresetBrowser::~TarnlightPresetBrowser()
{
    stopTimer();
    // The list boxes hold plain pointers to the models, so they let go of them before any member
    // is destroyed.
    categoryList->setModel (nullptr);
    presetList->setModel (nullptr);
}

void TarnlightPresetBrowser::open()
{
    manager.refresh();
    // Set without notification, since onTextChange would otherwise run a search of its own.
    searchField.setText (view.query, juce::dontSendNotification);
    setFormMode (FormMode::none);
    setStatus ({}, false); // what an earlier visit said is no longer news
    refreshList (true);
    // The browser has to be showing before the search field can take keyboard focus.
    setVisible (true);
    toFront (true);
    searchField.grabKeyboardFocus();
    // Recorded before the timer starts, so the first tick does not take the state just shown for a
    // change.
    seenKey = manager.currentKey();
    seenModified = manager.isModified();
    seenUnsavedEdits = manager.hasUnsavedEdits();
    startTimer (pollIntervalMs);
}

void TarnlightPresetBrowser::close()
{
    stopTimer();
    // Hidden before onClose runs, so the callback already finds the browser closed. An open form
    // is left as it is; open resets it.
    setVisible (false);
    if (onClose)
        onClose();
}

void TarnlightPresetBrowser::refreshList (bool scrollToCurrent)
{
    // Categories come first: if the chosen one has gone, the view falls back to no category before
    // the search, instead of filtering by something the list no longer offers.
    categories = manager.categories();
    if (view.category.isNotEmpty() && !categories.contains (view.category))
        view.category.clear();

    rows = manager.search (view.query, view.category, view.listFilter());

    for (size_t i = 0; i < filterButtons.size(); ++i)
        filterButtons[i]->setSelected (static_cast<int> (i) == view.filter);
    categoryList->updateContent();
    categoryList->repaint();
    presetList->updateContent();

    // Selecting waits until updateContent has told the list its new row count, because a ListBox
    // ignores rows beyond the count it knows.
    const auto row = rowOfCurrentPreset();
    selectRowSilently (row);
    if (row >= 0 && scrollToCurrent)
        presetList->scrollToEnsureRowIsOnscreen (row);
    presetList->repaint();

    updateButtons();
    repaint();
}

int TarnlightPresetBrowser::rowOfCurrentPreset() const
{
    const auto index = manager.indexOfKey (manager.currentKey());
    if (index < 0)
        return -1;
    // Turns the manager's index into a row: with rows {4, 9, 12}, index 9 gives row 1, while index
    // 7 gives -1 because the search or filter hides that preset.
    const auto found = std::find (rows.begin(), rows.end(), index);
    return found == rows.end() ? -1 : static_cast<int> (found - rows.begin());
}

// Selecting a row by code never loads: loads come from clicks, keys and the search field only.
void TarnlightPresetBrowser::selectRowSilently (int row)
{
    // The first true stops the list from scrolling, so refreshList scrolls itself when asked; the
    // second drops any earlier selection.
    if (row < 0)
        presetList->deselectAllRows();
    else
        presetList->selectRow (row, true, true);
}

// When the current preset is filtered out of the list no row is selected, and the fallback keeps
// the details and buttons working on it. The pointer belongs to the manager's entries and may not
// outlive a load, so copy the key before calling one.
const presets::PresetEntry* TarnlightPresetBrowser::shownEntry()
{
    if (const auto* entry = presetModel->entryOfRow (presetList->getSelectedRow()))
        return entry;
    const auto key = manager.currentKey();
    return key.isEmpty() ? nullptr : manager.findEntry (key);
}

void TarnlightPresetBrowser::loadRow (int row)
{
    const auto* entry = presetModel->entryOfRow (row);
    if (entry == nullptr)
        return;
    const auto key = entry->key; // loading may rebuild the entries
    const auto result = manager.load (key);
    // A failed load still selects the row, so the error in the status line stands beside the
    // preset it concerns.
    setStatus (result.message, !result.succeeded());
    selectRowSilently (row);
    updateButtons();
    repaint();
}

void TarnlightPresetBrowser::toggleFavourite (int row)
{
    const auto* entry = presetModel->entryOfRow (row);
    if (entry == nullptr)
        return;
    const auto key = entry->key;
    manager.setFavourite (key, !manager.isFavourite (key));
    // Under the favourites filter a change of mark alters which rows belong in the list, so it is
    // searched again; otherwise repainting the one row is enough.
    if (view.filter == static_cast<int> (presets::ListFilter::favourites))
        refreshList (false);
    else
        presetList->repaintRow (row);
}

void TarnlightPresetBrowser::setFilter (int filter)
{
    view.filter = filter;
    refreshList (false);
}

void TarnlightPresetBrowser::setCategory (const juce::String& category)
{
    view.category = category;
    refreshList (false);
}

void TarnlightPresetBrowser::setStatus (const juce::String& message, bool isError)
{
    status = message;
    statusIsError = isError;
    repaint();
}

void TarnlightPresetBrowser::showStatus (const juce::String& message, bool isError) { setStatus (message, isError); }

// SAVE depends on the current preset, but RENAME, DELETE and EXPORT depend on the shown entry,
// which can be another selected row. With a factory preset current and a user preset selected,
// RENAME is enabled whatever the state of SAVE.
void TarnlightPresetBrowser::updateButtons()
{
    const auto* entry = shownEntry();
    const auto isUserEntry = entry != nullptr && entry->kind == presets::PresetKind::user;
    saveButton.setEnabled (manager.isCurrentUser());
    renameButton.setEnabled (isUserEntry);
    deleteButton.setEnabled (isUserEntry);
    exportButton.setEnabled (entry != nullptr);
    restoreButton.setVisible (formMode == FormMode::none && manager.hasUnsavedEdits());
}

void TarnlightPresetBrowser::setFormMode (int mode)
{
    // Worked out before formMode is overwritten, as it needs the old mode. Going from none to none
    // is not a closing and skips the refresh at the end.
    const auto closingForm = formMode != FormMode::none && mode == FormMode::none;
    formMode = mode;
    const auto noForm = mode == FormMode::none;
    for (auto* button : { &saveButton, &saveAsButton, &renameButton, &deleteButton, &importButton, &exportButton })
        button->setVisible (noForm);
    restoreButton.setVisible (noForm && manager.hasUnsavedEdits());
    confirmButton.setVisible (!noForm);
    cancelButton.setVisible (!noForm);
    nameField.setVisible (mode == FormMode::saveAs || mode == FormMode::rename);
    categoryBox.setVisible (mode == FormMode::saveAs);
    descriptionField.setVisible (mode == FormMode::saveAs);

    if (mode == FormMode::confirmDelete)
        confirmButton.setText ("DELETE");
    else if (mode == FormMode::confirmOverwrite)
        confirmButton.setText ("OVERWRITE");
    else if (mode == FormMode::rename)
        confirmButton.setText ("RENAME");
    else
        confirmButton.setText ("SAVE");

    // Switching forms leaves the browser's size unchanged, so JUCE would not call resized on its
    // own.
    resized();
    if (noForm)
        updateButtons();
    repaint();

    // Back from a form: the list, its scroll and the details show the current preset again.
    if (closingForm)
        refreshList (true);
}

void TarnlightPresetBrowser::timerCallback() { poll(); }

void TarnlightPresetBrowser::poll()
{
    const auto key = manager.currentKey();
    const auto modified = manager.isModified();
    const auto unsaved = manager.hasUnsavedEdits();
    if (key == seenKey && modified == seenModified && unsaved == seenUnsavedEdits)
        return;
    // Stored even while a form is open, when the refresh is skipped. Later ticks then see no
    // difference, and the list catches up through the refresh in setFormMode when the form closes.
    seenKey = key;
    seenModified = modified;
    seenUnsavedEdits = unsaved;
    if (formMode == FormMode::none)
        refreshList (false);
}

// Escape backs out one level at a time: with a form open the first press closes the form and the
// second the browser. Return closes the browser without loading anything, and with a form open it
// is reported as unhandled.
bool TarnlightPresetBrowser::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        if (formMode != FormMode::none)
            setFormMode (FormMode::none);
        else
            close();
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::returnKey) && formMode == FormMode::none)
    {
        close();
        return true;
    }
    return false;
}
} // namespace qrl::tarn
