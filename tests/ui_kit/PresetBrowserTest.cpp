/*
 * Drives the preset browser the way a user would, through clicks, typing and key presses, and
 * checks the visible lists, the status line, the manager's current preset and the files on disk
 * against one another. Most tests start from an open browser with five factory and two user
 * presets and "Init" current, so row and category numbers refer to that fixed order. Steps within
 * a test build on the state left by earlier ones, such as the filter, the search text or the
 * current preset, so reordering them changes what the later checks mean.
 */
#include "PresetUiTestSupport.h"

#include "ui_kit/presets/PresetDetailsText.h"

namespace
{
using presetuitest::PresetUiHarness;
using qrl::presets::PresetResult;
using FormMode = qrl::tarn::TarnlightPresetBrowser::FormMode;

// Builds the expected list as a StringArray, so order, letter case and length all count in the
// comparison.
juce::StringArray names (std::initializer_list<const char*> list)
{
    juce::StringArray result;
    for (auto* n : list)
        result.add (n);
    return result;
}

// Rows with no filter set: 0 Init, 1 Crunchy, 2 Heavy, 3 Bright, 4 Odd, 5 "alpha 2", 6 "Alpha 10".
// Category rows: 0 All, 1 Drive, 2 Clean, 3 Ambient, 4 User, 5 Mine.
struct OpenBrowser : PresetUiHarness
{
    // Uses EXPECT because ASSERT returns from the function, which a constructor does not allow.
    OpenBrowser()
    {
        EXPECT_TRUE (saveUser ("Alpha 10", "Mine").succeeded());
        EXPECT_TRUE (saveUser ("alpha 2").succeeded());
        // Saving makes the new preset current, so Init is loaded again to give every test the same
        // start.
        EXPECT_TRUE (manager().load ("factory:Init").succeeded());
        // Takes the place of the handler set before, so closing the browser now just counts. Tests
        // that look at the bar afterwards refresh it themselves.
        browser().onClose = [this] { ++closes; };
        browser().open();
    }

