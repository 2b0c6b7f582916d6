// What an interrupted or refused write leaves on disk: the previous file, whole, and nothing that
// the preset list could mistake for a preset.

#include "presets/AtomicFile.h"
#include "presets/ManagerTestSupport.h"

#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace presettest;
// Renames onto paths under this folder fail as a full or failing disk would make them fail; every
// other rename in this program goes through untouched (see rename below).
juce::String& failingFolder()
{
    static juce::String folder;
    return folder;
}

// Entries of a folder by name, hidden ones included, split by whether a file chooser or the preset
// list would show them.
juce::StringArray namesIn (const juce::File& folder, bool hidden)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        if (f.getFileName().startsWithChar ('.') == hidden)
            names.add (f.getFileName());
    names.sort (false);
    return names;
}

juce::StringArray userKeys (qrl::presets::PresetManager& manager)
{
    manager.refresh();
    juce::StringArray keys;
    for (const auto& entry : manager.entries())
        if (entry.kind == qrl::presets::PresetKind::user)
            keys.add (entry.key);
    return keys;
}

// ---- a move that fails

TEST (AtomicWrite, EveryWriterKeepsTheOldFileWhenTheMoveFails)
{
    ManagerHarness h;
    ASSERT_EQ (h.manager->saveAs ({ "Lead", "Lead", {}, {}, {} }, false).code, qrl::presets::PresetResult::ok);
    h.manager->setFavourite ("user:Lead.tlpreset", true);
    const auto preset = h.folder.getChildFile ("Lead.tlpreset");
    const auto favourites = h.folder.getChildFile ("favourites.xml");
    const auto presetBefore = preset.loadFileAsString();
    const auto favouritesBefore = favourites.loadFileAsString();
    ASSERT_TRUE (favouritesBefore.contains ("user:Lead.tlpreset"));

    // An exported preset that carries one resource, to be imported while moves fail.
    const TempFolder outside;
    const auto cabinet = outside.write ("Cabinet.wav", "RIFF-not-really-audio");
    qrl::presets::PresetData exported;
    exported.name = "Imported";
    exported.category = "Lead";
    exported.values = { { "drive", 20.0f } };
    exported.product = productId();
    juce::ValueTree slot ("Slot");
    slot.setProperty ("tlResourceId", "ir.0", nullptr);
    slot.setProperty ("tlResourcePath", cabinet.getFullPathName(), nullptr);
    exported.extras.appendChild (slot, nullptr);
    ASSERT_TRUE (qrl::presets::embedResources (exported).isEmpty());
    const auto importFile = outside.write ("Imported.tlpreset", qrl::presets::presetToText (exported));

    failingFolder() = h.folder.getFullPathName();
    h.processor.setReal ("drive", 90.0f);
    const auto saved = h.manager->save();
    h.manager->setFavourite ("user:Lead.tlpreset", false);
    const auto favouriteMessage = h.manager->lastMessage();
    const auto imported = h.manager->importPreset (importFile);
    failingFolder().clear();

    EXPECT_EQ (saved.code, qrl::presets::PresetResult::writeFailed);
    EXPECT_EQ (saved.message, "Cannot replace " + preset.getFullPathName());
    EXPECT_EQ (favouriteMessage, "Cannot replace " + favourites.getFullPathName());
    EXPECT_EQ (imported.code, qrl::presets::PresetResult::writeFailed);
    EXPECT_EQ (imported.message,
               "Cannot write " + h.folder.getChildFile ("Resources").getChildFile ("Cabinet.wav").getFullPathName());

    EXPECT_EQ (preset.loadFileAsString(), presetBefore);
    EXPECT_EQ (favourites.loadFileAsString(), favouritesBefore);
    EXPECT_TRUE (namesIn (h.folder, true).isEmpty());
    EXPECT_TRUE (namesIn (h.folder.getChildFile ("Resources"), false).isEmpty());
    EXPECT_TRUE (namesIn (h.folder.getChildFile ("Resources"), true).isEmpty());
    EXPECT_EQ (userKeys (*h.manager), juce::StringArray ("user:Lead.tlpreset"));
}

