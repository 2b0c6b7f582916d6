/*
 * Covers the preset text writer, the base64 block decoder and the atomic file writers. The preset
 * tests turn a filled PresetData into text, look at its layout, then save it and load it through
 * readPresetFile, so writer and reader are held to one format. The decoder is fed the framework's
 * own encoding first and malformed text after that. The writer tests provoke failures and then
 * check the error text, the contents of the old file and the names left in the folder.
 */
#include "presets/AtomicFile.h"
#include "presets/Base64.h"
#include "presets/PresetTestSupport.h"

namespace
{
using namespace presettest;
using qrl::presets::PresetData;

// The ids are listed out of alphabetical order, while the layout test expects drive, freq, level,
// tone in the text. Description and intended use stay unset, and that test relies on it when it
// expects their attributes to be absent.
PresetData sampleData()
{
    PresetData data;
    data.name = "Glass Lead";
    data.category = "Lead";
    data.author = "Someone";
    data.values = { { "tone", 5.0f }, { "drive", 35.0f }, { "level", -3.5f }, { "freq", 440.1f } };
    data.product = productId();
    data.productName = "Tarnlight Test";
    data.pluginVersion = "1.0.0";
    return data;
}

// Gives -1 for an absent part, which the tests use to show that something was left out. As -1 is
// below every real position, the longer order checks also ask for the first position to be above
// 0.
int positionOf (const juce::String& text, const juce::String& part) { return text.indexOf (part); }

TEST (PresetWriter, WritesTheLayoutTheReaderReadsBack)
{
    const auto text = qrl::presets::presetToText (sampleData());

    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));

    // Attribute and element order.
    const int format = positionOf (text, "format=\"1\"");
    const int product = positionOf (text, "product=\"com.tarnlight.test\"");
    const int productName = positionOf (text, "productName=\"Tarnlight Test\"");
    const int version = positionOf (text, "pluginVersion=\"1.0.0\"");
    EXPECT_TRUE (format > 0 && format < product && product < productName && productName < version) << text;
    EXPECT_LT (positionOf (text, "name=\"Glass Lead\""), positionOf (text, "category=\"Lead\""));
    EXPECT_LT (positionOf (text, "category=\"Lead\""), positionOf (text, "author=\"Someone\""));
    EXPECT_EQ (positionOf (text, "description="), -1);
    EXPECT_EQ (positionOf (text, "intendedUse="), -1);

    const int drive = positionOf (text, "id=\"drive\"");
    const int freq = positionOf (text, "id=\"freq\"");
    const int level = positionOf (text, "id=\"level\"");
    const int tone = positionOf (text, "id=\"tone\"");
    EXPECT_TRUE (drive > 0 && drive < freq && freq < level && level < tone) << text;
    // A whole number keeps one decimal in the text: 35.0f becomes 35.0, not 35.
    EXPECT_TRUE (text.contains ("value=\"35.0\""));
    EXPECT_EQ (positionOf (text, "<Extras"), -1);
    EXPECT_EQ (positionOf (text, "<Resources"), -1);

    TestProcessor processor;
    TempFolder folder;
    auto expectation = expectationFor (processor);
    PresetData back;
    juce::String error;
    // Asserted, not just expected: the checks below look values up in back, and at() throws when
    // the id is missing.
    ASSERT_TRUE (qrl::presets::readPresetFile (folder.write ("a.tlpreset", text), expectation, back, error)) << error;
    EXPECT_EQ (back.name, "Glass Lead");
    EXPECT_EQ (back.author, "Someone");
    EXPECT_EQ (back.values.at ("drive"), 35.0f);
    EXPECT_EQ (back.values.at ("level"), -3.5f);
    EXPECT_EQ (back.values.count ("tone"), 0u); // not a parameter of the test processor
}

