/*
 * Checks how resource files travel with a preset. The embedding tests build slot references in the
 * extras tree, run embedResources and look at the Resource nodes it fills and the names it
 * returns. The extraction tests go the other way: they fill the Resource nodes by hand, run
 * extractResources into a temporary folder and check both the files on disk and the paths written
 * back into the slots. A slot and its resource are matched by id alone. The last test joins both
 * directions through a real preset file.
 */
#include "presets/PresetTestSupport.h"
#include "support/WaitingPipe.h"

namespace
{
using namespace presettest;
using qrl::presets::PresetData;

// The two properties are the link the code under test follows: the id finds the Resource node, the
// path says where the file lies on this machine.
juce::ValueTree reference (const juce::String& id, const juce::String& path)
{
    juce::ValueTree node ("Slot");
    node.setProperty ("tlResourceId", id, nullptr);
    node.setProperty ("tlResourcePath", path, nullptr);
    return node;
}

juce::ValueTree resource (const juce::String& id, const juce::String& fileName, const juce::String& data)
{
    juce::ValueTree node ("Resource");
    node.setProperty ("id", id, nullptr);
    node.setProperty ("fileName", fileName, nullptr);
    node.setProperty ("data", data, nullptr);
    return node;
}

// JUCE's own encoding, which puts the byte count and a dot before the data, so ordinary Base64
// text would not do here. The length comes from strlen, so the terminating zero is left out and
// text with a zero inside would be cut there.
juce::String encoded (const char* text) { return juce::MemoryBlock (text, std::strlen (text)).toBase64Encoding(); }

TEST (ResourceNodes, ListsTheTreeFirstThenDepthFirst)
{
    // The extras node carries an id of its own, which shows that the root counts as a resource
    // node too. Plain has no id and must be passed over without ending the walk, or b would be
    // lost.
    juce::ValueTree extras ("Extras");
    extras.setProperty ("tlResourceId", "root", nullptr);
    auto a = reference ("a", "");
    a.appendChild (reference ("a1", ""), nullptr);
    extras.appendChild (a, nullptr);
    extras.appendChild (juce::ValueTree ("Plain"), nullptr);
    extras.appendChild (reference ("b", ""), nullptr);

    juce::StringArray ids;
    for (const auto& node : qrl::presets::resourceNodes (extras))
        ids.add (node.getProperty ("tlResourceId").toString());
    EXPECT_EQ (ids.joinIntoString (","), "root,a,a1,b");
}

TEST (EmbedResources, EmbedsReadableAbsoluteFilesAndNamesTheRest)
{
    TempFolder folder;
    const auto wav = folder.write ("cab.wav", "RIFF bytes");
    PresetData data;
    data.extras.appendChild (reference ("one", wav.getFullPathName()), nullptr);
    // From here on nothing can be embedded: a file that does not exist, a Windows path, a relative
    // path and a folder.
    data.extras.appendChild (reference ("two", folder.file ("gone.wav").getFullPathName()), nullptr);
    data.extras.appendChild (reference ("three", "C:\\Users\\someone\\IRs\\win.wav"), nullptr);
    data.extras.appendChild (reference ("four", "relative/rel.wav"), nullptr);
    data.extras.appendChild (reference ("five", folder.folder.getFullPathName()), nullptr);
    // An empty path means the slot has no file, so it is neither embedded nor reported.
    data.extras.appendChild (reference ("six", ""), nullptr);

    const auto notIncluded = qrl::presets::embedResources (data);
    // The names come back in tree order, cut down to the last path component whichever separator
    // the path uses. The Windows path therefore gives win.wav on Linux as well.
    EXPECT_EQ (notIncluded.joinIntoString ("|"), "gone.wav|win.wav|rel.wav|" + folder.folder.getFileName());

    ASSERT_EQ (data.resources.getNumChildren(), 1);
    const auto embedded = data.resources.getChild (0);
    EXPECT_TRUE (embedded.hasType ("Resource"));
    EXPECT_EQ (embedded.getProperty ("id").toString(), "one");
    EXPECT_EQ (embedded.getProperty ("fileName").toString(), "cab.wav");
    EXPECT_EQ (embedded.getProperty ("data").toString(), encoded ("RIFF bytes"));
}

// A state or preset can name any path as a slot's file: a device would be read forever, a pipe
// blocks the export. Only regular files are embedded.
TEST (EmbedResources, LeavesOutDevicesAndPipes)
{
    TempFolder folder;
    // The pipe has bytes to offer, so leaving it out must come from the kind of file and not from
    // a lack of data.
    const cindraltest::WaitingPipe pipe (folder.file ("pipe.wav"), juce::MemoryBlock ("RIFF", 4));
    ASSERT_TRUE (pipe.isReady());
    PresetData data;
    data.extras.appendChild (reference ("zero", "/dev/zero"), nullptr);
    data.extras.appendChild (reference ("pipe", folder.file ("pipe.wav").getFullPathName()), nullptr);

    EXPECT_EQ (qrl::presets::embedResources (data).joinIntoString ("|"), "zero|pipe.wav");
    EXPECT_EQ (data.resources.getNumChildren(), 0);
}

// Stored file names are only hints. Directories are cut off, unusable names become resource.bin,
// and a taken name gets a number unless the file there already holds the same bytes.
TEST (ExtractResources, WritesInsideTheFolderNumberingCollisionsAndReusingEqualFiles)
{
    TempFolder folder;
    const auto target = folder.file ("Resources");
    PresetData data;
    data.resources.appendChild (resource ("a", "cab.wav", encoded ("first")), nullptr);
    // After its directories are dropped this is cab.wav again, but with other bytes than a, so it
    // becomes cab (2).wav. The next one has a's bytes and shares cab.wav.
    data.resources.appendChild (resource ("b", "D:\\elsewhere\\cab.wav", encoded ("second")), nullptr);
    data.resources.appendChild (resource ("c", "/home/x/cab.wav", encoded ("first")), nullptr);
    data.resources.appendChild (resource ("d", "../../escape.bin", encoded ("up")), nullptr);
    data.resources.appendChild (resource ("e", "C:\\evil.bin", encoded ("drive")), nullptr);
    // Neither this name nor the hidden one below is usable, so both fall back to resource.bin.
    // Their bytes differ, and the second becomes resource (2).bin.
    data.resources.appendChild (resource ("f", "..", encoded ("dots")), nullptr);
    data.resources.appendChild (resource ("g", ".hidden", encoded ("hidden")), nullptr);
    data.resources.appendChild (resource ("h", "noext", encoded ("one")), nullptr);
    data.resources.appendChild (resource ("i", "noext", encoded ("two")), nullptr);
    // The part before the dot is the byte count, and a negative one cannot be decoded. This entry
    // is skipped without failing the whole extraction.
    data.resources.appendChild (resource ("bad", "bad.wav", "-1.AAAA"), nullptr);
    data.resources.appendChild (resource ("empty", "empty.wav", juce::MemoryBlock().toBase64Encoding()), nullptr);
    // Without an id no slot can refer to this entry, so noid.wav must not be written.
    data.resources.appendChild (resource ("", "noid.wav", encoded ("x")), nullptr);

    // Every slot starts with a stale path, so the checks below can tell a path that was cleared
    // from one that was never touched. The id "missing" has no Resource node at all.
    for (const char* id : { "a", "b", "c", "d", "e", "f", "g", "h", "i", "bad", "empty", "missing" })
        data.extras.appendChild (reference (id, "C:\\old\\path.wav"), nullptr);

    juce::String error;
    ASSERT_TRUE (qrl::presets::extractResources (data, target, error)) << error;

    const std::pair<const char*, const char*> expected[] = {
        { "a", "cab.wav" },          { "b", "cab (2).wav" }, { "c", "cab.wav" },
        { "d", "escape.bin" },       { "e", "evil.bin" },    { "f", "resource.bin" },
        { "g", "resource (2).bin" }, { "h", "noext" },       { "i", "noext (2)" },
    };
    for (const auto& [id, name] : expected)
    {
        const auto node = data.extras.getChildWithProperty ("tlResourceId", id);
        EXPECT_EQ (node.getProperty ("tlResourcePath").toString(), target.getChildFile (name).getFullPathName()) << id;
    }
    // A slot whose resource gave no file ends up with an empty path and does not keep the old one.
    for (const char* id : { "bad", "empty", "missing" })
        EXPECT_EQ (data.extras.getChildWithProperty ("tlResourceId", id).getProperty ("tlResourcePath").toString(),
                   juce::String())
            << id;

    EXPECT_EQ (target.getChildFile ("cab.wav").loadFileAsString(), "first");
    EXPECT_EQ (target.getChildFile ("cab (2).wav").loadFileAsString(), "second");
    // Nine usable resources give eight entries because a and c share cab.wav. A leftover temporary
    // file, or one written for bad, empty or noid, would raise the count.
    EXPECT_EQ (target.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 8);
    // Followed literally, ../../escape.bin would land beside the temporary folder. The level in
    // between is checked too.
    EXPECT_FALSE (folder.file ("escape.bin").exists());
    EXPECT_FALSE (folder.folder.getParentDirectory().getChildFile ("escape.bin").exists());
    // Once written out, the embedded data is dropped from the preset.
    EXPECT_EQ (data.resources.getNumChildren(), 0);
}

TEST (ExtractResources, AFolderInTheWayIsSkippedOver)
{
    TempFolder folder;
    // Writing a file below cab.wav makes cab.wav a folder. It cannot be reused or replaced, so the
    // extraction has to move on to the next number.
    folder.write ("cab.wav/inside", "x");
    PresetData data;
    data.resources.appendChild (resource ("a", "cab.wav", encoded ("bytes")), nullptr);
    data.extras.appendChild (reference ("a", ""), nullptr);
    juce::String error;
    ASSERT_TRUE (qrl::presets::extractResources (data, folder.folder, error)) << error;
    EXPECT_EQ (folder.file ("cab (2).wav").loadFileAsString(), "bytes");
}

TEST (ExtractResources, AWriteFailureAbortsWithTheWritersMessage)
{
    TempFolder folder;
    PresetData data;
    data.resources.appendChild (resource ("a", "cab.wav", encoded ("bytes")), nullptr);
    data.extras.appendChild (reference ("a", "C:\\x.wav"), nullptr);
    juce::String error;
    {
        // The lock has to end before TempFolder's destructor runs, since an immutable folder
        // cannot be deleted.
        const Unchangeable locked (folder.folder);
        EXPECT_FALSE (qrl::presets::extractResources (data, folder.folder, error));
    }
    EXPECT_EQ (error, "Cannot write " + folder.file ("cab.wav").getFullPathName());
    // Nothing may stay behind after a failed write, not even a temporary file.
    EXPECT_EQ (folder.allNames().size(), 0);
}

TEST (EmbedResources, RoundTripsThroughAPresetFile)
{
    TestProcessor processor;
    TempFolder folder;
    // The size is no multiple of three (3 * 1000 + 1), so the encoded data ends in a partly filled
    // group. The fixed seed gives the same bytes on each run.
    juce::MemoryBlock audio (3001);
    juce::Random random (11);
    for (size_t i = 0; i < audio.getSize(); ++i)
        audio[i] = static_cast<char> (random.nextInt (256));
    const auto source = folder.file ("src/My IR.wav");
    source.getParentDirectory().createDirectory();
    ASSERT_TRUE (source.replaceWithData (audio.getData(), audio.getSize()));

    PresetData data;
    data.name = "Carrier";
    data.product = productId();
    data.values = { { "drive", 10.0f } };
    data.extras.appendChild (reference ("ir-a", source.getFullPathName()), nullptr);
    EXPECT_TRUE (qrl::presets::embedResources (data).isEmpty());

    // Going through text and the reader shows that the resource nodes survive the XML, which a
    // direct hand-over of data would not.
    const auto file = folder.write ("carrier.tlpreset", qrl::presets::presetToText (data));
    PresetData back;
    juce::String error;
    ASSERT_TRUE (qrl::presets::readPresetFile (file, expectationFor (processor), back, error)) << error;
    // The out folder does not exist yet, so the extraction has to create it.
    ASSERT_TRUE (qrl::presets::extractResources (back, folder.file ("out"), error)) << error;

    const juce::File extracted (back.extras.getChild (0).getProperty ("tlResourcePath").toString());
    EXPECT_EQ (extracted, folder.file ("out/My IR.wav"));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (extracted.loadFileAsData (bytes));
    EXPECT_EQ (bytes, audio);
}
} // namespace
