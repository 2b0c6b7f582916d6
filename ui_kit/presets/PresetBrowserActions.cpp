/*
 * Carries out the browser's save, rename, delete, import, export and restore actions and reports
 * their outcome in the status line. The begin methods prepare the form and set formMode;
 * confirmForm() later reads the fields, targetKey and the mode back and calls the manager. On
 * failure the form stays open, on success it closes and the list is refreshed. Import and export
 * need no form: they hand a callback to presentFileChooser(), which runs it once a file has been
 * chosen.
 */
#include "ui_kit/presets/TarnlightPresetBrowser.h"

#include "ui_kit/TarnlightPalette.h"

namespace qrl::tarn
{
namespace
{
    const juce::String presetPattern{ "*.tlpreset" };

    juce::File documentsFolder() { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }
} // namespace

void TarnlightPresetBrowser::saveCurrent()
{
    const auto result = manager.save();
    if (result.code == presets::PresetResult::readOnly)
    {
        // beginSaveAs() clears the status line, so the explanation has to be set after it or it
        // would be wiped at once.
        beginSaveAs();
        setStatus ("Factory presets are read-only: save your settings as a new user preset.", false);
        return;
    }
    setStatus (result.message, !result.succeeded());
    refreshList (false);
}

void TarnlightPresetBrowser::beginSaveAs()
{
    setStatus ({}, false);

    categoryBox.clear (juce::dontSendNotification);
    // ComboBox items need text, so empty category names are dropped. Item ids start at 1 because 0
    // stands for no selection.
    auto choices = manager.categories();
    choices.removeEmptyStrings();
    if (!choices.contains ("User"))
        choices.add ("User");
    categoryBox.addItemList (choices, 1);

    // Unless the current preset is a user preset, the form starts with an empty name and the
    // category "User".
    juce::String name, category ("User"), description;
    if (manager.isCurrentUser())
        if (const auto* entry = manager.findEntry (manager.currentKey()))
        {
            name = entry->name;
            category = entry->category;
            description = entry->description;
        }
    nameField.setText (name, juce::dontSendNotification);
    nameField.setTextToShowWhenEmpty ("Preset name", palette::textMuted);
    categoryBox.setText (category, juce::dontSendNotification);
    descriptionField.setText (description, juce::dontSendNotification);

    setFormMode (FormMode::saveAs);
    nameField.grabKeyboardFocus();
    nameField.selectAll();
}

void TarnlightPresetBrowser::beginRename()
{
    const auto* entry = shownEntry();
    if (entry == nullptr || entry->kind != presets::PresetKind::user)
        return;
    // confirmForm() works on this key, so the rename still hits this preset if another one is
    // shown by then.
    targetKey = entry->key;
    nameField.setText (entry->name, juce::dontSendNotification);
    setFormMode (FormMode::rename);
    nameField.grabKeyboardFocus();
    nameField.selectAll();
}

void TarnlightPresetBrowser::beginDelete()
{
    const auto* entry = shownEntry();
    if (entry == nullptr || entry->kind != presets::PresetKind::user)
        return;
    targetKey = entry->key;
    confirmText = "Delete \"" + entry->name + "\"? The preset file is removed and this cannot be undone.";
    setStatus ({}, false);
    setFormMode (FormMode::confirmDelete);
}

void TarnlightPresetBrowser::confirmForm()
{
    const auto mode = formMode;
    presets::PresetResult result;
    if (mode == FormMode::saveAs || mode == FormMode::confirmOverwrite)
    {
        presets::PresetInfo info;
        info.name = nameField.getText();
        info.category = categoryBox.getText();
        info.description = descriptionField.getText();
        // The form has no fields for these: a preset saved from a user preset keeps them.
        if (manager.isCurrentUser())
            if (const auto* entry = manager.findEntry (manager.currentKey()))
            {
                info.intendedUse = entry->intendedUse;
                info.author = entry->author;
            }
        // The first attempt passes false. If the name is taken, the form turns into a question;
        // confirming that runs this method again in confirmOverwrite mode, which reads the fields
        // afresh and passes true.
        result = manager.saveAs (info, mode == FormMode::confirmOverwrite);
        if (result.code == presets::PresetResult::nameTaken && mode == FormMode::saveAs)
        {
            confirmText = result.message + " Overwrite it with the current settings?";
            setFormMode (FormMode::confirmOverwrite);
            return;
        }
    }
    else if (mode == FormMode::rename)
        result = manager.rename (targetKey, nameField.getText());
    else if (mode == FormMode::confirmDelete)
        result = manager.remove (targetKey);
    else
        return;

    if (!result.succeeded())
    {
        // The form stays open so that the input can be corrected. A failed overwrite returns to
        // saveAs, where a name that is still taken brings up the question again.
        setStatus (result.message, true);
        if (mode == FormMode::confirmOverwrite)
            setFormMode (FormMode::saveAs);
        return;
    }
    setFormMode (FormMode::none);
    setStatus (result.message, false);
    refreshList (true);
    // The focus may still be in a field of the closed form. JUCE expects a component to be on
    // screen when it takes the focus.
    if (isShowing())
        grabKeyboardFocus();
}

void TarnlightPresetBrowser::importPreset()
{
    FileRequest request;
    request.title = "Import " + manager.productInfo().displayName + " preset";
    request.initialFile = documentsFolder();
    request.pattern = presetPattern;
    presentFileChooser (request,
                        [this] (const juce::File& file)
                        {
                            const auto result = manager.importPreset (file);
                            setStatus (result.message, !result.succeeded());
                            refreshList (true);
                        });
}

void TarnlightPresetBrowser::exportPreset()
{
    const auto* entry = shownEntry();
    if (entry == nullptr)
        return;
    // The dialog answers later, when the entry may have moved or gone, so the callback holds a
    // copy of the key instead of the pointer.
    const auto key = entry->key;
    FileRequest request;
    request.title = "Export preset";
    request.initialFile = documentsFolder().getChildFile (
        presets::PresetManager::safeFileName (manager.productInfo().name + " - " + entry->name) + ".tlpreset");
    request.pattern = presetPattern;
    request.saving = true;
    presentFileChooser (request,
                        [this, key] (const juce::File& file)
                        {
                            const auto result = manager.exportPreset (key, file);
                            setStatus (result.message, !result.succeeded());
                            repaint();
                        });
}

void TarnlightPresetBrowser::restoreUnsavedEdits()
{
    manager.restoreUnsavedEdits();
    setStatus (manager.lastMessage(), false);
    refreshList (false);
}

void TarnlightPresetBrowser::presentFileChooser (const FileRequest& request,
                                                 std::function<void (const juce::File&)> onChosen)
{
    // When chooseFile is set it handles the whole request and no JUCE dialog opens.
    if (chooseFile)
    {
        chooseFile (request, std::move (onChosen));
        return;
    }

    // launchAsync() returns at once, so the chooser has to live on as a member until the dialog is
    // done.
    fileChooser = std::make_unique<juce::FileChooser> (request.title, request.initialFile, request.pattern);
    const auto chooserFlags =
        juce::FileBrowserComponent::canSelectFiles |
        (request.saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                        : juce::FileBrowserComponent::openMode);
    fileChooser->launchAsync (chooserFlags,
                              [safeThis = juce::Component::SafePointer<TarnlightPresetBrowser> (this),
                               callback = std::move (onChosen)] (const juce::FileChooser& chooser)
                              {
                                  // Cancelling gives an empty File and ends here. The browser may
                                  // be gone by the time of the answer, and the callbacks above
                                  // hold a plain this, so safeThis is checked first.
                                  const auto chosen = chooser.getResult();
                                  if (safeThis != nullptr && chosen != juce::File())
                                      callback (chosen);
                              });
}
} // namespace qrl::tarn
