/*
 * Saves and restores a processor's state through the binary chunk a host would store, and checks
 * what ends up in the parameters. Good chunks come from saveState(), while odd or damaged ones are
 * mostly built by chunkWithText() around hand-written XML. A rejected chunk must leave everything
 * as it was, whereas an accepted one sets every parameter, using defaults for those it lacks. The
 * later tests cover program changes, values between a switch's steps and migration from an older
 * schema.
 */
#include "core/CindralProcessor.h"

#include <cindral_product.h>
#include <gtest/gtest.h>

namespace
{
using cindral::CindralProcessor;

juce::MemoryBlock saveState (CindralProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Takes the value in the parameter's real units and normalises it for the setter. The ID must
// exist, because the pointer is used directly.
void setPlain (CindralProcessor& processor, const char* id, float value)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

float plain (CindralProcessor& processor, const char* id)
{
    auto* p = processor.parameters.getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

// Wraps text in the chunk layout: a four-byte marker, a four-byte length, the UTF-8 bytes and a
// closing zero. A declaredLength of 0 or more is written as given, so a test can state a length
// that does not match the text.
juce::MemoryBlock chunkWithText (const juce::String& xml, int declaredLength = -1)
{
    juce::MemoryOutputStream out;
    // writeInt stores the low byte first, so the chunk begins 56 43 32 21.
    out.writeInt (0x21324356);
    // The length counts encoded bytes, not characters, so the text is converted before it is
    // measured.
    const auto utf8 = xml.toStdString();
    out.writeInt (declaredLength >= 0 ? declaredLength : static_cast<int> (utf8.size()));
    out.write (utf8.data(), utf8.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

TEST (PluginState, ChunkLayoutAndVersionStamps)
{
    CindralProcessor processor;
    const auto block = saveState (processor);
    // Stops here on a short block, since the byte reads and the subtraction of 9 below need at
    // least that much.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // The 9 bytes outside the text are the marker, the length and the closing zero, which the
    // stored length leaves out.
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), int (length));
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.contains ("<QRLState"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("qrlStateVersion"), 1);
    EXPECT_EQ (xml->getStringAttribute ("qrlPluginVersion"), cindral::product::version);
    EXPECT_EQ (xml->getStringAttribute ("presetKey"), "factory:Default");
    // The fallback of -2 makes a missing attribute fail; the usual fallback of 0 would look like
    // the expected program.
    EXPECT_EQ (xml->getIntAttribute ("program", -2), 0);
    int params = 0;
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        params += child->hasAttribute ("id") && child->hasAttribute ("value") ? 1 : 0;
    EXPECT_EQ (params, cindral::numParameters);

    // The stamps go on the written copy only.
    EXPECT_FALSE (processor.parameters.state.hasProperty ("qrlStateVersion"));
    EXPECT_FALSE (processor.parameters.state.hasProperty ("qrlPluginVersion"));
}

TEST (PluginState, RoundTripRestoresValues)
{
    CindralProcessor a;
    setPlain (a, "drive", 72.0f);
    setPlain (a, "ampModel", 3.0f);
    setPlain (a, "eqHighFreq", 6500.0f);
    setPlain (a, "gateOn", 1.0f);
    const auto block = saveState (a);

    CindralProcessor b;
    b.setStateInformation (block.getData(), int (block.getSize()));
    // Every ID is compared, so parameters left at their defaults are checked along with the four
    // changed ones.
    for (const char* id : cindral::parameterIds)
        EXPECT_FLOAT_EQ (plain (b, id), plain (a, id)) << id;
}

TEST (PluginState, DamagedChunksChangeNothing)
{
    CindralProcessor processor;
    setPlain (processor, "drive", 61.0f);
    setPlain (processor, "output", -7.0f);
    // Taken after two parameters have left their defaults, so a reset to defaults would show up as
    // clearly as a loaded value.
    const auto before = processor.parameters.copyState().toXmlString();

    const auto valid = saveState (processor);
    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto negativeLength = valid;
    // Byte 7 is the top byte of the little-endian length, so 0x80 there sets the sign bit.
    static_cast<unsigned char*> (negativeLength.getData())[7] = 0x80;
    auto truncated = valid;
    // The header still declares the full length, but the XML now breaks off before its root is
    // closed.
    truncated.setSize (valid.getSize() / 2);

    // Four of these hold well-formed XML that sets drive to 1: the other root, the deep nesting
    // and the two DOCTYPE cases. They have to be refused for their content, and loading one would
    // move drive away from 61. The binary junk declares a length of 0x7fffffff with only three
    // bytes behind it.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "nine bytes, length 0", chunkWithText ("", 0) },
        { "wrong magic", wrongMagic },
        { "negative length", negativeLength },
        { "truncated XML", truncated },
        { "not XML", chunkWithText ("this is not xml at all") },
        { "other root",
          chunkWithText ("<?xml version=\"1.0\"?><OtherState><PARAM id=\"drive\" value=\"1\"/></OtherState>") },
        { "binary junk", juce::MemoryBlock ("\x56\x43\x32\x21\xff\xff\xff\x7f\x01\x02\x03", 11) },
        { "a million elements deep", chunkWithText ("<QRLState>" + juce::String::repeatedString ("<a>", 1000000) +
                                                    "<PARAM id=\"drive\" value=\"1\"/>" +
                                                    juce::String::repeatedString ("</a>", 1000000) + "</QRLState>") },
        { "external DOCTYPE",
          chunkWithText ("<?xml version=\"1.0\"?><!DOCTYPE QRLState SYSTEM \"/etc/passwd\"><QRLState>"
                         "<PARAM id=\"drive\" value=\"1\"/></QRLState>") },
        { "entity definitions",
          chunkWithText ("<!DOCTYPE QRLState [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                         "<QRLState presetName=\"&b;\"><PARAM id=\"drive\" value=\"1\"/></QRLState>") },
    };
    for (const auto& [name, chunk] : cases)
    {
        processor.setStateInformation (chunk.getData(), int (chunk.getSize()));
        // The XML text covers the whole state tree, and the next check reads the live parameter.
        // One processor serves all the cases, so a change let through by one also shows in those
        // after it.
        EXPECT_EQ (processor.parameters.copyState().toXmlString(), before) << name;
        EXPECT_FLOAT_EQ (plain (processor, "drive"), 61.0f) << name;
    }
}

TEST (PluginState, LengthLargerThanTheDataReadsWhatIsThere)
{
    CindralProcessor processor;
    const juce::String xml = "<?xml version=\"1.0\"?><QRLState><PARAM id=\"drive\" value=\"80\"/></QRLState>";
    // The header claims 100000 bytes, so reading has to stop at the real end of the data.
    auto chunk = chunkWithText (xml, 100000);
    processor.setStateInformation (chunk.getData(), int (chunk.getSize()));
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 80.0f);
}

TEST (PluginState, RootIsMatchedIgnoringCaseAndMissingOrNonFiniteValuesTakeDefaults)
{
    CindralProcessor processor;
    // These three start away from their defaults. The chunk has no entry for tone and gives bass
    // and treble values that are not finite, so each must fall back to its default instead of
    // keeping its present value.
    setPlain (processor, "tone", 90.0f);
    setPlain (processor, "bass", 5.0f);
    setPlain (processor, "treble", -4.0f);
    const juce::String xml = "<?xml version=\"1.0\"?><qrlstate><PARAM id=\"drive\" value=\"12\"/>"
                             "<PARAM id=\"bass\" value=\"nan\"/><PARAM id=\"treble\" value=\"inf\"/></qrlstate>";
    auto chunk = chunkWithText (xml);
    processor.setStateInformation (chunk.getData(), int (chunk.getSize()));
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 12.0f);
    EXPECT_FLOAT_EQ (plain (processor, "tone"), 50.0f);
    EXPECT_FLOAT_EQ (plain (processor, "bass"), 0.0f);
    EXPECT_FLOAT_EQ (plain (processor, "treble"), 0.0f);
    // The chunk's lower-case root must not replace the tree's own type name, which the next save
    // writes out.
    EXPECT_TRUE (processor.parameters.state.hasType ("QRLState"));
}

