/*
 * Pushes the preset manager into refusing or partly refusing work, and checks both what it reports
 * and what it leaves alone. Each test builds a ManagerHarness and brings it to a known point. The
 * tests that expect refusals then take a Snapshot, run one operation after another and compare
 * against that same Snapshot, so damage done by an early step also shows in the later ones. The
 * last two tests feed in data that is accepted with its bad parts dropped.
 */
#include "presets/ManagerTestSupport.h"

namespace
{
using namespace presettest;
using qrl::presets::PresetInfo;
using qrl::presets::PresetResult;

// Leaves the remaining four fields empty, so what a test observes depends on the name alone.
PresetInfo named (const juce::String& name) { return { name, {}, {}, {}, {} }; }

// What must not move when an operation fails.
struct Snapshot
{
    // The tree is deep-copied because a ValueTree is a handle to shared data: a plain copy would
    // follow later changes and compare equal to them.
    explicit Snapshot (ManagerHarness& h)
        : key (h.manager->currentKey())
        , drive (h.processor.real ("drive"))
        , files (h.userFileNames())
        , state (h.processor.parameters.state.createCopy())
    {
    }

    // The text in what names the operation in the failure output. Favourites are not covered here,
    // so tests look at those separately.
    void expectUnchanged (ManagerHarness& h, const char* what) const
    {
        EXPECT_EQ (h.manager->currentKey(), key) << what;
        // Read from the parameter itself, since the value tree receives parameter values later, on
        // a timer or in copyState().
        EXPECT_EQ (h.processor.real ("drive"), drive) << what;
        EXPECT_EQ (h.userFileNames(), files) << what;
        EXPECT_TRUE (h.processor.parameters.state.isEquivalentTo (state)) << what;
    }