    int closes = 0;
};

TEST (PresetBrowser, FiltersByButtonCategoryAndSearchText)
{
    OpenBrowser h;
    auto& browser = h.browser();
    EXPECT_EQ (browser.getTitle(), "Preset browser");
    // User presets follow the factory ones in natural order: 2 comes before 10, letter case is
    // ignored, and the order of saving does not matter.
    EXPECT_EQ (h.shownNames(), names ({ "Init", "Crunchy", "Heavy", "Bright", "Odd", "alpha 2", "Alpha 10" }));
    EXPECT_TRUE (h.button ("ALL").isSelected());
    EXPECT_EQ (h.presetList().getSelectedRow(), 0) << "the current preset's row";

    presetuitest::click (h.button ("USER"));
    // The view keeps the filter as a number, 2 for user presets, which the preset bar's stepping
    // reads too.
    EXPECT_EQ (h.ui.view().filter, 2);
    EXPECT_TRUE (h.button ("USER").isSelected());
    EXPECT_FALSE (h.button ("ALL").isSelected());
    EXPECT_EQ (h.shownNames(), names ({ "alpha 2", "Alpha 10" }));
    EXPECT_EQ (h.presetList().getSelectedRow(), -1) << "the current preset is not listed";

    presetuitest::click (h.button ("FACTORY"));
    EXPECT_EQ (h.shownNames(), names ({ "Init", "Crunchy", "Heavy", "Bright", "Odd" }));
    presetuitest::click (h.button ("FAVOURITES"));
    // No favourites have been set, and the browser shows that as an empty list.
    EXPECT_TRUE (h.shownNames().isEmpty());
    presetuitest::click (h.button ("ALL"));

    // Category rows: "All", then the categories in presentation order.
    EXPECT_EQ (h.categoryList().getModel()->getNumRows(), 6);
    h.clickCategory (1);
    EXPECT_EQ (h.ui.view().category, "Drive");
    EXPECT_EQ (h.shownNames(), names ({ "Crunchy", "Heavy" }));
    h.clickCategory (0);
    // "All" is stored as an empty category.
    EXPECT_EQ (h.ui.view().category, "");

    // Typing filters as it goes; Return loads the first row.
    presetuitest::type (h.searchField(), "ALPHA");
    EXPECT_EQ (h.ui.view().query, "ALPHA");
    EXPECT_EQ (h.shownNames(), names ({ "alpha 2", "Alpha 10" }));
    presetuitest::press (h.searchField(), juce::KeyPress::returnKey);
    EXPECT_EQ (h.manager().currentName(), "alpha 2");
    // The loaded preset is selected at its row in the filtered list, not at its row 5 in the full
    // one.
    EXPECT_EQ (h.presetList().getSelectedRow(), 0);

    // Text that matches nothing empties the list, and Return then does nothing.
    presetuitest::type (h.searchField(), "zzz");
    EXPECT_TRUE (h.shownNames().isEmpty());
    presetuitest::press (h.searchField(), juce::KeyPress::returnKey);
    EXPECT_EQ (h.manager().currentName(), "alpha 2");
    // Return in the search field leaves the browser open, whether or not there was a row to load.
    EXPECT_TRUE (browser.isVisible());

    // Escape in the search field closes the browser; opening again shows the same search.
    presetuitest::press (h.searchField(), juce::KeyPress::escapeKey);
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (h.closes, 1);
    // The query lives on in the view while the browser is closed, and so does its empty result.
    browser.open();
    EXPECT_EQ (h.searchField().getText(), "ALPHAzzz");
    EXPECT_TRUE (h.shownNames().isEmpty());
}

TEST (PresetBrowser, ClicksOnRowsLoadAndStarsToggleFavourites)
{
    OpenBrowser h;
    h.presets.notes = { "Loaded with notes." };

    // The second argument is the x position in the row: 10 hits the star, 100 or 120 the name.
    h.clickRow (1, 100);
    EXPECT_EQ (h.manager().currentName(), "Crunchy");
    EXPECT_EQ (h.browser().getStatus(), "Loaded with notes.");
    EXPECT_EQ (h.presetList().getSelectedRow(), 1);

    // A star click marks the favourite and keeps row and selection where they are.
    h.clickRow (3, 10);
    EXPECT_TRUE (h.manager().isFavourite ("factory:Bright"));
    EXPECT_EQ (h.manager().currentName(), "Crunchy");
    EXPECT_EQ (h.presetList().getSelectedRow(), 1);
    EXPECT_EQ (h.shownNames().size(), 7);
    // Marks Odd as well, so that one favourite is left once Bright is removed below.
    h.clickRow (4, 10);

    presetuitest::click (h.button ("FAVOURITES"));
    EXPECT_EQ (h.shownNames(), names ({ "Bright", "Odd" }));
    // With the favourites filter on, row 0 is Bright; clearing its star takes it out of the list
    // being clicked.
    h.clickRow (0, 10);
    EXPECT_FALSE (h.manager().isFavourite ("factory:Bright"));
    EXPECT_EQ (h.shownNames(), names ({ "Odd" })) << "the row goes at once";
    presetuitest::click (h.button ("ALL"));

    // Keyboard moves load; Return on the list closes.
    h.presetList().selectRow (1);
    presetuitest::press (h.presetList(), juce::KeyPress::downKey);
    EXPECT_EQ (h.manager().currentName(), "Heavy");
    presetuitest::press (h.presetList(), juce::KeyPress::returnKey);
    EXPECT_FALSE (h.browser().isVisible());
    EXPECT_EQ (h.closes, 1);

    // A double click on a name loads it and closes; one on the star does neither.
    h.browser().open();
    // The two presses of a double click set the star and clear it again, which leaves the preset
    // no favourite.
    h.clickRow (5, 10, 2);
    EXPECT_EQ (h.manager().currentName(), "Heavy");
    EXPECT_FALSE (h.manager().isFavourite ("user:alpha 2.tlpreset")) << "each of the two presses toggles";
    EXPECT_TRUE (h.browser().isVisible());
    h.clickRow (5, 120, 2);
    EXPECT_EQ (h.manager().currentName(), "alpha 2");
    EXPECT_FALSE (h.browser().isVisible());
}

TEST (PresetBrowser, ADoubleClickLoadsOnceAndCloses)
{
    OpenBrowser h;
    // Taken after the fixture's own loads and saves, so the difference counts the double click
    // alone.
    const auto before = h.presets.extrasApplied;
    h.clickRow (5, 120, 2); // "alpha 2", a user preset: each load applies its extras
    EXPECT_EQ (h.manager().currentName(), "alpha 2");
    // A double click also delivers a first, single press. One load in total shows that the second
    // press closes without loading again.
    EXPECT_EQ (h.presets.extrasApplied, before + 1);
    EXPECT_FALSE (h.browser().isVisible());

    // When the load fails, the browser stays open with the message.
    h.browser().open();
    // The file is spoiled after it was listed, so the row is still there to click and the failure
    // comes from the load itself.
    ASSERT_TRUE (h.presets.userFile ("Alpha 10.tlpreset").replaceWithText ("not a preset"));
    h.clickRow (6, 120, 2);
    // A failed load must leave the previous preset current.
    EXPECT_EQ (h.manager().currentName(), "alpha 2");
    EXPECT_TRUE (h.browser().isStatusError());
    EXPECT_TRUE (h.browser().isVisible());
}

TEST (PresetBrowser, ArrowKeysDoNotLoadWhileAFormIsOpenAndTheListReturnsToTheCurrentPreset)
{
    OpenBrowser h;
    presetuitest::click (h.button ("SAVE AS"));
    ASSERT_EQ (h.browser().getFormMode(), FormMode::saveAs);
    // The keys go straight to the list, as if it had kept the focus while the form is open.
    // Loading here would change the sound under a half-filled form.
    for (const auto key : { juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::endKey })
        presetuitest::press (h.presetList(), key);
    EXPECT_EQ (h.manager().currentName(), "Init");

    // Moved by hand meanwhile; the form closes: selection, details and scroll show the current preset.
    h.presetList().selectRow (4);
    presetuitest::click (h.button ("CANCEL"));
    EXPECT_EQ (h.browser().getFormMode(), FormMode::none);
    EXPECT_EQ (h.presetList().getSelectedRow(), 0);
    // ASSERT, because the next line dereferences the pointer.
    ASSERT_NE (h.browser().shownEntry(), nullptr);
    EXPECT_EQ (h.browser().shownEntry()->name, "Init");

    // Without a form the keys load again.
    presetuitest::press (h.presetList(), juce::KeyPress::downKey);
    EXPECT_EQ (h.manager().currentName(), "Crunchy");
}

TEST (PresetBrowser, SaveAsAsksBeforeOverwritingAnExistingName)
{
    OpenBrowser h;
    // Changes a parameter so that the file written later differs from the one the fixture saved.
    h.presets.processor.setReal ("drive", 70.0f);

    presetuitest::click (h.button ("SAVE AS"));
    EXPECT_EQ (h.browser().getFormMode(), FormMode::saveAs);
    // With a factory preset current, the name starts empty and the category is "User", not the
    // factory preset's own.
    EXPECT_EQ (h.nameField().getText(), "");
    EXPECT_EQ (h.categoryBox().getText(), "User");
    EXPECT_TRUE (h.nameField().isVisible());
    EXPECT_FALSE (h.button ("SAVE AS").isVisible());
    EXPECT_EQ (h.button ("CANCEL").isVisible(), true);

    // The existing "Alpha 10" in other letter case: the manager's message and the question.
    presetuitest::type (h.nameField(), "ALPHA 10");
    // Return in the name field acts like the SAVE button.
    presetuitest::press (h.nameField(), juce::KeyPress::returnKey);
    EXPECT_EQ (h.browser().getFormMode(), FormMode::confirmOverwrite);
    EXPECT_EQ (h.browser().getConfirmText(),
               "A user preset named \"ALPHA 10\" already exists. Overwrite it with the current settings?");
    EXPECT_EQ (h.button ("OVERWRITE").isVisible(), true);

    const auto file = h.presets.userFile ("Alpha 10.tlpreset");
    // Kept to prove that cancelling leaves the file's bytes alone and that overwriting changes
    // them.
    const auto before = file.loadFileAsString();
    presetuitest::click (h.button ("CANCEL"));
    EXPECT_EQ (h.browser().getFormMode(), FormMode::none);
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (h.presets.userFileNames(), names ({ "Alpha 10.tlpreset", "alpha 2.tlpreset" }));
    EXPECT_EQ (h.manager().currentName(), "Init");

    presetuitest::click (h.button ("SAVE AS"));
    presetuitest::type (h.nameField(), "ALPHA 10");
    presetuitest::click (h.button ("SAVE"));
    // The file is written at this step; the SAVE before it just led to the question.
    presetuitest::click (h.button ("OVERWRITE"));
    EXPECT_EQ (h.browser().getFormMode(), FormMode::none);
    EXPECT_EQ (h.browser().getStatus(), "Saved \"ALPHA 10\"");
    EXPECT_FALSE (h.browser().isStatusError());
    EXPECT_NE (file.loadFileAsString(), before);
    // Overwriting goes to the matching file and keeps its name on disk. The preset's own name
    // becomes "ALPHA 10" while its key stays "user:Alpha 10.tlpreset", so key and name may differ
    // in letter case.
    EXPECT_EQ (h.presets.userFileNames(), names ({ "Alpha 10.tlpreset", "alpha 2.tlpreset" }));
    EXPECT_EQ (h.manager().currentKey(), "user:Alpha 10.tlpreset");
    EXPECT_EQ (h.presetList().getSelectedRow(), 6);

    // A user preset prefills the form; an empty name is refused with the manager's words.
    presetuitest::click (h.button ("SAVE AS"));
    EXPECT_EQ (h.nameField().getText(), "ALPHA 10");
    EXPECT_EQ (h.categoryBox().getText(), "User");
    // Spaces alone count as an empty name. The false sends no change message, so nothing reacts
    // before SAVE is pressed.
    h.nameField().setText ("   ", false);
    presetuitest::click (h.button ("SAVE"));
    EXPECT_EQ (h.browser().getStatus(), "Enter a name.");
    EXPECT_TRUE (h.browser().isStatusError());
    // After a refusal the form stays open for the name to be corrected.
    EXPECT_EQ (h.browser().getFormMode(), FormMode::saveAs);
    // With a form open, Escape closes the form and not the browser.
    presetuitest::press (h.browser(), juce::KeyPress::escapeKey);
    EXPECT_EQ (h.browser().getFormMode(), FormMode::none);
    EXPECT_TRUE (h.browser().isVisible());
}

TEST (PresetBrowser, SaveOverwritesUserPresetsAndSendsFactoryPresetsToSaveAs)
{
    OpenBrowser h;
    // Init is a factory preset, so there is no user file to overwrite.
    EXPECT_FALSE (h.button ("SAVE").isEnabled());
    presetuitest::click (h.button ("SAVE"));
    EXPECT_EQ (h.browser().getFormMode(), FormMode::none) << "a disabled button does nothing";

    // Enabled again by code, the read-only answer opens the form instead.
    h.button ("SAVE").setEnabled (true);
    presetuitest::click (h.button ("SAVE"));
    EXPECT_EQ (h.browser().getFormMode(), FormMode::saveAs);
    EXPECT_EQ (h.categoryBox().getText(), "User");
    EXPECT_EQ (h.browser().getStatus(), "Factory presets are read-only: save your settings as a new user preset.");
    // The refusal is shown as guidance, not as an error, since the form for a new preset is
    // already open.
    EXPECT_FALSE (h.browser().isStatusError());
    presetuitest::click (h.button ("CANCEL"));

    h.clickRow (5, 100);
    EXPECT_EQ (h.manager().currentName(), "alpha 2");
    EXPECT_TRUE (h.button ("SAVE").isEnabled());
    // An edit makes the preset modified, so the cleared flag below proves that the save took the
    // new value.
    h.presets.processor.setReal ("level", -3.0f);
    presetuitest::click (h.button ("SAVE"));
    EXPECT_EQ (h.browser().getStatus(), "Saved \"alpha 2\"");
    EXPECT_FALSE (h.manager().isModified());
}

TEST (PresetBrowser, RenamesAndDeletesUserPresets)
{
    OpenBrowser h;
    EXPECT_FALSE (h.button ("RENAME").isEnabled()) << "a factory preset is shown";
    EXPECT_FALSE (h.button ("DELETE").isEnabled());
    // Export does not touch the preset itself, so it is offered for factory presets too.
    EXPECT_TRUE (h.button ("EXPORT").isEnabled());

    h.clickRow (6, 100); // "Alpha 10", the only preset of "Mine"
    EXPECT_TRUE (h.button ("RENAME").isEnabled());
    presetuitest::click (h.button ("RENAME"));
    EXPECT_EQ (h.browser().getFormMode(), FormMode::rename);
    // The form remembers the key it was opened for, so the action does not depend on the name
    // typed.
    EXPECT_EQ (h.browser().getTargetKey(), "user:Alpha 10.tlpreset");
    EXPECT_EQ (h.nameField().getText(), "Alpha 10");
    EXPECT_FALSE (h.categoryBox().isVisible());

    // Clashes with "alpha 2", because names are compared without regard to letter case.
    h.nameField().setText ("ALPHA 2", false);
    presetuitest::click (h.button ("RENAME"));
    EXPECT_EQ (h.browser().getStatus(), "A user preset named \"ALPHA 2\" already exists.");
    EXPECT_TRUE (h.browser().isStatusError());
    EXPECT_EQ (h.browser().getFormMode(), FormMode::rename);

    h.nameField().setText ("Beta", false);
    // Return confirms the rename. The empty status checked below also shows that the earlier error
    // is gone.
    presetuitest::press (h.nameField(), juce::KeyPress::returnKey);
    EXPECT_EQ (h.browser().getFormMode(), FormMode::none);
    EXPECT_EQ (h.browser().getStatus(), "");
    // Beta sorts after "Alpha 10" did, so it keeps the last row.
    EXPECT_EQ (h.shownNames(), names ({ "Init", "Crunchy", "Heavy", "Bright", "Odd", "alpha 2", "Beta" }));
    EXPECT_EQ (h.manager().currentName(), "Beta");

    // "All", then Drive, Clean, Ambient, and the user categories in order of first use: User, Mine.
    h.clickCategory (5);
    EXPECT_EQ (h.ui.view().category, "Mine");
    EXPECT_EQ (h.shownNames(), names ({ "Beta" }));

    presetuitest::click (h.button ("DELETE"));
    EXPECT_EQ (h.browser().getFormMode(), FormMode::confirmDelete);
    EXPECT_EQ (h.browser().getConfirmText(), "Delete \"Beta\"? The preset file is removed and this cannot be undone.");
    // Backs out of the question; the file must still exist afterwards.
    presetuitest::press (h.browser(), juce::KeyPress::escapeKey);
    EXPECT_EQ (h.browser().getFormMode(), FormMode::none);
    EXPECT_TRUE (h.presets.userFile ("Beta.tlpreset").existsAsFile());

    // The first press opens the question, the second confirms it.
    presetuitest::click (h.button ("DELETE"));
    presetuitest::click (h.button ("DELETE"));
    EXPECT_FALSE (h.presets.userFile ("Beta.tlpreset").existsAsFile());
    // Beta was the one preset in "Mine". Had the view kept that category, the list would be empty
    // with no category row to explain it.
    EXPECT_EQ (h.ui.view().category, "") << "the emptied category is dropped from the view";
    EXPECT_EQ (h.shownNames(), names ({ "Init", "Crunchy", "Heavy", "Bright", "Odd", "alpha 2" }));
    // An empty key means that no preset is current; the bar shows that as "Custom".
    EXPECT_EQ (h.manager().currentKey(), "");
    h.bar().refresh();
    EXPECT_EQ (h.bar().getDisplayName(), "Custom");
}

TEST (PresetBrowser, ImportAndExportGoThroughTheChooserAndShowTheManagersWords)
{
    OpenBrowser h;
    std::vector<qrl::tarn::TarnlightPresetBrowser::FileRequest> requests;
    juce::File answer;
    // Stands in for the file dialog: it records the request and answers at once. An empty answer
    // leaves onChosen uncalled, which is how a cancelled dialog behaves.
    h.browser().chooseFile = [&] (const auto& request, auto onChosen)
    {
        requests.push_back (request);
        if (answer != juce::File())
            onChosen (answer);
    };
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    h.clickRow (1, 100);
    // The .txt ending is deliberate: the export is expected to replace it with .tlpreset and to
    // report the path it really wrote.
    answer = h.presets.ownFolder.file ("out/crunchy.txt");
    presetuitest::click (h.button ("EXPORT"));
    // ASSERT, because indexing an empty vector on the next line would be undefined.
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Export preset");
    EXPECT_EQ (requests[0].pattern, "*.tlpreset");
    EXPECT_TRUE (requests[0].saving);
    EXPECT_EQ (requests[0].initialFile, documents.getChildFile ("Test - Crunchy.tlpreset"));
    const auto written = h.presets.ownFolder.file ("out/crunchy.tlpreset");
    EXPECT_TRUE (written.existsAsFile());
    EXPECT_EQ (h.browser().getStatus(), "Exported to " + written.getFullPathName());
    EXPECT_FALSE (h.browser().isStatusError());

    // The answer is still the .txt path here, so just the request is checked. The next press
    // imports the exported file.
    presetuitest::click (h.button ("IMPORT"));
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[1].title, "Import Tarnlight Test preset");
    EXPECT_EQ (requests[1].initialFile, documents);
    EXPECT_FALSE (requests[1].saving);
    answer = written;
    presetuitest::click (h.button ("IMPORT"));
    EXPECT_EQ (h.browser().getStatus(), "Imported \"Crunchy\"");
    // Exported from a factory preset, it comes back as a user preset under a key of its own.
    EXPECT_EQ (h.manager().currentKey(), "user:Crunchy.tlpreset");
    // Seven rows were listed, 0 to 6. Crunchy sorts after both alphas and becomes row 7.
    EXPECT_EQ (h.presetList().getSelectedRow(), 7);