// The framework would take a value from any child carrying a parameter's id, the last one winning.
TEST (PluginState, OnlyParamChildrenSetParameters)
{
    CindralProcessor processor;
    // The chunk's only drive entry has a misspelt tag, so drive counts as missing and goes to its
    // default of 35, not 61.
    setPlain (processor, "drive", 61.0f);
    const juce::String xml = "<?xml version=\"1.0\"?><QRLState><PARAARAM id=\"drive\" value=\"nan\"/>"
                             "<param id=\"tone\" value=\"20\"/><PARAM id=\"tone\" value=\"70\"/>"
                             "<UserIRs id=\"tone\" value=\"10\"/></QRLState>";
    auto chunk = chunkWithText (xml);
    processor.setStateInformation (chunk.getData(), int (chunk.getSize()));
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 35.0f);
    // Child tags are matched by exact case, unlike the root. The "param" entry with 20 and the
    // later "UserIRs" entry with 10 are both passed over.
    EXPECT_FLOAT_EQ (plain (processor, "tone"), 70.0f);

    // The value stays with the "PARAM" child through the next save and restore.
    auto saved = saveState (processor);
    // Moves tone away from 70 so that the final check can pass only through the restore.
    setPlain (processor, "tone", 5.0f);
    processor.setStateInformation (saved.getData(), int (saved.getSize()));
    EXPECT_FLOAT_EQ (plain (processor, "tone"), 70.0f);
}

