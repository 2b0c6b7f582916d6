/*
 * Runs PresetManager through ManagerHarness with actual preset files, a test processor and small
 * product hooks. A test typically moves parameters or module state, calls an operation, and
 * compares the returned code, message and key with what the processor, the stored state and the
 * folder then hold. The current key, the baseline behind the modified mark and the remembered
 * unsaved edits carry over between calls, so the steps inside a test depend on their order.
 * Factory indexes are rows of testFactoryTable; drive rests at 50, level at 0 and ampModel at 1.
 */
#include "presets/ManagerTestSupport.h"

namespace
{
using namespace presettest;
using qrl::presets::ListFilter;
using qrl::presets::PresetInfo;
using qrl::presets::PresetResult;

// With no category given the field stays empty, and saveAs then files the preset under "User".
PresetInfo named (const juce::String& name, const juce::String& category = {})
{
    PresetInfo info;
    info.name = name;
    info.category = category;
    return info;
}

TEST (PresetManager, AFreshInstanceNamesTheFirstFactoryPresetWithoutApplyingIt)
{
    ManagerHarness h;
    auto& m = *h.manager;
    EXPECT_EQ (m.currentKey(), "factory:Init");
    EXPECT_EQ (m.currentName(), "Init");
    EXPECT_EQ (m.currentProgram(), 0);
    EXPECT_FALSE (m.isModified());
    EXPECT_FALSE (m.isCurrentUser());
    // The observer was attached before the manager was built, so zero shows that construction
    // itself moved no parameter.
    EXPECT_EQ (h.observer.gestures, 0);

    const auto& state = h.processor.parameters.state;
    EXPECT_EQ (state.getProperty ("presetKey").toString(), "factory:Init");
    EXPECT_EQ (state.getProperty ("presetName").toString(), "Init");
    EXPECT_EQ (static_cast<int> (state.getProperty ("program")), 0);
    // Naming a preset is not loading it, so no baseline is stored yet. Init still reads as
    // unmodified because the processor's defaults are exactly what it stands for.
    EXPECT_FALSE (state.getChildWithName ("PresetBaseline").isValid());

    // A first row that sets values is modified until it is loaded.
    auto table = testFactoryTable();
    // Crunchy now comes first and asks for drive 80 and level -6, while the processor still holds
    // 50 and 0.
    std::swap (table[0], table[1]);
    ManagerHarness other (table);
    EXPECT_EQ (other.manager->currentKey(), "factory:Crunchy");
    EXPECT_TRUE (other.manager->isModified());
    EXPECT_EQ (other.processor.real ("drive"), 50.0f);
}

// With no rows even index 0 is out of range, and the current key is empty instead of naming a
// preset that does not exist.
TEST (PresetManager, AnEmptyFactoryTableLeavesNoCurrentPreset)
{
    ManagerHarness h (std::vector<qrl::presets::FactoryPreset>{});
    EXPECT_EQ (h.manager->currentKey(), juce::String());
    EXPECT_FALSE (h.manager->isModified());
    EXPECT_EQ (h.manager->loadFactory (0).message, "No such factory preset.");
}

TEST (PresetManager, FactoryLoadSetsUnmentionedParametersToDefaultsAndNeverBypass)
{
    ManagerHarness h;
    auto& p = h.processor;
    // Moves everything but tightOn off its default, so the load below has something to reset.
    p.setReal ("drive", 10.0f);
    p.setReal ("level", 5.0f);
    p.setReal ("freq", 300.0f);
    p.setReal ("ampModel", 4.0f);
    p.setReal ("bypass", 1.0f);
    h.observer.reset();

    // Bright sets freq alone, so drive, level and ampModel have to come back to their defaults.
    const auto result = h.manager->loadFactory (2);
    EXPECT_EQ (result.code, PresetResult::ok);
    EXPECT_EQ (result.key, "factory:Bright");
    EXPECT_EQ (p.real ("drive"), 50.0f);
    EXPECT_EQ (p.real ("level"), 0.0f);
    // The value passes through the normalised range and need not return as exactly 5000.
    EXPECT_NEAR (p.real ("freq"), 5000.0f, 0.01f);
    EXPECT_EQ (p.real ("ampModel"), 1.0f);
    EXPECT_EQ (p.real ("bypass"), 1.0f);
    // The four are drive, level, freq and ampModel. Bypass differs from its default as well but is
    // left out of loading.
    EXPECT_EQ (h.observer.gestures, 4); // tightOn already held its default
    EXPECT_EQ (h.observer.programChanges, 1);
    EXPECT_EQ (h.manager->currentProgram(), 2);
    EXPECT_FALSE (h.manager->isModified());

    // Heavy lists bypass; it still stays as the user left it.
    p.setReal ("bypass", 0.0f);
    h.manager->loadFactory (3);
    EXPECT_EQ (p.real ("bypass"), 0.0f);
    EXPECT_EQ (p.real ("tightOn"), 1.0f);

    // Loading the current, unchanged preset again touches nothing but still retakes the baseline.
    h.observer.reset();
    EXPECT_EQ (h.manager->load ("factory:Heavy").code, PresetResult::ok);
    EXPECT_EQ (h.observer.gestures, 0);
    // Heavy asks for bypass 1 and it stands at 0, so bypass does not count towards the modified
    // mark either.
    EXPECT_FALSE (h.manager->isModified());
    EXPECT_TRUE (h.processor.parameters.state.getChildWithName ("PresetBaseline").isValid());
}

TEST (PresetManager, ReportsMissingFactoryPresets)
{
    ManagerHarness h;
    // The table has rows 0 to 4: one index below, the first past the end, and one far beyond.
    for (int index : { -1, 5, 1000 })
    {
        const auto result = h.manager->loadFactory (index);
        EXPECT_EQ (result.code, PresetResult::notFound);
        EXPECT_EQ (result.message, "No such factory preset.");
    }
    const auto result = h.manager->load ("factory:Gone");
    EXPECT_EQ (result.code, PresetResult::notFound);
    EXPECT_EQ (result.message, "That factory preset no longer exists.");
    EXPECT_EQ (h.manager->load ("user:none.tlpreset").message, "The preset file no longer exists.");
    // None of the failed loads moved the current preset.
    EXPECT_EQ (h.manager->currentKey(), "factory:Init");
}

// Edits made on Crunchy are remembered when it is left, survive two further loads and are then
// brought back together with the key and module state.
TEST (PresetManager, UnsavedEditsComeBackWithTheBaselineTheyWereLeftWith)
{
    ManagerHarness h;
    auto& m = *h.manager;
    m.loadFactory (1);
    h.processor.setReal ("drive", 20.0f);
    h.moduleState.setProperty ("ir", "when left", nullptr);
    ASSERT_TRUE (m.isModified());

    m.loadFactory (2);
    // Changes the module after leaving, so the restore must use the remembered copy. It also shows
    // that extras do not mark a factory preset as modified: otherwise leaving Bright below would
    // replace Crunchy's edits with its own.
    h.moduleState.setProperty ("ir", "changed since", nullptr);
    EXPECT_TRUE (m.hasUnsavedEdits());
    m.loadFactory (4); // leaving an unchanged preset keeps the earlier edits
    EXPECT_TRUE (m.hasUnsavedEdits());

    h.observer.reset();
    m.restoreUnsavedEdits();
    EXPECT_FALSE (m.hasUnsavedEdits());
    EXPECT_EQ (m.currentKey(), "factory:Crunchy");
    EXPECT_EQ (h.processor.real ("drive"), 20.0f);
    // This is Crunchy's own value; only drive and the module were edited.
    EXPECT_EQ (h.processor.real ("level"), -6.0f);
    EXPECT_EQ (h.moduleState.getProperty ("ir").toString(), "when left");
    // The baseline comes back as Crunchy's drive of 80, not the edited 20. Taking a new baseline
    // here would hide the edits from the modified mark.
    EXPECT_TRUE (m.isModified());
    EXPECT_EQ (m.lastMessage(), "Unsaved edits restored.");
    // The program stays on Odd, the last one loaded, and the host is told nothing, although the
    // current key is Crunchy, row 1.
    EXPECT_EQ (m.currentProgram(), 4);
    EXPECT_EQ (h.observer.programChanges, 0);
    EXPECT_EQ (h.processor.parameters.state.getProperty ("presetKey").toString(), "factory:Crunchy");

    // The first restore used up the remembered edits.
    m.restoreUnsavedEdits(); // nothing left: nothing happens
    EXPECT_EQ (h.processor.real ("drive"), 20.0f);
}

TEST (PresetManager, SaveAsWritesAUserPresetAndRefusesTakenNames)
{
    ManagerHarness h;
    auto& m = *h.manager;
    h.processor.setReal ("drive", 33.0f);

    // Outer spaces go and inner runs shrink to one, so the name, message and file name all read
    // "My Tone".
    auto result = m.saveAs (named ("  My   Tone "), false);
    EXPECT_EQ (result.code, PresetResult::ok);
    EXPECT_EQ (result.message, "Saved \"My Tone\"");
    EXPECT_EQ (result.key, "user:My Tone.tlpreset");
    EXPECT_EQ (m.currentKey(), "user:My Tone.tlpreset");
    EXPECT_TRUE (m.isCurrentUser());
    EXPECT_FALSE (m.isModified());
    ASSERT_NE (m.findEntry (result.key), nullptr);
    EXPECT_EQ (m.findEntry (result.key)->category, "User");

    // Names are compared without regard to case, so this one is taken.
    result = m.saveAs (named ("MY TONE"), false);
    EXPECT_EQ (result.code, PresetResult::nameTaken);
    EXPECT_EQ (result.message, "A user preset named \"MY TONE\" already exists.");

    h.processor.setReal ("drive", 44.0f);
    // Overwriting keeps the existing file and therefore its key, while the name and category
    // inside it take the new spelling. Favourites and stored states that hold the key stay valid.
    result = m.saveAs (named ("MY TONE", "Lead"), true);
    EXPECT_EQ (result.code, PresetResult::ok);
    EXPECT_EQ (result.key, "user:My Tone.tlpreset");
    EXPECT_EQ (h.userFileNames(), juce::StringArray ("My Tone.tlpreset"));
    EXPECT_EQ (m.findEntry (result.key)->name, "MY TONE");
    EXPECT_EQ (m.findEntry (result.key)->category, "Lead");

    // The control character is dropped and the rest is blank, which leaves no name at all.
    result = m.saveAs (named (juce::String::charToString (1) + "   "), false);
    EXPECT_EQ (result.code, PresetResult::invalid);
    EXPECT_EQ (result.message, "Enter a name.");
}

// The display name and the file name are separate: unusable characters are removed from the latter
// alone, and results that collide get a number.
TEST (PresetManager, SaveAsMakesSafeFileNames)
{
    ManagerHarness h;
    auto& m = *h.manager;
    // Windows reserves device names such as CON and LPT3, with or without an extension, so they
    // get an underscore. COM0 passes as it is.
    EXPECT_EQ (m.saveAs (named ("CON"), false).key, "user:_CON.tlpreset");
    EXPECT_EQ (m.saveAs (named ("lpt3.tone"), false).key, "user:_lpt3.tone.tlpreset");
    EXPECT_EQ (m.saveAs (named ("COM0"), false).key, "user:COM0.tlpreset");
    // Stripping the dots leaves nothing, so a fixed fallback is used.
    EXPECT_EQ (m.saveAs (named ("...."), false).key, "user:Preset.tlpreset");
    EXPECT_EQ (m.saveAs (named ("Tone?"), false).key, "user:Tone.tlpreset");
    // "Tone?" already took Tone.tlpreset. As display names the two differ, so this is no nameTaken
    // case; the file gets the next free number, and "Tone*" after it gets 3.
    EXPECT_EQ (m.saveAs (named ("Tone"), false).key, "user:Tone (2).tlpreset");
    EXPECT_EQ (m.saveAs (named ("Tone*"), false).key, "user:Tone (3).tlpreset");
    // Leading dots and spaces go, which also keeps the file from being hidden on Unix systems.
    EXPECT_EQ (m.saveAs (named (". hidden."), false).key, "user:hidden.tlpreset");
    EXPECT_EQ (m.saveAs (named ("A:B\\C"), false).key, "user:ABC.tlpreset");

    struct Case
    {
        const char* in;
        const char* out;
    };
    // A reserved word counts as the whole part before the dot, so "Console" is not touched
    // although it starts with CON.
    const Case cases[] = { { "NUL.txt", "_NUL.txt" },
                           { "Console", "Console" },
                           { "a..", "a" },
                           { "", "Preset" },
                           { "  . .x ", "x" } };
    for (const auto& c : cases)
        EXPECT_EQ (qrl::presets::PresetManager::safeFileName (c.in), c.out) << c.in;
    // Ninety characters are cut to 64.
    EXPECT_EQ (qrl::presets::PresetManager::safeFileName (juce::String::repeatedString ("y", 90)).length(), 64);
}

TEST (PresetManager, SaveOverwritesTheCurrentUserPresetOnly)
{
    ManagerHarness h;
    auto& m = *h.manager;
    // A fresh manager stands on factory:Init, which has no file to overwrite.
    auto result = m.save();
    EXPECT_EQ (result.code, PresetResult::readOnly);
    EXPECT_EQ (result.message, "Factory presets are read-only. Use Save As.");

    m.saveAs (named ("Keeper"), false);
    h.processor.setReal ("drive", 12.0f);
    EXPECT_TRUE (m.isModified());
    result = m.save();
    EXPECT_EQ (result.code, PresetResult::ok);
    EXPECT_EQ (result.message, "Saved \"Keeper\"");
    EXPECT_FALSE (m.isModified());
    // Reads the file itself, so the test does not depend on the manager's own view of what it
    // saved.
    EXPECT_TRUE (h.userFile ("Keeper.tlpreset").loadFileAsString().contains ("value=\"12.0\""));

    // Save must not bring back a file the user deleted; it reports the loss and leaves the folder
    // as it is.
    h.userFile ("Keeper.tlpreset").deleteFile();
    m.refresh();
    result = m.save();
    EXPECT_EQ (result.code, PresetResult::notFound);
    EXPECT_EQ (result.message, "The preset file no longer exists. Use Save As.");
    EXPECT_FALSE (h.userFile ("Keeper.tlpreset").exists());
}

// Covers a change of case, a change of name and the refusals, checking after each success that the
// number of files is unchanged.
TEST (PresetManager, RenameRewritesOneFileAndFollowsTheKey)
{
    ManagerHarness h;
    auto& m = *h.manager;
    // Module state and drive are set before saving, so the check on the rewritten file can tell
    // whether both survived.
    h.moduleState.setProperty ("ir", "kept", nullptr);
    h.processor.setReal ("drive", 61.0f);
    const auto key = m.saveAs (named ("Crunch"), false).key;
    m.saveAs (named ("Other"), false);
    // Saving Other made that one current; loading the first preset again puts the rename on the
    // current preset.
    m.load (key);
    m.setFavourite (key, true);

    // Differs from the old name in case alone, so the preset must not be refused as its own
    // duplicate. On a disk that ignores case, both spellings also mean the same file, which must
    // not be lost.
    auto result = m.rename (key, "CRUNCH");
    EXPECT_EQ (result.code, PresetResult::ok);
    EXPECT_EQ (result.message, juce::String());
    EXPECT_EQ (result.key, "user:CRUNCH.tlpreset");
    EXPECT_EQ (h.userFileNames(), juce::StringArray ({ "CRUNCH.tlpreset", "Other.tlpreset" }));
    EXPECT_EQ (m.currentKey(), "user:CRUNCH.tlpreset");
    EXPECT_EQ (m.currentName(), "CRUNCH");
    // The favourite follows the new key, and the old key no longer holds it.
    EXPECT_TRUE (m.isFavourite ("user:CRUNCH.tlpreset"));
    EXPECT_FALSE (m.isFavourite (key));
    EXPECT_FALSE (m.isModified());

    // An ampersand is allowed in the file name but has special meaning in XML, so the name must
    // also survive being stored.
    result = m.rename ("user:CRUNCH.tlpreset", "Grit & Grime");
    EXPECT_EQ (result.key, "user:Grit & Grime.tlpreset");
    EXPECT_EQ (h.userFileNames(), juce::StringArray ({ "Grit & Grime.tlpreset", "Other.tlpreset" }));
    // The key saved with the session follows too; a stale one would name a missing file after
    // reopening.
    EXPECT_EQ (h.processor.parameters.state.getProperty ("presetKey").toString(), "user:Grit & Grime.tlpreset");
    const auto text = h.userFile ("Grit & Grime.tlpreset").loadFileAsString();
    EXPECT_TRUE (text.contains ("value=\"61.0\"") && text.contains ("ir=\"kept\"")) << text;

    // The other preset's name is matched without regard to case. The refusals below leave both
    // files alone.
    EXPECT_EQ (m.rename ("user:Other.tlpreset", "grit & grime").message,
               "A user preset named \"grit & grime\" already exists.");
    EXPECT_EQ (m.rename ("user:Other.tlpreset", "  ").message, "Enter a name.");
    EXPECT_EQ (m.rename ("factory:Init", "x").message, "Factory presets cannot be renamed.");
    EXPECT_EQ (m.rename ("factory:Init", "x").code, PresetResult::readOnly);
    EXPECT_EQ (m.rename ("user:nothing.tlpreset", "x").message, "The preset no longer exists.");
    EXPECT_EQ (h.userFileNames(), juce::StringArray ({ "Grit & Grime.tlpreset", "Other.tlpreset" }));
}

// After the current preset is deleted, the key, program and baseline are all cleared together, so
// nothing in the stored state refers to the missing file.
TEST (PresetManager, RemovingTheCurrentPresetLeavesNone)
{
    ManagerHarness h;
    auto& m = *h.manager;
    const auto key = m.saveAs (named ("Doomed"), false).key;
    m.setFavourite (key, true);

    EXPECT_EQ (m.remove ("factory:Init").message, "Factory presets cannot be deleted.");
    EXPECT_EQ (m.remove ("user:nothing.tlpreset").message, "The preset no longer exists.");

    const auto result = m.remove (key);
    EXPECT_EQ (result.code, PresetResult::ok);
    EXPECT_EQ (result.key, juce::String());
    EXPECT_FALSE (h.userFile ("Doomed.tlpreset").exists());
    EXPECT_EQ (m.currentKey(), juce::String());
    EXPECT_FALSE (m.isModified());
    EXPECT_FALSE (m.isFavourite (key));
    const auto& state = h.processor.parameters.state;
    EXPECT_EQ (state.getProperty ("presetKey").toString(), juce::String());
    // A stored program of -1 stands for no preset, as 0 is a valid row.
    EXPECT_EQ (static_cast<int> (state.getProperty ("program")), -1);
    EXPECT_FALSE (state.getChildWithName ("PresetBaseline").isValid());
    EXPECT_EQ (m.indexOfKey (key), -1);
}

TEST (PresetManager, LoadsUserPresetsWithDefaultsExtrasAndNotes)
{
    ManagerHarness h;
    auto& m = *h.manager;
    // These edits are made on Init, so the load below remembers them; the end of the test restores
    // them.
    h.processor.setReal ("level", 7.0f);
    h.processor.setReal ("bypass", 1.0f);
    // The file leaves out level and asks for bypass 0: the first must fall to its default, the
    // second must be ignored.
    const auto file = h.ownFolder.write (
        "User Presets/Partial.tlpreset",
        presetText (validRoot(), "<Info name=\"Partial\" category=\"Mine\"/>",
                    "<Parameters><Param id=\"drive\" value=\"90\"/><Param id=\"bypass\" value=\"0\"/></Parameters>"
                    "<Extras><Module ir=\"from file\"/></Extras>"));
    h.notes = { "IR one is missing.", "IR two is missing." };

    const auto result = m.load ("user:Partial.tlpreset");
    EXPECT_EQ (result.code, PresetResult::ok);
    // The product's notes are joined with a space and returned as the message, though the load
    // succeeded.
    EXPECT_EQ (result.message, "IR one is missing. IR two is missing.");
    EXPECT_EQ (m.lastMessage(), result.message);
    EXPECT_EQ (h.processor.real ("drive"), 90.0f);
    EXPECT_EQ (h.processor.real ("level"), 0.0f);
    EXPECT_EQ (h.processor.real ("bypass"), 1.0f);
    EXPECT_EQ (h.moduleState.getProperty ("ir").toString(), "from file");
    // User presets are not host programs, so the number stays on Init's row and no program change
    // is announced.
    EXPECT_EQ (m.currentProgram(), 0);
    EXPECT_EQ (h.observer.programChanges, 0);
    EXPECT_FALSE (m.isModified());

    // The product's extras count towards the modified mark of a user preset.
    h.moduleState.setProperty ("ir", "changed", nullptr);
    EXPECT_TRUE (m.isModified());
    h.moduleState.setProperty ("ir", "from file", nullptr);
    EXPECT_FALSE (m.isModified());

    // A listed file that became damaged: the error, and nothing changes.
    file.replaceWithText ("<TarnlightPreset format=\"1\"");
    // Makes the current preset modified. A load that stored unsaved edits before reading the file
    // would now overwrite those left on Init.
    h.processor.setReal ("drive", 5.0f);
    const bool rememberedBefore = m.hasUnsavedEdits(); // the edits left on Init
    const auto failed = m.load ("user:Partial.tlpreset");
    EXPECT_EQ (failed.code, PresetResult::invalid);
    EXPECT_EQ (failed.message, "The file is damaged or not a preset (unclosed token on line 1).");
    EXPECT_EQ (m.lastMessage(), failed.message);
    EXPECT_EQ (h.processor.real ("drive"), 5.0f);
    EXPECT_EQ (m.currentKey(), "user:Partial.tlpreset");
    EXPECT_TRUE (rememberedBefore);
    m.restoreUnsavedEdits();
    EXPECT_EQ (m.currentKey(), "factory:Init"); // the failed load did not replace them
    EXPECT_EQ (h.processor.real ("level"), 7.0f);
}

TEST (PresetManager, ImportNumbersTakenNamesAndExtractsResources)
{
    ManagerHarness h;
    auto& m = *h.manager;
    m.saveAs (named ("Lead"), false);

    // toBase64Encoding writes JUCE's own form, the byte count, a dot and then the data, not
    // standard Base64.
    const auto wavData = juce::MemoryBlock ("IRDATA", 6).toBase64Encoding();
    // The embedded file name is a Windows path. Just its last part, cab.wav, names the extracted
    // file, on systems where a backslash is no separator as well.
    const auto file =
        h.writeForeign ("lead.tlpreset", "Lead", "<Param id=\"drive\" value=\"77\"/>",
                        "<Extras><Module tlResourceId=\"r1\" tlResourcePath=\"C:\\IRs\\cab.wav\"/></Extras>"
                        "<Resources><Resource id=\"r1\" fileName=\"C:\\IRs\\cab.wav\" data=\"" +
                            wavData + "\"/></Resources>");
    h.notes = { "Note." };

    const auto result = m.importPreset (file);
    EXPECT_EQ (result.code, PresetResult::ok);
    // The name Lead is taken, so import numbers it instead of refusing as saveAs does, and the
    // product's note follows the message.
    EXPECT_EQ (result.message, "Imported \"Lead (2)\". Note.");
    EXPECT_EQ (result.key, "user:Lead (2).tlpreset");
    EXPECT_EQ (m.currentKey(), result.key);
    EXPECT_EQ (m.findEntry (result.key)->category, "Imported");
    EXPECT_EQ (h.processor.real ("drive"), 77.0f);

    const auto extracted = h.folder.getChildFile ("Resources").getChildFile ("cab.wav");
    EXPECT_EQ (extracted.loadFileAsString(), "IRDATA");
    // The module must point at the extracted copy, not at the path from the sender's machine.
    EXPECT_EQ (h.moduleState.getProperty ("tlResourcePath").toString(), extracted.getFullPathName());
    const auto written = h.userFile ("Lead (2).tlpreset").loadFileAsString();
    // The stored preset refers to the extracted file by path and no longer carries the data.
    EXPECT_FALSE (written.contains ("<Resources"));
    EXPECT_TRUE (written.contains (extracted.getFullPathName()));

    // The root names another product, and the refusal shows that product's readable name.
    const auto other = h.writeForeign ("other.tlpreset", "X", "<Param id=\"drive\" value=\"1\"/>", {},
                                       "format=\"1\" product=\"com.tarnlight.else\" productName=\"Tarnlight Else\"");
    const auto refused = m.importPreset (other);
    EXPECT_EQ (refused.code, PresetResult::invalid);
    EXPECT_EQ (refused.message, "This preset belongs to Tarnlight Else, not this plugin.");
}

TEST (PresetManager, ExportsFactoryPresetsWithAllValuesAndUserPresetsWithTheirFiles)
{
    ManagerHarness h;
    auto& m = *h.manager;
    // The .txt extension is replaced by the preset one, so the message and the checks use the
    // corrected path.
    auto result = m.exportPreset ("factory:Crunchy", h.ownFolder.file ("out/crunchy.txt"));
    const auto written = h.ownFolder.file ("out/crunchy.tlpreset");
    EXPECT_EQ (result.code, PresetResult::ok);
    EXPECT_EQ (result.message, "Exported to " + written.getFullPathName());
    EXPECT_EQ (result.key, "factory:Crunchy");
    EXPECT_FALSE (h.ownFolder.file ("out/crunchy.txt").exists());

    qrl::presets::PresetData data;
    juce::String error;
    ASSERT_TRUE (qrl::presets::readPresetFile (written, m.expectation(), data, error)) << error;
    EXPECT_EQ (data.author, "Tarnlight");
    // Crunchy sets two values; the other three are written at their defaults, as with ampModel
    // below. The exported file thus does not rely on defaults, and bypass is left out.
    EXPECT_EQ (data.values.size(), 5u);
    EXPECT_EQ (data.values.at ("drive"), 80.0f);
    EXPECT_EQ (data.values.at ("level"), -6.0f);
    EXPECT_EQ (data.values.at ("ampModel"), 1.0f);
    // A factory preset has no module state of its own, so the current one must not leak into the
    // export.
    EXPECT_FALSE (written.loadFileAsString().contains ("Extras"));
    EXPECT_FALSE (written.loadFileAsString().contains ("bypass"));

    const auto ir = h.ownFolder.write ("irs/room.wav", "ROOM");
    // One slot points at a real file and one at a missing file, so a single export shows both
    // outcomes.
    juce::ValueTree slotA ("Slot");
    slotA.setProperty ("tlResourceId", "a", nullptr).setProperty ("tlResourcePath", ir.getFullPathName(), nullptr);
    juce::ValueTree slotB ("Slot");
    slotB.setProperty ("tlResourceId", "b", nullptr).setProperty ("tlResourcePath", "/gone/away.wav", nullptr);
    h.moduleState.appendChild (slotA, nullptr);
    h.moduleState.appendChild (slotB, nullptr);
    const auto key = m.saveAs (named ("Roomy"), false).key;

    // The missing resource is named in the message but does not stop the export; room.wav travels
    // inside the file.
    result = m.exportPreset (key, h.ownFolder.file ("out/roomy.tlpreset"));
    EXPECT_EQ (result.message, "Exported to " + h.ownFolder.file ("out/roomy.tlpreset").getFullPathName() +
                                   ". Not included (missing or too large): away.wav");
    const auto text = h.ownFolder.file ("out/roomy.tlpreset").loadFileAsString();
    EXPECT_TRUE (text.contains ("fileName=\"room.wav\"") &&
                 text.contains (juce::MemoryBlock ("ROOM", 4).toBase64Encoding()));

    result = m.exportPreset ("user:nothing.tlpreset", h.ownFolder.file ("x.tlpreset"));
    EXPECT_EQ (result.code, PresetResult::notFound);
    EXPECT_EQ (result.message, "The preset no longer exists.");
}

TEST (PresetManager, SearchTakesOnlyDoubleQuotesAsPhraseMarks)
{
    ManagerHarness h;
    auto& m = *h.manager;
    for (const char* name : { "'80s Lead", "80s Clean", "Clean 80s" })
        m.saveAs (named (name, "Mine"), false);

    // Turns the indexes from search into names joined with commas, so one text comparison checks
    // both matches and order.
    const auto names = [&m] (const juce::String& query)
    {
        juce::StringArray result;
        for (int i : m.search (query, "", ListFilter::user))
            result.add (m.entries()[static_cast<size_t> (i)].name);
        return result.joinIntoString (",");
    };

    struct Case
    {
        const char* query;
        const char* found;
    };
    // Apostrophes are ordinary characters: "'80s'" finds nothing because no name has one on both
    // sides. Double quotes demand the words in sequence, so "80s clean" skips "Clean 80s". An
    // opening quote that is never closed still searches for its text.
    const Case cases[] = {
        { "'80s", "'80s Lead" },
        { "'80s'", "" },
        { "80s", "'80s Lead,80s Clean,Clean 80s" },
        { "\"80s clean\"", "80s Clean" },
        { "\"'80s lead\"", "'80s Lead" },
        { "\"80s", "'80s Lead,80s Clean,Clean 80s" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (names (c.query), juce::String (c.found)) << c.query;
}

TEST (PresetManager, SearchOrdersFactoryByCategoryThenUsersByName)
{
    ManagerHarness h;
    auto& m = *h.manager;
    for (const char* name : { "Preset 10", "alpha", "Preset 2" })
        m.saveAs (named (name, "Mine"), false);

    const auto names = [&m] (const std::vector<int>& indices)
    {
        juce::StringArray result;
        for (int i : indices)
            result.add (m.entries()[static_cast<size_t> (i)].name);
        return result.joinIntoString (",");
    };

    // Init leads although Clean comes after Drive in the hook's order: the first row is kept on
    // top. The others follow that order, with the unlisted Ambient after them. Users come last,
    // ignoring case and counting numbers as numbers, so 2 precedes 10.
    EXPECT_EQ (names (m.search ("", "", ListFilter::all)), "Init,Crunchy,Heavy,Bright,Odd,alpha,Preset 2,Preset 10");
    EXPECT_EQ (names (m.search ("", "", ListFilter::factory)), "Init,Crunchy,Heavy,Bright,Odd");
    EXPECT_EQ (names (m.search ("", "", ListFilter::user)), "alpha,Preset 2,Preset 10");
    EXPECT_EQ (names (m.search ("", "Drive", ListFilter::all)), "Crunchy,Heavy");
    // Outer spaces and case make no difference.
    EXPECT_EQ (names (m.search ("  PRESET  ", "", ListFilter::all)), "Preset 2,Preset 10");
    // All words must match, but in different fields if need be: "mine" is the category, and "1"
    // then tells Preset 10 from Preset 2.
    EXPECT_EQ (names (m.search ("preset mine 1", "", ListFilter::all)), "Preset 10");
    // The phrase spans the space in "Preset 10", which separate words could not express.
    EXPECT_EQ (names (m.search ("\"t 1\"", "", ListFilter::all)), "Preset 10");
    // Found through the last text of Heavy's row, not its name; the next search matches the
    // factory author.
    EXPECT_EQ (names (m.search ("riffs", "", ListFilter::all)), "Heavy");
    EXPECT_EQ (names (m.search ("tarnlight", "Clean", ListFilter::all)), "Init,Bright");
    EXPECT_EQ (names (m.search ("nothing like it", "", ListFilter::all)), "");

    m.setFavourite ("user:alpha.tlpreset", true);
    m.setFavourite ("factory:Odd", true);
    // Favourites keep the list order, not the order of marking: alpha was marked first but Odd
    // precedes it.
    EXPECT_EQ (names (m.search ("", "", ListFilter::favourites)), "Odd,alpha");

    // The hook's categories come first, then the remaining ones.
    EXPECT_EQ (m.categories().joinIntoString (","), "Drive,Clean,Ambient,Mine");
}

TEST (PresetManager, FavouritesPersistOnceEach)
{
    ManagerHarness h;
    // The harness only names this folder, so it has to exist before a file can be put there.
    h.folder.createDirectory();
    h.userFile ("favourites.xml")
        .replaceWithText ("<favourites><Favourite key=\"factory:Odd\"/><Favourite key=\"factory:Odd\"/>"
                          "<Favourite key=\"user:gone.tlpreset\"/><Other key=\"x\"/></favourites>");
    auto& m = *h.manager;
    m.refresh();
    // The repeated key is kept once and the unknown element skipped. A key whose preset is missing
    // stays, so the mark is still there if the file returns.
    EXPECT_EQ (m.favourites().joinIntoString (","), "factory:Odd,user:gone.tlpreset");

    m.setFavourite ("factory:Crunchy", true);
    m.setFavourite ("factory:Crunchy", true);
    m.setFavourite ("factory:Odd", false);
    const auto text = h.userFile ("favourites.xml").loadFileAsString();
    EXPECT_TRUE (text.contains ("<Favourites product=\"com.tarnlight.test\">")) << text;
    // Line ends are a bare line feed on each platform.
    EXPECT_FALSE (text.containsChar ('\r'));

    // A second manager on the same folder has to read the list from disk. Its factory table is
    // empty, yet factory:Crunchy is kept.
    ManagerHarness again (std::vector<qrl::presets::FactoryPreset>{}, h.folder);
    EXPECT_EQ (again.manager->favourites().joinIntoString (","), "user:gone.tlpreset,factory:Crunchy");

    // A damaged file gives an empty list instead of an error or the old entries.
    h.userFile ("favourites.xml").replaceWithText ("<Favourites><Favourite key=");
    m.refresh();
    EXPECT_TRUE (m.favourites().isEmpty());
}

// Three files are left out for different reasons: broken XML, extras refused by the product's
// hook, and a place in a subfolder. An upper-case extension is still accepted.
TEST (PresetManager, ListingSkipsFilesThatFailToRead)
{
    ManagerHarness h;
    h.ownFolder.write ("User Presets/broken.tlpreset", "<junk");
    h.ownFolder.write ("User Presets/bad extras.tlpreset",
                       presetText (validRoot(), "<Info name=\"Bad\" category=\"x\"/>",
                                   "<Parameters><Param id=\"drive\" value=\"1\"/></Parameters>"
                                   "<Extras><Module broken=\"1\"/></Extras>"));
    h.ownFolder.write ("User Presets/Good.TLPRESET",
                       presetText (validRoot(), "<Info name=\"Good\" category=\"x\"/>",
                                   "<Parameters><Param id=\"drive\" value=\"1\"/></Parameters>"));
    h.ownFolder.write ("User Presets/sub/Nested.tlpreset",
                       presetText (validRoot(), "<Info name=\"Nested\" category=\"x\"/>",
                                   "<Parameters><Param id=\"drive\" value=\"1\"/></Parameters>"));
    const auto& entries = h.manager->entries();
    // Five factory rows plus the one readable file, which therefore sits at index 5.
    ASSERT_EQ (entries.size(), 6u);
    EXPECT_EQ (entries.back().key, "user:Good.TLPRESET");
    EXPECT_EQ (entries.back().file, h.userFile ("Good.TLPRESET").getFullPathName());
    EXPECT_EQ (entries.front().author, "Tarnlight");
    EXPECT_EQ (h.manager->indexOfKey ("user:Good.TLPRESET"), 5);
}
// Bypass is not part of a preset, so a file that sets nothing else counts as empty. Listing,
// direct reading and import must agree on that, or a file could be listed and then fail to load.
TEST (PresetManager, UserFilesAreReadWithTheProductsParameterRule)
{
    ManagerHarness h;
    h.ownFolder.write ("User Presets/Bypass only.tlpreset",
                       presetText (validRoot(), "<Info name=\"Bypass only\" category=\"x\"/>",
                                   "<Parameters><Param id=\"bypass\" value=\"1\"/></Parameters>"));
    EXPECT_EQ (h.manager->findEntry ("user:Bypass only.tlpreset"), nullptr);

    qrl::presets::PresetData data;
    juce::String error;
    EXPECT_FALSE (
        qrl::presets::readPresetFile (h.userFile ("Bypass only.tlpreset"), h.manager->expectation(), data, error));
    EXPECT_EQ (error, "The preset contains no parameter of this plugin.");

    const auto result = h.manager->importPreset (h.userFile ("Bypass only.tlpreset"));
    EXPECT_EQ (result.code, PresetResult::invalid);
    EXPECT_EQ (result.message, "The preset contains no parameter of this plugin.");
}
} // namespace

namespace
{
// Opening a browser refreshes the list; with nothing changed on disk, no file is read again.
TEST (PresetManager, RefreshReadsTheUserFolderAgainOnlyWhenAFileChanged)
{
    ManagerHarness h;
    auto& m = *h.manager;
    ASSERT_TRUE (m.saveAs (named ("Keep"), false).succeeded());
    const auto file = h.userFile ("Keep.tlpreset");
    const auto written = file.getLastModificationTime();
    // Looks the entry up anew on each call, since a refresh may rebuild the list and leave an
    // older pointer invalid. The preset must be listed, as the pointer is not checked.
    const auto nameOf = [&m] { return m.findEntry ("user:Keep.tlpreset")->name; };

    // Other content of the same length and time: taken for unchanged, so not read.
    ASSERT_TRUE (file.replaceWithText (file.loadFileAsString().replace ("name=\"Keep\"", "name=\"Kept\""), false, false,
                                       nullptr));
    // Writing moved the file's time on. With it put back, and "Kept" as long as "Keep", size and
    // time both look unchanged.
    ASSERT_TRUE (file.setLastModificationTime (written));
    m.refresh();
    EXPECT_EQ (nameOf(), "Keep");

    // A new modification time, a new file, a removed file: read again.
    ASSERT_TRUE (file.setLastModificationTime (written + juce::RelativeTime::seconds (2.0)));
    m.refresh();
    EXPECT_EQ (nameOf(), "Kept");
    // Keep itself is untouched from here on, so it is the set of files that changes, first by an
    // added one and then by a removed one.
    ASSERT_TRUE (file.copyFileTo (h.userFile ("Copy.tlpreset")));
    m.refresh();
    EXPECT_NE (m.findEntry ("user:Copy.tlpreset"), nullptr);
    ASSERT_TRUE (h.userFile ("Copy.tlpreset").deleteFile());
    m.refresh();
    EXPECT_EQ (m.findEntry ("user:Copy.tlpreset"), nullptr);
}
} // namespace