    juce::String key;
    float drive;
    juce::StringArray files;
    juce::ValueTree state;
};

// One preset is saved with drive at 64 and stays current, so save, rename and remove each have a
// real file to fail on.
TEST (ManagerBadInput, AReadOnlyPresetFolderRefusesEveryWriteAndChangesNothing)
{
    ManagerHarness h;
    auto& m = *h.manager;
    h.processor.setReal ("drive", 64.0f);
    const auto key = m.saveAs (named ("Existing"), false).key;
    const auto existing = h.userFile ("Existing.tlpreset");
    const auto before = existing.loadFileAsString();
    const auto importable = h.writeForeign ("in.tlpreset", "Incoming", "<Param id=\"drive\" value=\"3\"/>");
    // Moves drive away from the saved 64, so a save that got through would change the file text
    // compared at the end.
    h.processor.setReal ("drive", 20.0f);

    const Snapshot snapshot (h);
    {
        // The inner scope ends the lock before the closing checks and before the harness is torn
        // down.
        const Unchangeable locked (h.folder);

        auto result = m.saveAs (named ("Fresh"), false);
        EXPECT_EQ (result.code, PresetResult::writeFailed);
        EXPECT_EQ (result.message, "Cannot write " + h.userFile ("Fresh.tlpreset").getFullPathName());
        snapshot.expectUnchanged (h, "save-as");

        // The refused save-as did not move the current key, so save() aims at Existing and names
        // that file.
        result = m.save();
        EXPECT_EQ (result.message, "Cannot write " + existing.getFullPathName());
        snapshot.expectUnchanged (h, "save");

        // The message names the new file: the rename stops at writing Renamed, with the old file
        // still in place.
        result = m.rename (key, "Renamed");
        EXPECT_EQ (result.code, PresetResult::writeFailed);
        EXPECT_EQ (result.message, "Cannot write " + h.userFile ("Renamed.tlpreset").getFullPathName());
        snapshot.expectUnchanged (h, "rename");

        result = m.remove (key);
        EXPECT_EQ (result.code, PresetResult::writeFailed);
        EXPECT_EQ (result.message, "Cannot delete " + existing.getFullPathName());
        snapshot.expectUnchanged (h, "remove");

        result = m.importPreset (importable);
        EXPECT_EQ (result.code, PresetResult::writeFailed);
        EXPECT_EQ (result.message, "Cannot write " + h.userFile ("Incoming.tlpreset").getFullPathName());
        snapshot.expectUnchanged (h, "import");

        // The outcome is read from lastMessage() here, as no result is taken from setFavourite.
        m.setFavourite (key, true);
        EXPECT_EQ (m.lastMessage(), "Cannot write " + h.userFile ("favourites.xml").getFullPathName());
    }
    EXPECT_EQ (existing.loadFileAsString(), before);
    // Counts folders and hidden entries too, so the single entry allowed is Existing.tlpreset: no
    // temporary, no favourites.xml and no Resources folder.
    EXPECT_EQ (h.folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
}

// An ordinary file stands where a parent folder would be needed, so creating the folder fails
// whatever rights the user running the test has.
TEST (ManagerBadInput, AFolderThatCannotBeCreatedIsReported)
{
    TempFolder scratch;
    const auto blocker = scratch.write ("not-a-folder", "x");
    ManagerHarness h (testFactoryTable(), blocker.getChildFile ("Presets"));
    const auto result = h.manager->saveAs (named ("Any"), false);
    EXPECT_EQ (result.code, PresetResult::writeFailed);
    EXPECT_EQ (result.message, "Cannot create the folder " + blocker.getChildFile ("Presets").getFullPathName());
    EXPECT_EQ (h.manager->currentKey(), "factory:Init");

    // The folder needed for an export is the target's parent, which here is the blocking file
    // itself, so the message names that and not x.tlpreset.
    const auto exported = h.manager->exportPreset ("factory:Init", blocker.getChildFile ("x.tlpreset"));
    EXPECT_EQ (exported.message, "Cannot create the folder " + blocker.getFullPathName());
}

// The saved preset is current and then edited, so the Snapshot holds a user key and an unsaved
// drive of 12 that a refused import could disturb.
TEST (ManagerBadInput, ImportRefusesFilesThatAreNotPresetsAndChangesNothing)
{
    ManagerHarness h;
    h.manager->saveAs (named ("Kept"), false);
    h.processor.setReal ("drive", 12.0f);
    const Snapshot snapshot (h);

    const auto sparse = h.ownFolder.file ("huge.tlpreset");
    {
        // truncate needs an existing file; the stream creates an empty one, and the end of the
        // scope closes it.
        juce::FileOutputStream out (sparse);
        ASSERT_TRUE (out.openedOk());
    }
    // Stretches the empty file to one byte past the limit without writing that much data.
    ASSERT_EQ (
        ::truncate (sparse.getFullPathName().toRawUTF8(), static_cast<off_t> (qrl::presets::maxPresetFileBytes + 1)),
        0);

    std::vector<juce::uint8> junk (2048);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random random (5);
    for (auto& byte : junk)
        byte = static_cast<juce::uint8> (random.nextInt (256));
    const auto binary = h.ownFolder.file ("junk.tlpreset");
    ASSERT_TRUE (binary.replaceWithData (junk.data(), junk.size()));

    struct Case
    {
        juce::File file;
        // Compared as a beginning, because some messages go on with a parser detail or a path.
        juce::String messageStart;
    };
    const Case cases[] = {
        { sparse, "The file is too large to be a preset." },
        { binary, "The file is damaged or not a preset (" },
        { h.ownFolder.write ("damaged.tlpreset", "<TarnlightPreset format=\"1\"><Info name=\"x\"/><Para"),
          "The file is damaged or not a preset (" },
        { h.ownFolder.file ("absent.tlpreset"), "File not found: " },
        { h.writeForeign ("nan.tlpreset", "NaN", "<Param id=\"drive\" value=\"nan\"/>"),
          "Parameter 'drive' has an invalid value." },
    };
    for (const auto& c : cases)
    {
        const auto result = h.manager->importPreset (c.file);
        EXPECT_EQ (result.code, PresetResult::invalid) << c.file.getFileName();
        EXPECT_TRUE (result.message.startsWith (c.messageStart)) << result.message;
        snapshot.expectUnchanged (h, c.file.getFileName().toRawUTF8());
    }
    EXPECT_FALSE (h.folder.getChildFile ("Resources").exists());
}

// In JUCE's text form for a MemoryBlock the number before the dot is the byte count. One resource
// claims two billion bytes for four characters, the other a negative count.
TEST (ManagerBadInput, ResourcesThatDoNotDecodeAreLeftOutOfAnImport)
{
    ManagerHarness h;
    const auto file = h.writeForeign ("carrier.tlpreset", "Carrier", "<Param id=\"drive\" value=\"40\"/>",
                                      "<Extras><Module tlResourceId=\"r1\" tlResourcePath=\"C:\\a.wav\"/></Extras>"
                                      "<Resources><Resource id=\"r1\" fileName=\"a.wav\" data=\"2000000000.AAAA\"/>"
                                      "<Resource id=\"r2\" fileName=\"b.wav\" data=\"-1.AAAA\"/></Resources>");

    const auto result = h.manager->importPreset (file);
    EXPECT_EQ (result.code, PresetResult::ok) << result.message;
    // The module pointed at r1, which gave no file, so its path is emptied instead of keeping the
    // one from the sender's machine. The rest of the preset still applies.
    EXPECT_EQ (h.moduleState.getProperty ("tlResourcePath").toString(), juce::String());
    EXPECT_EQ (h.processor.real ("drive"), 40.0f);
    EXPECT_EQ (h.folder.getChildFile ("Resources").findChildFiles (juce::File::findFiles, false, "*").size(), 0);
}

TEST (ManagerBadInput, AStateWithNonFiniteBaselineValuesCannotMarkAnything)
{
    ManagerHarness h;
    // A fresh manager stores no PresetBaseline, so a preset is loaded first to have an entry to
    // damage.
    h.manager->loadFactory (1);
    auto state = h.processor.parameters.copyState();
    // This is a handle to the node inside state, so the NaN set through it is part of what
    // replaceState installs.
    auto baseline = state.getChildWithName ("PresetBaseline");
    baseline.setProperty ("drive", std::numeric_limits<double>::quiet_NaN(), nullptr);
    h.processor.parameters.replaceState (state);
    h.manager->restoreFromState();
    // The damaged entry is dropped, so the preset reads as modified rather than comparing against NaN.
    EXPECT_TRUE (h.manager->isModified());
}
} // namespace