// A name typed in a Latin-1 editor reads with U+FFFD; a character cut off by the end of the text is dropped.
TEST (PluginState, BytesThatAreNotUtf8ReadAsReplacementCharacters)
{
    CindralProcessor processor;
    // In UTF-8 the byte e9 opens a three-byte character, but here a full stop or a quote follows
    // it. The e2 82 at the end are the first two bytes of a character whose third never comes.
    const std::string xml =
        "<?xml version=\"1.0\"?><QRLState presetKey=\"user:Caf\xe9.tlpreset\" presetName=\"Caf\xe9\">"
        "<PARAM id=\"drive\" value=\"80\"/></QRLState>\xe2\x82";
    // Written by hand because chunkWithText() takes a juce::String, which cannot carry these raw
    // bytes unchanged. There is no closing zero here either, so the text runs to the very end of
    // the data.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (xml.size()));
    out.write (xml.data(), xml.size());
    processor.setStateInformation (out.getData(), static_cast<int> (out.getDataSize()));

    EXPECT_FLOAT_EQ (plain (processor, "drive"), 80.0f);
    EXPECT_EQ (processor.parameters.state.getProperty ("presetName").toString(),
               "Caf" + juce::String::charToString (0xfffd));
}

TEST (PluginState, ProgramsAreTheFactoryPresets)
{
    CindralProcessor processor;
    const int count = processor.getNumPrograms();
    // Pins the number of factory presets, so adding or removing one means changing this line.
    EXPECT_EQ (count, 121);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (count), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    setPlain (processor, "drive", 44.0f);
    processor.setCurrentProgram (0);
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 44.0f) << "reloading the current program changes nothing";
    // Indices just outside both ends are ignored and leave the current program alone.
    processor.setCurrentProgram (-1);
    processor.setCurrentProgram (count);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (processor.parameters.state.getProperty ("presetName").toString(), processor.getProgramName (5));
}