// ---- a writer killed half-way

// A child process writes a large preset over an existing one and is killed while it writes.
class KilledWriter : public ::testing::Test
{
protected:
    // A preset whose extras carry 16 MiB of embedded data, as a long user IR would.
    static juce::String largePreset()
    {
        qrl::presets::PresetData data;
        data.name = "Lead";
        data.category = "Lead";
        data.values = { { "drive", 90.0f } };
        data.product = productId();
        juce::ValueTree slot ("Slot");
        slot.setProperty ("data", juce::String::repeatedString ("A", 16 << 20), nullptr);
        data.extras.appendChild (slot, nullptr);
        return qrl::presets::presetToText (data);
    }

    // Forks a writer, stops it once a hidden file beside the target has started to fill, then kills
    // it. False unless the writer was caught that way while the target still held its old bytes.
    static bool killWriterMidWrite (const juce::File& target, const juce::String& text)
    {
        const auto old = target.loadFileAsString();
        const pid_t child = ::fork();
        if (child == 0)
        {
            juce::String error;
            qrl::presets::writeTextFileAtomically (target, text, error);
            ::_exit (0);
        }

        bool filling = false;
        while (!filling && ::waitpid (child, nullptr, WNOHANG) == 0)
            for (const auto& name : namesIn (target.getParentDirectory(), true))
                filling = filling || target.getSiblingFile (name).getSize() > 0;

        ::kill (child, SIGSTOP);
        const bool midWrite = filling && target.loadFileAsString() == old;
        ::kill (child, SIGKILL);
        int status = 0;
        ::waitpid (child, &status, 0);
        return midWrite && WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL;
    }
};

TEST_F (KilledWriter, ThePreviousPresetStaysWholeAndNoTemporaryIsListed)
{
    ManagerHarness h;
    ASSERT_EQ (h.manager->saveAs ({ "Lead", "Lead", {}, {}, {} }, false).code, qrl::presets::PresetResult::ok);
    const auto file = h.folder.getChildFile ("Lead.tlpreset");
    const auto before = file.loadFileAsString();

    const auto text = largePreset();
    // On a busy machine the writer can finish before it is caught; then the old preset is put
    // back and it is tried again.
    bool caught = false;
    for (int attempt = 0; attempt < 8 && !caught; ++attempt)
    {
        caught = killWriterMidWrite (file, text);
        if (!caught)
        {
            for (const auto& name : namesIn (h.folder, true))
                h.folder.getChildFile (name).deleteFile();
            ASSERT_TRUE (file.replaceWithText (before, false, false, nullptr));
        }
    }
    ASSERT_TRUE (caught) << "the writer was not caught filling a hidden temporary file";

    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (namesIn (h.folder, false), juce::StringArray ("Lead.tlpreset"));
    const auto leftovers = namesIn (h.folder, true);
    ASSERT_EQ (leftovers.size(), 1); // the killed writer's temporary, hidden beside the target
    EXPECT_LT (h.folder.getChildFile (leftovers[0]).getSize(), static_cast<juce::int64> (text.getNumBytesAsUTF8()));

    // The list shows the old preset only, and it still loads.
    EXPECT_EQ (userKeys (*h.manager), juce::StringArray ("user:Lead.tlpreset"));
    EXPECT_EQ (h.manager->load ("user:Lead.tlpreset").code, qrl::presets::PresetResult::ok);

    // The next save goes through and leaves no second temporary.
    h.processor.setReal ("drive", 70.0f);
    EXPECT_EQ (h.manager->save().code, qrl::presets::PresetResult::ok);
    EXPECT_EQ (namesIn (h.folder, true), leftovers);
    EXPECT_NE (file.loadFileAsString(), before);
}
} // namespace

extern "C" int rename (const char* from, const char* to)
{
    if (failingFolder().isNotEmpty() && juce::String::fromUTF8 (to).startsWith (failingFolder()))
    {
        errno = EIO;
        return -1;
    }
    using Rename = int (*) (const char*, const char*);
    static const auto next = reinterpret_cast<Rename> (::dlsym (RTLD_NEXT, "rename"));
    return next (from, to);
}