TEST (PresetWriter, ValuesReadBackBitIdentical)
{
    TestProcessor processor;
    TempFolder folder;
    // A fixed seed gives the same 200 values on every run, so a failure can be repeated.
    juce::Random random (7);
    auto data = sampleData();
    data.values.clear();
    std::vector<float> written;
    for (int i = 0; i < 200; ++i)
    {
        // nextFloat lies from 0 up to, but not including, 1, so the level covers -24 to 24; a draw
        // of 0.75 gives 12.0.
        data.values = { { "level", random.nextFloat() * 48.0f - 24.0f } };
        written.push_back (data.values.at ("level"));
        PresetData back;
        juce::String error;
        ASSERT_TRUE (qrl::presets::readPresetFile (folder.write ("v.tlpreset", qrl::presets::presetToText (data)),
                                                   expectationFor (processor), back, error));
        // The floats are compared exactly, without a tolerance, so the decimal text must carry
        // enough digits to name the same float again.
        EXPECT_EQ (back.values.at ("level"), written.back());
    }
}

TEST (PresetWriter, WritesExtrasAndResourcesOnlyWhenPresent)
{
    auto data = sampleData();
    // Extras alone must not bring in an empty Resources element. The second half adds a resource
    // and expects its section after Extras.
    data.extras.appendChild (juce::ValueTree ("UserIRs").setProperty ("slot", 1, nullptr), nullptr);
    auto text = qrl::presets::presetToText (data);
    EXPECT_TRUE (text.contains ("<Extras>"));
    EXPECT_TRUE (text.contains ("<UserIRs slot=\"1\"/>"));
    EXPECT_EQ (positionOf (text, "<Resources"), -1);

    data.resources.appendChild (juce::ValueTree ("Resource").setProperty ("id", "r1", nullptr), nullptr);
    text = qrl::presets::presetToText (data);
    EXPECT_LT (positionOf (text, "<Extras>"), positionOf (text, "<Resources>"));
}

// ---- base64

TEST (Base64Block, DecodesWhatTheFrameworkEncodes)
{
    juce::Random random (3);
    // The small sizes cover each remainder of a division by 3, where the last 6-bit character may
    // be only partly used. The long ones end unevenly too: 4099 is 3 * 1366 + 1.
    for (int size : { 0, 1, 2, 3, 4, 5, 6, 7, 31, 1000, 4099 })
    {
        juce::MemoryBlock original (static_cast<size_t> (size));
        for (size_t i = 0; i < original.getSize(); ++i)
            original[i] = static_cast<char> (random.nextInt (256));

        juce::MemoryBlock decoded;
        ASSERT_TRUE (qrl::presets::decodeBase64Block (original.toBase64Encoding(), decoded)) << size;
        EXPECT_EQ (decoded.getSize(), original.getSize());
        if (size > 0) // the framework compares empty blocks through a null pointer
        {
            EXPECT_EQ (decoded, original) << size;
        }
    }
}

// The framework's text form is the byte count in decimal, a dot, then characters of 6 bits each.
// Three bytes need 24 / 6 = 4 characters, so 3.AB is too short and 3.ABCDE too long. Signs, hex
// and a missing count are refused as well.
TEST (Base64Block, RefusesSizesTheTextCannotHold)
{
    const juce::String bad[] = {
        "-1.AAAA",
        "2000000000.AAAA",
        "99999999999999999999.A",
        "3.AB",
        "3.ABCDE",
        "3.AB!D",
        "3.AB D",
        "abc",
        "",
        ".AAAA",
        "+3.ABCD",
        "0x3.ABCD",
    };
    for (const auto& text : bad)
    {
        // The output starts with known bytes, so a refusal that had already resized or cleared it
        // would show.
        juce::MemoryBlock out ("keep", 4);
        EXPECT_FALSE (qrl::presets::decodeBase64Block (text, out)) << text;
        EXPECT_EQ (out, juce::MemoryBlock ("keep", 4)) << text;
    }

    // The last argument caps the decoded size and is inclusive: 16 bytes fail a limit of 15 and
    // pass one of 16.
    juce::MemoryBlock big (16);
    juce::MemoryBlock out;
    EXPECT_FALSE (qrl::presets::decodeBase64Block (big.toBase64Encoding(), out, 15));
    EXPECT_TRUE (qrl::presets::decodeBase64Block (big.toBase64Encoding(), out, 16));
}

// ---- atomic writers