    // A file that is not a preset: the reader's message, as an error, and nothing imported.
    answer = h.presets.ownFolder.write ("junk.tlpreset", "not xml at all");
    // The file list before the failing import, to show that it adds nothing.
    const auto files = h.presets.userFileNames();
    presetuitest::click (h.button ("IMPORT"));
    EXPECT_TRUE (h.browser().isStatusError());
    qrl::presets::PresetData data;
    juce::String readError;
    // Reads the same file directly to get the expected message, so the test does not repeat the
    // reader's wording.
    EXPECT_FALSE (qrl::presets::readPresetFile (answer, h.manager().expectation(), data, readError));
    EXPECT_EQ (h.browser().getStatus(), readError);
    EXPECT_EQ (h.presets.userFileNames(), files);

    // Cancelling the chooser changes nothing.
    answer = juce::File();
    // Clears the error left by the failed import, so the empty status below is evidence about the
    // cancelled export.
    h.browser().showStatus ({}, false);
    presetuitest::click (h.button ("EXPORT"));
    EXPECT_EQ (h.browser().getStatus(), "");
}

TEST (PresetBrowser, OffersToRestoreUnsavedEdits)
{
    OpenBrowser h;
    EXPECT_FALSE (h.button ("RESTORE UNSAVED EDITS").isVisible());

    // Gives Init an unsaved edit, which the step to Crunchy would otherwise lose.
    h.presets.processor.setReal ("drive", 12.0f);
    h.bar().step (1);
    EXPECT_EQ (h.manager().currentName(), "Crunchy");
    // The manager keeps the edit when another preset is loaded; the button offers exactly this.
    EXPECT_TRUE (h.manager().hasUnsavedEdits());

    // The poll sees the new preset and the offer and shows them.
    h.browser().poll();
    EXPECT_TRUE (h.button ("RESTORE UNSAVED EDITS").isVisible());
    EXPECT_EQ (h.presetList().getSelectedRow(), 1);

    // Not while a form is open.
    presetuitest::click (h.button ("SAVE AS"));
    EXPECT_FALSE (h.button ("RESTORE UNSAVED EDITS").isVisible());
    presetuitest::click (h.button ("CANCEL"));

    // Brings back the preset together with the edit: Init is current again with drive at 12, and
    // it still counts as modified, hence the star in the bar.
    presetuitest::click (h.button ("RESTORE UNSAVED EDITS"));
    EXPECT_EQ (h.browser().getStatus(), "Unsaved edits restored.");
    EXPECT_FALSE (h.browser().isStatusError());
    EXPECT_EQ (h.manager().currentName(), "Init");
    EXPECT_FLOAT_EQ (h.presets.processor.real ("drive"), 12.0f);
    EXPECT_FALSE (h.button ("RESTORE UNSAVED EDITS").isVisible());
    // The selection follows back to Init without another poll.
    EXPECT_EQ (h.presetList().getSelectedRow(), 0);
    h.bar().refresh();
    EXPECT_EQ (h.bar().getDisplayName(), "Init *");

    // Return with no form open closes the browser.
    presetuitest::press (h.browser(), juce::KeyPress::returnKey);
    EXPECT_FALSE (h.browser().isVisible());
}