TEST (PluginState, OffGridValuesComeBackExactly)
{
    CindralProcessor a;
    auto& driveOn = *a.parameters.getParameter ("driveOn");
    auto& ampOn = *a.parameters.getParameter ("ampOn");
    auto& irBOn = *a.parameters.getParameter ("irBOn");
    // On a switch 0.84 reads as on, yet the parameter keeps the exact normalised number. The plain
    // value alone would bring back 1.0.
    driveOn.setValueNotifyingHost (0.84f); // saved off the grid
    ampOn.setValueNotifyingHost (1.0f);    // saved on it
    irBOn.setValueNotifyingHost (0.3f);
    const auto block = saveState (a);

    // Each moves to another value of the same step: the framework sees no change.
    driveOn.setValueNotifyingHost (0.6f);
    ampOn.setValueNotifyingHost (0.7f);
    irBOn.setValueNotifyingHost (0.1f);
    a.setStateInformation (block.getData(), int (block.getSize()));
    // Exact comparison, because the number must survive being written as text and read back.
    EXPECT_EQ (driveOn.getValue(), 0.84f);
    EXPECT_EQ (ampOn.getValue(), 1.0f);
    EXPECT_EQ (irBOn.getValue(), 0.3f);

    // Values on the grid are saved in the framework's own layout alone.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8));
    ASSERT_NE (xml, nullptr);
    juce::StringArray noted;
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        if (child->hasAttribute ("tlNormalised"))
            noted.add (child->getStringAttribute ("id"));
    // ampOn is absent because 1.0 is exactly what its plain value restores.
    EXPECT_EQ (noted.joinIntoString (","), juce::String ("driveOn,irBOn"));
}

TEST (PluginState, ANotedValueThatNoLongerMatchesItsStepIsIgnored)
{
    CindralProcessor processor;
    auto& driveOn = *processor.parameters.getParameter ("driveOn");
    // The start of 0.9 differs from both candidates in the chunk. Its plain value says off while
    // the noted 0.84 belongs to the on step, so the plain value wins and the result is 0.
    driveOn.setValueNotifyingHost (0.9f);
    const auto chunk = chunkWithText ("<?xml version=\"1.0\"?><QRLState qrlStateVersion=\"1\">"
                                      "<PARAM id=\"driveOn\" value=\"0\" tlNormalised=\"0.84\"/></QRLState>");
    processor.setStateInformation (chunk.getData(), int (chunk.getSize()));
    EXPECT_EQ (driveOn.getValue(), 0.0f);
}

// A later schema that renamed "drive" from "oldDrive".
class RenamingProcessor : public CindralProcessor
{
public:
    // Set before any state is loaded, so a chunk stamped 1 counts as older and goes through
    // migrateState().
    RenamingProcessor() { stateVersion = 2; }

    // Each child is a handle to a shared node, so setting the property on the loop's copy changes
    // the tree itself. No undo manager is passed.
    void migrateState (juce::ValueTree& state, int fromVersion) override
    {
        if (fromVersion < 2)
            for (auto child : state)
                if (child.getProperty ("id").toString() == "oldDrive")
                    child.setProperty ("id", "drive", nullptr);
    }
};

// The order inside the restore is what matters. If defaults were filled in before the rename,
// drive would still count as missing, and the 77 saved as "oldDrive" could be lost.
TEST (PluginState, MissingParametersTakeDefaultsAfterTheMigration)
{
    RenamingProcessor processor;
    setPlain (processor, "drive", 10.0f);
    setPlain (processor, "tone", 90.0f);
    const auto chunk = chunkWithText ("<?xml version=\"1.0\"?><QRLState qrlStateVersion=\"1\">"
                                      "<PARAM id=\"oldDrive\" value=\"77\"/></QRLState>");
    processor.setStateInformation (chunk.getData(), int (chunk.getSize()));
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 77.0f);
    EXPECT_FLOAT_EQ (plain (processor, "tone"), 50.0f);
}
} // namespace