TEST (AtomicWriter, WritesUtf8WithoutCarriageReturns)
{
    TempFolder folder;
    const auto file = folder.file ("deep/er/text.xml");
    juce::String error;
    // The lone carriage return at the end is dropped, not turned into a line feed: the 7 bytes
    // given here come out as 5.
    ASSERT_TRUE (qrl::presets::writeTextFileAtomically (file, juce::String::fromUTF8 ("a\r\nb\xc3\xa9\r"), error));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes, juce::MemoryBlock ("a\nb\xc3\xa9", 5));

    const auto empty = folder.file ("empty.bin");
    ASSERT_TRUE (qrl::presets::writeBinaryFileAtomically (empty, {}, error));
    EXPECT_TRUE (empty.existsAsFile());
    EXPECT_EQ (empty.getSize(), 0);
}

TEST (AtomicWriter, FailedReplaceLeavesThePreviousFileAndNoTemporary)
{
    TempFolder folder;
    const auto file = folder.write ("keep.tlpreset", "old contents");
    juce::String error;
    {
        const Unchangeable locked (file); // the rename over it fails; the folder still takes new files
        EXPECT_FALSE (qrl::presets::writeTextFileAtomically (file, "new contents", error));
        EXPECT_EQ (error, "Cannot replace " + file.getFullPathName());
        EXPECT_FALSE (qrl::presets::writeBinaryFileAtomically (file, juce::MemoryBlock ("x", 1), error));
        // For the same locked file the binary writer says "Cannot write" where the text writer
        // says "Cannot replace".
        EXPECT_EQ (error, "Cannot write " + file.getFullPathName());
    }
    EXPECT_EQ (file.loadFileAsString(), "old contents");
    EXPECT_EQ (folder.allNames(), juce::StringArray ("keep.tlpreset"));
}

TEST (AtomicWriter, UnwritableFolderLeavesThePreviousFile)
{
    TempFolder folder;
    const auto file = folder.write ("keep.tlpreset", "old contents");
    juce::String error;
    {
        // With the folder locked instead of the file, no new file can be made beside the target,
        // so the text writer reports "Cannot write" here and not "Cannot replace".
        const Unchangeable locked (folder.folder);
        EXPECT_FALSE (qrl::presets::writeTextFileAtomically (file, "new contents", error));
        EXPECT_EQ (error, "Cannot write " + file.getFullPathName());
        EXPECT_FALSE (
            qrl::presets::writeBinaryFileAtomically (folder.file ("new.bin"), juce::MemoryBlock ("x", 1), error));
        EXPECT_EQ (error, "Cannot write " + folder.file ("new.bin").getFullPathName());
    }
    EXPECT_EQ (file.loadFileAsString(), "old contents");
    EXPECT_EQ (folder.allNames(), juce::StringArray ("keep.tlpreset"));
}

TEST (AtomicWriter, ReportsAFolderThatCannotBeCreated)
{
    TempFolder folder;
    // A plain file stands where a parent folder is needed, so the folder "sub" cannot be made
    // below it. The message names that folder, not the target.
    const auto blocker = folder.write ("plain-file", "x");
    const auto file = blocker.getChildFile ("sub").getChildFile ("a.tlpreset");
    juce::String error;
    EXPECT_FALSE (qrl::presets::writeTextFileAtomically (file, "text", error));
    EXPECT_EQ (error, "Cannot create the folder " + file.getParentDirectory().getFullPathName());
    EXPECT_FALSE (qrl::presets::writeBinaryFileAtomically (file, juce::MemoryBlock ("x", 1), error));
    EXPECT_EQ (error, "Cannot create the folder " + file.getParentDirectory().getFullPathName());
}

TEST (AtomicWriter, ATargetThatIsAFolderIsNotReplaced)
{
    TempFolder folder;
    const auto target = folder.file ("taken");
    // The file inside gives the folder something to lose, which the check for inside.txt below
    // depends on.
    folder.write ("taken/inside.txt", "x");
    juce::String error;
    EXPECT_FALSE (qrl::presets::writeTextFileAtomically (target, "text", error));
    EXPECT_EQ (error, "Cannot replace " + target.getFullPathName());
    EXPECT_TRUE (target.getChildFile ("inside.txt").existsAsFile());
    EXPECT_EQ (folder.allNames(), juce::StringArray ("taken"));
}
} // namespace
