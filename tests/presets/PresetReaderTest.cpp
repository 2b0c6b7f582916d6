/*
 * Drives readPresetFile with preset texts, raw bytes and paths that are not regular files, and
 * checks the result, the message for the user and the fields that reach PresetData. The fixture's
 * read() writes a text into a temporary folder and reads it back against an expectation built from
 * the fixture's processor. Tests that need exact bytes, a special file or a changed expectation
 * call readPresetFile themselves. parseXmlSafely and sanitiseText are also tested directly, so
 * their limits can be checked without a preset around them. GoogleTest builds a new fixture for
 * each TEST_F, so processor and folder are shared only within one test.
 */
#include "presets/PresetTestSupport.h"
#include "presets/SafeXml.h"

#include <sys/stat.h>

namespace
{
using namespace presettest;
using qrl::presets::PresetData;

// One row of the table below. The expected error decides both checks: when it is empty the read
// must return true, otherwise it must return false with exactly that message.
struct ReadCase
{
    const char* what;
    juce::String text;
    juce::String expectedError; // empty: must read
};

// With validRoot() these two sections make a preset that reads, so a case can break one part and
// leave the rest valid. An error then points at the part that was changed.
const juce::String info = "<Info name=\"Lead\" category=\"Drive\"/>";
const juce::String driveOnly = "<Parameters><Param id=\"drive\" value=\"35\"/></Parameters>";

// Root and Info are valid here, so a failure can only come from the given Param elements.
juce::String withParams (const juce::String& params)
{
    return presetText (validRoot(), info, "<Parameters>" + params + "</Parameters>");
}

class PresetReader : public ::testing::Test
{
protected:
    // All calls within a test use the same file name. A test that needs a second file beside it,
    // such as the one that saves and reads again, writes that file under another name.
    bool read (const juce::String& text, PresetData& out, juce::String& error)
    {
        return qrl::presets::readPresetFile (folder.write ("case.tlpreset", text), expectationFor (processor), out,
                                             error);
    }