TEST (PresetBrowser, DetailsTextFallsBackForEmptyDescriptions)
{
    using qrl::presets::PresetEntry;
    using qrl::presets::PresetKind;
    // Builds an entry with just the fields the text is made from and returns it as plain text.
    const auto text = [] (PresetKind kind, const char* description, const char* use, const char* author)
    {
        PresetEntry entry;
        entry.kind = kind;
        entry.description = description;
        entry.intendedUse = use;
        entry.author = author;
        return qrl::tarn::presetDetailsText (entry).getText();
    };
    // The stock sentence appears when description and use are both empty. For a factory preset the
    // author is left out, here and below.
    EXPECT_EQ (text (PresetKind::factory, "", "", "Tarnlight"), "Starting point with the default settings.");
    // The author is not added to the stock sentence either.
    EXPECT_EQ (text (PresetKind::user, "", "", "Me"), "Your preset.");
    EXPECT_EQ (text (PresetKind::factory, "Warm.", "Blues", "Tarnlight"), "Warm.\n\nUse: Blues\n");
    // A use on its own is enough to keep the stock sentence away. The text ends in the line break
    // that follows the use.
    EXPECT_EQ (text (PresetKind::factory, "", "Blues", "Tarnlight"), "Use: Blues\n");
    // A user preset with a description names its author after a blank line.
    EXPECT_EQ (text (PresetKind::user, "Warm.", "", "Me"), "Warm.\n\nBy Me");
}