    TestProcessor processor;
    TempFolder folder;
};

// Covers root, format, product, Info and Parameters, and pins the exact wording. The last row has
// two faults, an invalid drive value and a ghost without a value, and must report the one that
// stands first.
TEST_F (PresetReader, ValidatesInOrderWithTheUsersMessages)
{
    // Element names match in any case, but product and parameter ids are exact, so "Drive" is not
    // "drive". The format is read from its leading number: "1abc" and " +1" count as 1, "abc" has
    // none. An unknown id is ignored if it has a value, yet fails without one, and neither it nor
    // bypass counts as a parameter of the plugin. A range error quotes the trimmed text, so " 350
    // " is reported as (350), while 100.005 is close enough to 100 to pass.
    const ReadCase cases[] = {
        { "root name in other case",
          juce::String (presetText (validRoot(), info, driveOnly)).replace ("TarnlightPreset", "tarnlightPRESET"),
          {} },
        { "element names in other case",
          presetText (validRoot(), "<INFO name=\"Lead\" category=\"\"/>",
                      "<parameters><PARAM id=\"drive\" value=\"35\"/></parameters>"),
          {} },
        { "other root", "<SomethingElse/>", "Not a Tarnlight preset." },
        { "format 1abc", presetText (juce::String (validRoot()).replace ("\"1\"", "\"1abc\""), info, driveOnly), {} },
        { "format with sign and space",
          presetText (juce::String (validRoot()).replace ("\"1\"", "\" +1\""), info, driveOnly),
          {} },
        { "format abc", presetText (juce::String (validRoot()).replace ("\"1\"", "\"abc\""), info, driveOnly),
          "The preset has no valid format version." },
        { "format missing", presetText ("product=\"com.tarnlight.test\"", info, driveOnly),
          "The preset has no valid format version." },
        { "format -3", presetText (juce::String (validRoot()).replace ("\"1\"", "\"-3\""), info, driveOnly),
          "The preset has no valid format version." },
        { "format 2", presetText (juce::String (validRoot()).replace ("\"1\"", "\"2\""), info, driveOnly),
          "The preset was saved by a newer version of the plugin (format 2)." },
        { "other product",
          presetText ("format=\"1\" product=\"com.tarnlight.other\" productName=\"Tarnlight Other\"", info, driveOnly),
          "This preset belongs to Tarnlight Other, not this plugin." },
        { "other product without display name",
          presetText ("format=\"1\" product=\"com.tarnlight.other\"", info, driveOnly),
          "This preset belongs to com.tarnlight.other, not this plugin." },
        { "no product at all", presetText ("format=\"1\"", info, driveOnly),
          "This preset belongs to another product, not this plugin." },
        { "product differs in case", presetText ("format=\"1\" product=\"com.tarnlight.TEST\"", info, driveOnly),
          "This preset belongs to com.tarnlight.TEST, not this plugin." },
        { "no Info", presetText (validRoot(), "", driveOnly), "The preset has no name or category (Info missing)." },
        { "name of control characters and spaces",
          presetText (validRoot(), "<Info name=\"&#9;  &#127; &#10;&#13;\" category=\"x\"/>", driveOnly),
          "The preset has no name." },
        { "no Parameters", presetText (validRoot(), info, ""), "The preset contains no parameters." },
        { "out of range quotes the text", withParams ("<Param id=\"drive\" value=\" 350 \"/>"),
          "Parameter 'drive' is out of range (350)." },
        { "below range", withParams ("<Param id=\"level\" value=\"-24.01\"/>"),
          "Parameter 'level' is out of range (-24.01)." },
        { "within tolerance", withParams ("<Param id=\"drive\" value=\"100.005\"/>"), {} },
        { "unknown id without value", withParams ("<Param id=\"drive\" value=\"1\"/><Param id=\"ghost\"/>"),
          "Parameter 'ghost' has no value." },
        { "unknown id with value",
          withParams ("<Param id=\"ghost\" value=\"1\"/><Param id=\"drive\" value=\"1\"/>"),
          {} },
        { "only bypass", withParams ("<Param id=\"bypass\" value=\"1\"/>"),
          "The preset contains no parameter of this plugin." },
        { "only unknown", withParams ("<Param id=\"ghost\" value=\"1\"/>"),
          "The preset contains no parameter of this plugin." },
        { "ids are exact", withParams ("<Param id=\"Drive\" value=\"1\"/>"),
          "The preset contains no parameter of this plugin." },
        { "nan", withParams ("<Param id=\"drive\" value=\"nan\"/>"), "Parameter 'drive' has an invalid value." },
        { "inf", withParams ("<Param id=\"drive\" value=\"inf\"/>"), "Parameter 'drive' has an invalid value." },
        { "overflowing number", withParams ("<Param id=\"drive\" value=\"1e999\"/>"),
          "Parameter 'drive' has an invalid value." },
        { "no digits", withParams ("<Param id=\"drive\" value=\"loud\"/>"), "Parameter 'drive' has an invalid value." },
        { "empty value", withParams ("<Param id=\"drive\" value=\"\"/>"), "Parameter 'drive' has an invalid value." },
        { "first failure wins", withParams ("<Param id=\"drive\" value=\"x\"/><Param id=\"ghost\"/>"),
          "Parameter 'drive' has an invalid value." },
    };

    for (const auto& c : cases)
    {
        PresetData out;
        // A marker that a failed read must leave in place: the reader may not hand back a partly
        // filled preset. It is checked below for the failing rows only.
        out.name = "untouched";
        juce::String error;
        const bool ok = read (c.text, out, error);
        EXPECT_EQ (ok, c.expectedError.isEmpty()) << c.what << ": " << error;
        if (c.expectedError.isNotEmpty())
        {
            EXPECT_EQ (error, c.expectedError) << c.what;
            EXPECT_EQ (out.name, "untouched") << c.what;
        }
    }
}

// Four parameters go in and three come out, because bypass is accepted but not stored. The drive
// value 100.005 passes the tolerance and is then clamped, so the stored value is exactly 100.
// Exact float comparison works here because 100, -3.5 and 3 have exact binary forms.
TEST_F (PresetReader, StoresClampedValuesAndStampsProductFields)
{
    PresetData out;
    juce::String error;
    ASSERT_TRUE (read (withParams ("<Param id=\"drive\" value=\"100.005\"/><Param id=\"level\" value=\"-3.5\"/>"
                                   "<Param id=\"bypass\" value=\"1\"/><Param id=\"ampModel\" value=\"3\"/>"),
                       out, error))
        << error;

    EXPECT_EQ (out.values.size(), 3u);
    EXPECT_EQ (out.values.at ("drive"), 100.0f);
    EXPECT_EQ (out.values.at ("level"), -3.5f);
    EXPECT_EQ (out.values.at ("ampModel"), 3.0f);
    EXPECT_EQ (out.values.count ("bypass"), 0u);
    EXPECT_EQ (out.product, productId());
    EXPECT_EQ (out.productName, "Tarnlight Test");
    EXPECT_EQ (out.format, 1);
    // The text has neither section, yet both trees must come back with their type set instead of
    // as invalid trees.
    EXPECT_TRUE (out.extras.hasType ("Extras"));
    EXPECT_TRUE (out.resources.hasType ("Resources"));
}

// The newline and tab are written as character references because an XML parser turns literal ones
// in attributes into spaces. As references they arrive as control characters and are removed
// without leaving a gap: "A&#9;B" becomes "AB", not "A B".
TEST_F (PresetReader, CleansTextFields)
{
    // Six characters over the 64 that are kept of a name.
    const auto longName = juce::String::repeatedString ("n", 70);
    const auto text = presetText (validRoot(),
                                  "<Info name=\"" + longName +
                                      "\" category=\"  Hi   Gain&#10; \" author=\" A&#9;B  \" description=\"" +
                                      juce::String::repeatedString ("d", 700) + "\" intendedUse=\"  " +
                                      juce::String::repeatedString ("u", 400) + "\"/>",
                                  driveOnly);
    PresetData out;
    juce::String error;
    ASSERT_TRUE (read (text, out, error)) << error;
    EXPECT_EQ (out.name, longName.substring (0, 64));
    EXPECT_EQ (out.category, "Hi Gain");
    EXPECT_EQ (out.author, "AB");
    EXPECT_EQ (out.description.length(), 600);
    // The text is two spaces and 400 letters. The expected 298 is 300 less those two spaces, so
    // this field is cut before its outer spaces are dropped.
    EXPECT_EQ (out.intendedUse, juce::String::repeatedString ("u", 298));
}

TEST (SanitiseText, RemovesControlsCollapsesSpacesAndCuts)
{
    struct Case
    {
        juce::String in, out;
    };
    // The row with 63 letters shows the order of steps. Its three spaces collapse to one, the cut
    // at 64 characters then keeps the letters and that space, and a final trim removes the space,
    // leaving 63. Trimming only before the cut would leave a space at the end. The accented letter
    // must survive, since only control characters are removed.
    const Case cases[] = {
        { "  Big   Room  ", "Big Room" },
        { juce::String ("A") + juce::String::charToString (1) + "B" + juce::String::charToString (127) + "C", "ABC" },
        { "Tab\there", "Tabhere" },
        { "    ", "" },
        { juce::String::repeatedString ("x", 63) + "   yz", juce::String::repeatedString ("x", 63) },
        { juce::String::fromUTF8 ("Caf\xc3\xa9  Noir"), juce::String::fromUTF8 ("Caf\xc3\xa9 Noir") },
    };
    for (const auto& c : cases)
        EXPECT_EQ (qrl::presets::sanitiseText (c.in), c.out) << c.in;
}

// Goes from paths that cannot be read as a file, through files without content, to content that is
// not well-formed or not supported. Each group has its own message.
TEST_F (PresetReader, ReportsFilesThatAreNotPresets)
{
    const auto expectation = expectationFor (processor);
    PresetData out;
    juce::String error;

    const auto missing = folder.file ("missing.tlpreset");
    EXPECT_FALSE (qrl::presets::readPresetFile (missing, expectation, out, error));
    EXPECT_EQ (error, "File not found: " + missing.getFullPathName());

    // A directory exists but is not a file, so it gets the same message as a path that does not
    // exist.
    EXPECT_FALSE (qrl::presets::readPresetFile (folder.folder, expectation, out, error));
    EXPECT_EQ (error, "File not found: " + folder.folder.getFullPathName());

    const auto pipe = folder.file ("pipe.tlpreset"); // reading it would block
    // The reader has to check the kind of file before it opens it. Nothing opens the writing end
    // of this pipe, so an ordinary open for reading would hang the test instead of failing it.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_FALSE (qrl::presets::readPresetFile (pipe, expectation, out, error));
    EXPECT_EQ (error, "File not found: " + pipe.getFullPathName());

    // A default File has no path, so only the fixed start of the message is checked.
    EXPECT_FALSE (qrl::presets::readPresetFile (juce::File(), expectation, out, error));
    EXPECT_TRUE (error.startsWith ("File not found: "));

    // Whitespace alone, or a byte order mark followed by whitespace, counts as empty and gets a
    // plain message instead of a parser error.
    for (const auto& empty : { juce::String(), juce::String (" \n\t\r\n"), juce::String::fromUTF8 ("\xef\xbb\xbf  ") })
    {
        EXPECT_FALSE (read (empty, out, error));
        EXPECT_EQ (error, "The file is empty or not a preset.");
    }

    // Plain words, an empty tag, a root that is never closed, an attribute without a value and an
    // external DOCTYPE. The last one is refused although its root element is complete.
    const juce::String damaged[] = {
        "just some words",
        "<>",
        "<TarnlightPreset><Info/>",
        "<TarnlightPreset format/>",
        "<?xml version=\"1.0\"?><!DOCTYPE x SYSTEM \"other.xml\"><TarnlightPreset/>",
    };
    for (const auto& text : damaged)
    {
        EXPECT_FALSE (read (text, out, error)) << text;
        // The reason in the brackets differs from text to text, so only the frame around it is
        // fixed. It must hold no line break, which keeps the whole message on one line.
        EXPECT_TRUE (error.startsWith ("The file is damaged or not a preset (")) << error;
        EXPECT_TRUE (error.endsWith (").")) << error;
        EXPECT_FALSE (error.containsAnyOf ("\r\n")) << error;
    }
    // The same object went through all the failed reads above, so a name that is still empty shows
    // that none of them wrote one.
    EXPECT_EQ (out.name, juce::String());
}

TEST_F (PresetReader, RefusesBinaryJunk)
{
    std::vector<juce::uint8> junk (4096);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random random (42);
    for (auto& byte : junk)
        byte = static_cast<juce::uint8> (random.nextInt (256));
    // The bytes are written directly because folder.write takes text, which cannot carry arbitrary
    // bytes.
    const auto file = folder.file ("junk.tlpreset");
    ASSERT_TRUE (file.replaceWithData (junk.data(), junk.size()));

    PresetData out;
    juce::String error;
    EXPECT_FALSE (qrl::presets::readPresetFile (file, expectationFor (processor), out, error));
    EXPECT_TRUE (error.startsWith ("The file is damaged or not a preset (")) << error;
}

// A name typed in another encoding reads with U+FFFD for each broken sequence, as the framework's
// own reader would take it; only a sequence cut off by the end of the file is dropped.
TEST_F (PresetReader, ReadsBytesThatAreNotUtf8WithReplacementCharacters)
{
    const juce::String fffd = juce::String::charToString (0xfffd);
    // The number of replacement characters follows the longest valid start of a sequence. E2 82
    // could begin a three-byte character, so the pair gives one. C0 can begin nothing, A0 may not
    // follow ED, and 90 may not follow F4, so in those rows each byte gives its own: two, three
    // and four.
    const struct
    {
        const char* what;
        // A std::string keeps the broken bytes as they are. The overlong literal is split in two
        // because a hex escape takes in every hex digit that follows, and the "B" would become
        // part of it.
        std::string name;
        juce::String expected;
    } cases[] = {
        { "Latin-1", "Caf\xe9 Crunch", "Caf" + fffd + " Crunch" },
        { "sequence cut short inside", "A\xe2\x82 B", "A" + fffd + " B" },
        { "overlong slash",
          "A\xc0\xaf"
          "B",
          "A" + fffd + fffd + "B" },
        { "encoded surrogate", "A\xed\xa0\x80", "A" + fffd + fffd + fffd },
        { "beyond U+10FFFF", "A\xf4\x90\x80\x80", "A" + fffd + fffd + fffd + fffd },
        { "valid four bytes", "A\xf0\x9f\x8e\xb8", juce::String::fromUTF8 ("A\xf0\x9f\x8e\xb8") },
    };
    for (const auto& c : cases)
    {
        // The two bytes after the final newline are the start of a three-byte character that never
        // ends. If they became a replacement character, there would be text after the root element
        // and the parse would fail, so each successful read also shows that they were dropped.
        const auto text = "<TarnlightPreset " + validRoot().toStdString() + "><Info name=\"" + c.name +
                          "\" category=\"x\"/>" + driveOnly.toStdString() + "</TarnlightPreset>\n\xe2\x82";
        const auto file = folder.file ("latin1.tlpreset");
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

        PresetData out;
        juce::String error;
        ASSERT_TRUE (qrl::presets::readPresetFile (file, expectationFor (processor), out, error))
            << c.what << ": " << error;
        EXPECT_EQ (out.name, c.expected) << c.what;
    }
}

// Sparse files: the size is checked before anything is read.
TEST_F (PresetReader, AcceptsUpToTheSizeLimitAndRefusesOneByteMore)
{
    // ftruncate sets the length without writing data, so a file of the full size takes next to no
    // disk space or time. Its content reads as zero bytes.
    const auto makeSparse = [this] (const char* name, juce::int64 size)
    {
        const auto f = folder.file (name);
        const int fd = ::open (f.getFullPathName().toRawUTF8(), O_CREAT | O_WRONLY, 0644);
        // EXPECT is needed here: ASSERT returns without a value, which does not compile in a
        // lambda that returns a File.
        EXPECT_GE (fd, 0);
        EXPECT_EQ (::ftruncate (fd, static_cast<off_t> (size)), 0);
        ::close (fd);
        return f;
    };

    PresetData out;
    juce::String error;
    EXPECT_FALSE (qrl::presets::readPresetFile (makeSparse ("over.tlpreset", qrl::presets::maxPresetFileBytes + 1),
                                                expectationFor (processor), out, error));
    EXPECT_EQ (error, "The file is too large to be a preset.");

    // A file of exactly the limit passes the size check and then fails as damaged, because zero
    // bytes are not XML. The changed message is what shows that the limit itself is allowed.
    EXPECT_FALSE (qrl::presets::readPresetFile (makeSparse ("limit.tlpreset", qrl::presets::maxPresetFileBytes),
                                                expectationFor (processor), out, error));
    EXPECT_TRUE (error.startsWith ("The file is damaged or not a preset (")) << error;
}

TEST_F (PresetReader, FollowsNoDeclarationsAndLimitsNesting)
{
    // Lies in the same folder as the preset, so the relative name in the DOCTYPE would find it. If
    // it were followed, "&leak;" would become "drive" and the preset would have a known parameter.
    // Only the file's presence matters, so the handle is not used.
    const auto secret = folder.write ("secret.dtd", "<!ENTITY leak \"drive\">");
    juce::ignoreUnused (secret);

    // Each entity holds ten references to the one before: l1 is ten times "lol", l2 a hundred
    // times, and l9 would expand to a thousand million copies, about 3 GB of text.
    juce::String laughs = "<!ENTITY l0 \"lol\">";
    for (int level = 1; level <= 9; ++level)
        laughs << "<!ENTITY l" << level << " \""
               << juce::String::repeatedString ("&l" + juce::String (level - 1) + ";", 10) << "\">";

    // The DOCTYPE rows bring their own XML declaration, which may stand only at the very start, so
    // the one from presetText is cut off up to "?>". The deep row must be stopped while parsing,
    // before a million levels can exhaust the stack in recursive code. The reason for the
    // undefined entity tells where Info stands in presetText's layout, so a change to that layout
    // changes the expected text.
    const struct
    {
        const char* what;
        juce::String text;
        const char* reason;
    } hostile[] = {
        { "external DOCTYPE",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE TarnlightPreset SYSTEM \"secret.dtd\">\n" +
              withParams ("<Param id=\"&leak;\" value=\"1\"/>").fromFirstOccurrenceOf ("?>", false, false),
          "document type declarations are not supported" },
        { "billion laughs",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE TarnlightPreset [" + laughs + "]>\n" +
              presetText (validRoot(), "<Info name=\"&l9;\" category=\"x\"/>", driveOnly)
                  .fromFirstOccurrenceOf ("?>", false, false),
          "document type declarations are not supported" },
        { "a million elements deep",
          juce::String::repeatedString ("<a>", 1000000) + juce::String::repeatedString ("</a>", 1000000),
          "the elements are nested too deeply" },
        { "undefined entity", presetText (validRoot(), "<Info name=\"&leak;\" category=\"x\"/>", driveOnly),
          "undefined entity on line 3" },
        { "declaration inside an element", "<TarnlightPreset><!ENTITY x \"y\"></TarnlightPreset>",
          "not well-formed (invalid token) on line 1" },
    };
    for (const auto& c : hostile)
    {
        PresetData out;
        juce::String error;
        EXPECT_FALSE (read (c.text, out, error)) << c.what;
        EXPECT_EQ (error, juce::String ("The file is damaged or not a preset (") + c.reason + ").") << c.what;
    }

    // Depth counts every element from the root (depth 1); attributes and empty elements are no
    // exception, and quoted markup characters are plain text.
    const auto atLimit = juce::String::repeatedString ("<a x=\"1>2\">", qrl::presets::maxXmlDepth - 1) + "<b/>" +
                         juce::String::repeatedString ("</a>", qrl::presets::maxXmlDepth - 1);
    juce::String error;
    EXPECT_NE (qrl::presets::parseXmlSafely (atLimit, error), nullptr) << error;
    // The extra root moves "b" one level past the limit and changes nothing else.
    EXPECT_EQ (qrl::presets::parseXmlSafely ("<r>" + atLimit + "</r>", error), nullptr);
    EXPECT_EQ (error, "the elements are nested too deeply");

    // Numbers the names from n0 to n(count - 1), because a repeated attribute name would make the
    // element malformed and hide the limit being tested.
    const auto withAttributes = [] (int count)
    {
        juce::String text ("<a");
        for (int i = 0; i < count; ++i)
            text << " n" << i << "=\"" << i << "\"";
        return text + "/>";
    };
    const auto most = qrl::presets::parseXmlSafely (withAttributes (qrl::presets::maxXmlAttributes), error);
    ASSERT_NE (most, nullptr) << error;
    EXPECT_EQ (most->getNumAttributes(), qrl::presets::maxXmlAttributes);
    // Ties the test to the value of the limit: as names start at n0, n511 exists only if at least
    // 512 attributes are allowed.
    EXPECT_EQ (most->getStringAttribute ("n511"), "511");
    EXPECT_EQ (qrl::presets::parseXmlSafely (withAttributes (qrl::presets::maxXmlAttributes + 1), error), nullptr);
    EXPECT_EQ (error, "an element has too many attributes");
}

// The writer puts every section at the depth the reader found it, so the deepest preset the reader
// accepts is saved in a form it accepts again, and one level more is refused on reading.
TEST_F (PresetReader, ReadsBackTheDeepestPresetItAccepts)
{
    // Builds the given number of levels below Extras, the leaf being the last of them, so levels
    // must be at least 1. With 3 it gives two "n" elements and the leaf.
    const auto nestedExtras = [] (int levels)
    {
        return "<Extras>" + juce::String::repeatedString ("<n>", levels - 1) + "<leaf v=\"1\"/>" +
               juce::String::repeatedString ("</n>", levels - 1) + "</Extras>";
    };
    // The root is depth 1 and "Extras" depth 2.
    const auto deepest = qrl::presets::maxXmlDepth - 2;

    PresetData out;
    juce::String error;
    ASSERT_TRUE (read (presetText (validRoot(), info, driveOnly + nestedExtras (deepest)), out, error)) << error;

    PresetData again;
    const auto saved = folder.write ("saved.tlpreset", qrl::presets::presetToText (out));
    ASSERT_TRUE (qrl::presets::readPresetFile (saved, expectationFor (processor), again, error)) << error;
    // isEquivalentTo compares types, properties and children. The == operator of ValueTree asks
    // whether both refer to the same tree, which is false for two separate reads.
    EXPECT_TRUE (again.extras.isEquivalentTo (out.extras));

    EXPECT_FALSE (read (presetText (validRoot(), info, driveOnly + nestedExtras (deepest + 1)), out, error));
    EXPECT_EQ (error, "The file is damaged or not a preset (the elements are nested too deeply).");
}

// A processing instruction is skipped wherever it stands; "<?" inside a comment or CDATA section is
// text. References to characters no string can hold read as U+FFFD; those to characters XML does not
// allow at all come from the framework's writer escaping a control character.
TEST_F (PresetReader, ReadsInstructionsCommentsAndReferencesTheWriterMayProduce)
{
    const juce::String fffd = juce::String::charToString (0xfffd);
    // Two references that form a surrogate pair are not joined; each is replaced on its own. The
    // control rows show that replacement comes before text cleaning: had &#1; stayed a control
    // character, cleaning would have removed it and left fewer marks. One reference is too large
    // for 32 bits and must still give a single mark. The first two rows also show that loose text
    // between parameters is ignored.
    const struct
    {
        const char* what;
        juce::String name;
        juce::String parameters;
        juce::String expectedName;
    } cases[] = {
        { "instruction then text", "A", "<Parameters><?pi x?>text<Param id=\"drive\" value=\"35\"/></Parameters>",
          "A" },
        { "\"<?\" in a comment and CDATA", "A",
          "<Parameters><!-- <? --><![CDATA[<?x]]><Param id=\"drive\" value=\"35\"/></Parameters>", "A" },
        { "lone surrogates", "A&#xD800;B&#56320;", driveOnly, "A" + fffd + "B" + fffd },
        { "surrogate pair as two references", "&#xD83C;&#xDFB8;", driveOnly, fffd + fffd },
        { "controls, NUL, U+FFFF", "A&#1;&#0;&#xFFFF;&#x1F;", driveOnly, "A" + fffd + fffd + fffd + fffd },
        { "beyond U+10FFFF", "A&#x110000;&#99999999999;", driveOnly, "A" + fffd + fffd },
        { "valid references", "&#x10FFFF;&#233;&#xe9;&amp;", driveOnly,
          juce::String::charToString (0x10ffff) + juce::String::charToString (0xe9) +
              juce::String::charToString (0xe9) + "&" },
    };
    for (const auto& c : cases)
    {
        PresetData out;
        juce::String error;
        const auto text = presetText (validRoot(), "<Info name=\"" + c.name + "\" category=\"x\"/>", c.parameters);
        ASSERT_TRUE (read (text, out, error)) << c.what << ": " << error;
        EXPECT_EQ (out.name, c.expectedName) << c.what;
    }

    PresetData out;
    juce::String error;
    // A reference without digits names no character at all, so the file is refused instead of
    // getting a replacement character.
    EXPECT_FALSE (read (presetText (validRoot(), "<Info name=\"A&#;B\" category=\"x\"/>", driveOnly), out, error));
    EXPECT_TRUE (error.startsWith ("The file is damaged or not a preset (")) << error;
}

// The encoded form is a byte count, a dot and the data. The three bad values have a negative
// count, a count of two thousand million with four characters of data, and a character outside the
// alphabet. None of them may fail the preset or cause an allocation of the stated size. The
// lower-case element name must come out as the type "Extras".
TEST_F (PresetReader, ConvertsExtrasWithoutTrustingEncodedSizes)
{
    const auto text = presetText (
        validRoot(), info,
        driveOnly + "<extras base64:a=\"-1.AAAA\" base64:b=\"2000000000.AAAA\" base64:c=\"3.AB!C\" "
                    "base64:good=\"3.5+AT\" plain=\"x\"><UserIRs slot=\"0\">text<Inner/></UserIRs></extras>");
    PresetData out;
    juce::String error;
    ASSERT_TRUE (read (text, out, error)) << error;

    EXPECT_TRUE (out.extras.hasType ("Extras"));
    // A value that cannot be decoded stays as text under its full name, prefix included, so it is
    // not lost.
    EXPECT_EQ (out.extras.getProperty ("base64:a").toString(), "-1.AAAA");
    EXPECT_EQ (out.extras.getProperty ("base64:b").toString(), "2000000000.AAAA");
    EXPECT_EQ (out.extras.getProperty ("base64:c").toString(), "3.AB!C");
    // A decoded value loses the prefix and becomes binary. Three bytes are 24 bits, which matches
    // the four characters of six bits after the dot.
    ASSERT_NE (out.extras.getProperty ("good").getBinaryData(), nullptr);
    // Decoded by the framework itself, so the reader's result must agree with what MemoryBlock
    // makes of the same text.
    juce::MemoryBlock expected;
    ASSERT_TRUE (expected.fromBase64Encoding ("3.5+AT"));
    EXPECT_EQ (*out.extras.getProperty ("good").getBinaryData(), expected);
    EXPECT_EQ (out.extras.getProperty ("plain").toString(), "x");
    ASSERT_EQ (out.extras.getNumChildren(), 1);
    // The loose text beside Inner is dropped and does not become a child.
    EXPECT_EQ (out.extras.getChild (0).getNumChildren(), 1);
}

TEST_F (PresetReader, AppliesTheProductsExtrasCheck)
{
    // A copy that can be changed, because the test replaces its check between two reads of the
    // same file.
    auto expectation = expectationFor (processor);
    const auto text = presetText (validRoot(), info, driveOnly + "<Extras><UserIRs broken=\"1\"/></Extras>");
    const auto file = folder.write ("extras.tlpreset", text);

    expectation.validateExtras = [] (const juce::ValueTree& extras, juce::String& message)
    {
        if (extras.getChildWithName ("UserIRs").hasProperty ("broken"))
            message = "The preset's user-IR section is damaged.";
        // Success is judged by the message alone, so it has to arrive empty: text left over from
        // an earlier error would make valid extras fail.
        return message.isEmpty();
    };
    PresetData out;
    juce::String error;
    EXPECT_FALSE (qrl::presets::readPresetFile (file, expectation, out, error));
    EXPECT_EQ (error, "The preset's user-IR section is damaged.");

    // Fails without giving a reason, so the reader must supply its own general message instead of
    // an empty one.
    expectation.validateExtras = [] (const juce::ValueTree&, juce::String&) { return false; };
    EXPECT_FALSE (qrl::presets::readPresetFile (file, expectation, out, error));
    EXPECT_EQ (error, "The preset's module state is invalid.");
}
} // namespace