// Writes images to be looked at and compares no pixels; the steps bring as many states as possible
// into each picture.
TEST (PresetBrowser, Pictures)
{
    OpenBrowser h;
    // Puts a filled star into the list.
    h.manager().setFavourite ("factory:Heavy", true);
    h.presets.processor.setReal ("drive", 12.0f);
    // Leaves Init with an edit, so the picture includes the button for restoring it once the poll
    // has run.
    h.bar().step (1);
    h.browser().poll();
    presetuitest::savePicture (h.browser(), "preset_browser_list.png");

    presetuitest::click (h.button ("SAVE AS"));
    // An existing name, so that the SAVE below leads to the overwrite question shown in the next
    // picture.
    presetuitest::type (h.nameField(), "alpha 2");
    h.descriptionField().setText ("Edge of breakup with the bass pulled back.", false);
    presetuitest::savePicture (h.browser(), "preset_browser_save_as.png");
    presetuitest::click (h.button ("SAVE"));
    presetuitest::savePicture (h.browser(), "preset_browser_overwrite.png");
    presetuitest::click (h.button ("CANCEL"));

    // Row 4 is "User". Together with the search it leaves one row, "alpha 2", as "Alpha 10"
    // belongs to "Mine".
    h.clickCategory (4);
    presetuitest::type (h.searchField(), "alpha");
    // Set by hand to show the error style; no file has actually gone missing.
    h.browser().showStatus ("The preset file no longer exists. Use Save As.", true);
    presetuitest::savePicture (h.browser(), "preset_browser_user_error.png");
}
} // namespace
