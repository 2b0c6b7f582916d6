/*
 * Checks how a processor gets its settings before a render: from a preset by name, a preset file,
 * a saved state, separate assignments or user impulse responses. The tests of settings fill an
 * Options, hand it to a processor through configure() and read the parameters back in their own
 * units. The notes gathered on the way must be empty in some tests and hold a single message in
 * another. Other tests run the command line and pick apart the text it prints. User presets are
 * written below the fixture's folder, which is the home folder at that time.
 */
#include "RenderTestSupport.h"

#include "tools/render/ParameterText.h"
#include "tools/render/ProcessorSetup.h"

#include "content/FactoryPresets.h"

namespace
{
using cindral::CindralProcessor;
using namespace cindral::render;
using rendertest::realValue;
using rendertest::RenderFixture;

// Records a failure together with its error text and also returns the result, so a caller can stop
// with ASSERT_TRUE while the report still names the cause.
bool configure (CindralProcessor& processor, const Options& options, juce::StringArray& notes)
{
    juce::String error;
    const bool ok = configureProcessor (processor, options, notes, error);
    EXPECT_TRUE (ok) << error;
    return ok;
}

// What the standalone app's "Save current state..." writes: the processor's state chunk.
bool saveState (CindralProcessor& processor, const juce::File& target)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return target.replaceWithData (chunk.getData(), chunk.getSize());
}

// A fresh processor configured from a state file alone.
bool configureFromState (CindralProcessor& processor, const juce::File& state, juce::StringArray& notes)
{
    Options options;
    options.stateFile = state.getFullPathName();
    return configure (processor, options, notes);
}

// A short decaying noise burst, the shape of a small room.
juce::File writeImpulseResponse (const juce::File& target)
{
    // 2400 samples are 50 ms at 48 kHz. The envelope falls by a factor of e every 300 samples, to
    // about exp (-8) = 0.0003 at the end, so the cut makes no audible step. The fixed seed makes
    // each call write the same response.
    juce::AudioBuffer<float> response (1, 2400);
    juce::Random random (99);
    for (int i = 0; i < response.getNumSamples(); ++i)
        response.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (static_cast<float> (-i) / 300.0f));
    EXPECT_TRUE (rendertest::writeWav (target, response, 48000.0));
    return target;
}

// The columns of a listing line, split where two or more spaces stand.
juce::StringArray columns (const juce::String& line)
{
    juce::StringArray parts;
    // Each pair of spaces turns into a tab, so single spaces inside a name survive: "11  Glass
    // Cathedral   Impossible" gives "11", "Glass Cathedral" and "Impossible". The odd third space
    // ends up at the edge of a token and is trimmed, and the empty tokens that wider gaps leave
    // are removed.
    parts.addTokens (line.trim().replace ("  ", "\t"), "\t", {});
    parts.trim();
    parts.removeEmptyStrings();
    return parts;
}

TEST_F (RenderFixture, FactoryPresetByNameSetsEveryPresetParameter)
{
    const auto& table = cindral::factoryPresets();
    // Covers the fixed row index below.
    ASSERT_GT (table.size(), 10u);
    const auto& row = table[7];

    CindralProcessor processor;
    Options options;
    options.presetName = row.name.toUpperCase(); // names match ignoring case when nothing matches exactly
    juce::StringArray notes;
    ASSERT_TRUE (configure (processor, options, notes));

    // The key carries the table's spelling, not the upper-case one that was asked for.
    EXPECT_EQ (processor.presetManager()->currentKey(), "factory:" + row.name);
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // Bypass is not part of a preset, and a parameter that is not ranged has no conversion to
        // compare with.
        if (ranged == nullptr || ranged->getParameterID() == "bypass")
            continue;
        // Comparing in the normalised 0 to 1 range lets one tolerance fit parameters of very
        // different units.
        EXPECT_NEAR (ranged->getValue(), ranged->convertTo0to1 (row.valueFor (*ranged)), 1.0e-6f)
            << ranged->getParameterID();
    }
}

TEST_F (RenderFixture, UserPresetByNameLoadsThroughTheManagerAndIsListed)
{
    // Written before the processor exists, so the preset is there whenever the manager looks for
    // it.
    rendertest::writePresetFile (userPresetFolder().getChildFile ("My Tone.tlpreset"), "My Tone",
                                 { { "drive", 80.0f }, { "ampModel", 2.0f } });

    CindralProcessor processor;
    Options options;
    options.presetName = "My Tone";
    juce::StringArray notes;
    ASSERT_TRUE (configure (processor, options, notes));
    // A user preset is keyed by its file name with the extension, a factory preset by its name
    // alone.
    EXPECT_EQ (processor.presetManager()->currentKey(), "user:My Tone.tlpreset");
    EXPECT_FLOAT_EQ (realValue (processor, "drive"), 80.0f);
    EXPECT_FLOAT_EQ (realValue (processor, "ampModel"), 2.0f);

    const auto listing = rendertest::run ({ "--list-presets" });
    ASSERT_EQ (listing.code, exitSuccess);
    juce::StringArray lines;
    lines.addLines (listing.out);
    lines.removeEmptyStrings();
    // A heading, one line for each factory preset and the one user preset, so row n of the table
    // stands on lines[n + 1].
    ASSERT_EQ (lines.size(), 1 + static_cast<int> (cindral::factoryPresets().size()) + 1);
    // columns() drops empty cells, so a row without a category comes out as two columns.
    EXPECT_EQ (columns (lines[1]), juce::StringArray ("0", "Default"));
    EXPECT_EQ (columns (lines[2]),
               juce::StringArray ("1", cindral::factoryPresets()[1].name, cindral::factoryPresets()[1].category));
    // The user preset takes the number after the last factory row. Counting starts at 0, so this
    // 121 has to change when the factory table grows or shrinks.
    EXPECT_EQ (columns (lines[lines.size() - 1]), juce::StringArray ("121", "My Tone", "Tests", "(user)"));
}

TEST_F (RenderFixture, PresetFileAppliesItsValuesAndDefaultsButLeavesBypass)
{
    // Outside the user preset folder, so the file can be reached only by its path, and the last
    // check can tell an imported copy from the file itself.
    const auto preset = file ("elsewhere/Edge.tlpreset");
    rendertest::writePresetFile (preset, "Edge", { { "drive", 80.0f }, { "irB", 3.0f } });

    CindralProcessor processor;
    juce::String error;
    // Gives the preset one value to undo and one to leave alone.
    ASSERT_TRUE (setParameterFromAssignment (processor, "bass", "5", error));
    ASSERT_TRUE (setParameterFromAssignment (processor, "bypass", "on", error));

    Options options;
    options.presetFile = preset.getFullPathName();
    juce::StringArray notes;
    ASSERT_TRUE (configure (processor, options, notes));
    EXPECT_FLOAT_EQ (realValue (processor, "drive"), 80.0f);
    EXPECT_FLOAT_EQ (realValue (processor, "irB"), 3.0f);
    EXPECT_FLOAT_EQ (realValue (processor, "bass"), 0.0f) << "missing from the file: back to its default";
    EXPECT_FLOAT_EQ (realValue (processor, "bypass"), 1.0f) << "bypass never belongs to a preset";
    EXPECT_TRUE (notes.isEmpty());
    EXPECT_FALSE (userPresetFolder().getChildFile ("Edge.tlpreset").exists()) << "nothing is imported";
}

TEST_F (RenderFixture, PresetFileBringsItsEmbeddedUserImpulseResponse)
{
    const auto source = writeImpulseResponse (file ("room.wav"));
    const auto preset = file ("With Room.tlpreset");
    {
        CindralProcessor original;
        juce::String error;
        ASSERT_TRUE (original.loadUserIr (0, source, error)) << error;
        qrl::presets::PresetData data;
        data.name = "With Room";
        // 18 is the "User File" entry of the impulse response list, so the preset both selects the
        // user slot and, through the extras below, carries its contents.
        data.values = { { "irA", 18.0f }, { "drive", 20.0f } };
        data.extras = original.getLibrary().captureExtras();
        data.product = original.presetManager()->productInfo().id;
        data.productName = "Tarnlight Cindral";
        data.pluginVersion = "1.0.0";
        ASSERT_TRUE (preset.replaceWithText (qrl::presets::presetToText (data)));
    }
    // With the WAV gone and the first processor destroyed, the response can come only from the
    // data inside the preset.
    ASSERT_TRUE (source.deleteFile());

    CindralProcessor processor;
    Options options;
    options.presetFile = preset.getFullPathName();
    juce::StringArray notes;
    ASSERT_TRUE (configure (processor, options, notes));
    EXPECT_FLOAT_EQ (realValue (processor, "irA"), 18.0f);
    EXPECT_TRUE (processor.getLibrary().hasUserIr (0));
    // The name is the file name without folder or extension. Slot 0 belongs to IR A and slot 1 to
    // IR B, which must stay empty.
    EXPECT_EQ (processor.getLibrary().userName (0), "room");
    EXPECT_FALSE (processor.getLibrary().hasUserIr (1));
    EXPECT_TRUE (notes.isEmpty()) << notes.joinIntoString ("; ");
}

TEST_F (RenderFixture, StateFileRestoresValuesAndUserImpulseResponses)
{
    const auto state = file ("session.state");
    {
        CindralProcessor original;
        juce::String error;
        ASSERT_TRUE (setParameterFromAssignment (original, "drive", "77", error));
        // Slot 1 is IR B. The WAV stays on disk here, unlike in the preset test above, so this
        // test does not tell whether the state could do without it.
        ASSERT_TRUE (original.loadUserIr (1, writeImpulseResponse (file ("cab.wav")), error)) << error;
        ASSERT_TRUE (saveState (original, state));
    }

    CindralProcessor processor;
    juce::StringArray notes;
    ASSERT_TRUE (configureFromState (processor, state, notes));
    EXPECT_FLOAT_EQ (realValue (processor, "drive"), 77.0f);
    // The test never sets irB itself; entry 18 comes with loading a file into that slot.
    EXPECT_FLOAT_EQ (realValue (processor, "irB"), 18.0f);
    EXPECT_TRUE (processor.getLibrary().hasUserIr (1));
}

TEST_F (RenderFixture, StateNamingAMissingUserFileSaysSo)
{
    const auto state = file ("session.state");
    {
        CindralProcessor original;
        juce::String error;
        // Selects the user entry for IR A, so the response that cannot be found is one the sound
        // would use.
        ASSERT_TRUE (setParameterFromAssignment (original, "irA", "18", error));
        // Builds by hand the entry of a user response whose file was never written. Index 0 is IR
        // A, and the nullptr arguments mean that no undo manager takes part.
        juce::ValueTree section ("UserIRs");
        section.appendChild (juce::ValueTree ("Slot", { { "index", 0 },
                                                        { "name", "gone" },
                                                        { "path", file ("gone.wav").getFullPathName() },
                                                        { "scale", 1.0 } }),
                             nullptr);
        original.parameters.state.appendChild (section, nullptr);
        ASSERT_TRUE (saveState (original, state));
    }

    CindralProcessor processor;
    juce::StringArray notes;
    ASSERT_TRUE (configureFromState (processor, state, notes));
    // A response that cannot be found is a note and not an error: the configuration above still
    // succeeds.
    ASSERT_EQ (notes.size(), 1);
    EXPECT_TRUE (notes[0].startsWith ("IR A \"gone\" is missing")) << notes[0];
}

TEST_F (RenderFixture, SetTakesUnitsNamesAndSwitchWordsAfterThePreset)
{
    CindralProcessor processor;
    Options options;
    options.presetName = cindral::factoryPresets()[3].name;
    // The assignments must be applied after the preset, which sets these parameters too and would
    // overwrite them. They cover a choice by name in lower case, a switch word in capitals, a
    // value 0.005 above the maximum, a fraction and a negative number.
    options.assignments = { { "ampModel", "iron" },
                            { "gateOn", "ON" },
                            { "drive", "100.005" },
                            { "eqMidFreq", "1234.5" },
                            { "output", "-3" } };
    juce::StringArray notes;
    ASSERT_TRUE (configure (processor, options, notes));
    EXPECT_FLOAT_EQ (realValue (processor, "ampModel"), 2.0f);
    EXPECT_FLOAT_EQ (realValue (processor, "gateOn"), 1.0f);
    EXPECT_FLOAT_EQ (realValue (processor, "drive"), 100.0f) << "within the reader's tolerance, clamped";
    // The value is stored as a normalised float and converted back, which costs a little
    // precision, hence the tolerance.
    EXPECT_NEAR (realValue (processor, "eqMidFreq"), 1234.5f, 0.01f);
    EXPECT_FLOAT_EQ (realValue (processor, "output"), -3.0f);
}

TEST_F (RenderFixture, UserImpulseResponseOptionsSelectUserFile)
{
    CindralProcessor processor;
    Options options;
    // Only the file is given. Naming it must also switch irB to the user entry, 18, without an
    // assignment, and the space in the name must survive.
    options.irFileB = writeImpulseResponse (file ("my cab.wav")).getFullPathName();
    juce::StringArray notes;
    ASSERT_TRUE (configure (processor, options, notes));
    EXPECT_FLOAT_EQ (realValue (processor, "irB"), 18.0f);
    EXPECT_FLOAT_EQ (realValue (processor, "irA"), 1.0f) << "IR A keeps its default";
    EXPECT_EQ (processor.getLibrary().userName (1), "my cab");
}

TEST_F (RenderFixture, InfoShowsMetadataAndValuesInTheirOwnUnits)
{
    const auto preset = file ("Edge.tlpreset");
    rendertest::writePresetFile (preset, "Edge",
                                 { { "drive", 80.0f }, { "ampModel", 2.0f }, { "eqMidFreq", 1500.0f } });
    const auto outcome = rendertest::run ({ "--info", preset.getFullPathName() });
    ASSERT_EQ (outcome.code, exitSuccess) << outcome.err;

    juce::StringArray lines;
    lines.addLines (outcome.out);
    // Returns the first line that starts with the text once its indentation is skipped, or an
    // empty string if there is none, which the check for bass needs. The space in "drive " keeps a
    // longer ID with the same beginning from matching.
    const auto lineWith = [&] (const char* start)
    {
        for (const auto& line : lines)
            if (line.trimStart().startsWith (start))
                return line;
        return juce::String();
    };
    // Whole lines are compared, so the padding counts as well: each value starts after 14
    // characters.
    EXPECT_EQ (lineWith ("Name:"), "Name:         Edge");
    EXPECT_EQ (lineWith ("Category:"), "Category:     Tests");
    EXPECT_EQ (lineWith ("Author:"), "Author:       Render Test");
    EXPECT_EQ (lineWith ("Description:"), "Description:  Written by the renderer tests");
    // Values appear as a user reads them: choice 2 by its name and 1500 Hz as 1.50 kHz.
    EXPECT_TRUE (lineWith ("drive ").endsWith ("80 %"));
    EXPECT_TRUE (lineWith ("ampModel ").endsWith ("Iron"));
    EXPECT_TRUE (lineWith ("eqMidFreq ").endsWith ("1.50 kHz"));
    EXPECT_TRUE (lineWith ("bass ").isEmpty()) << "only the file's own values are listed";
}

TEST_F (RenderFixture, ImpulseResponseListingHasAllChoices)
{
    const auto outcome = rendertest::run ({ "--list-irs" });
    ASSERT_EQ (outcome.code, exitSuccess);
    juce::StringArray lines;
    lines.addLines (outcome.out);
    lines.removeEmptyStrings();
    // A heading and 25 choices numbered from 0, so choice n stands on lines[n + 1]. Choice 18, the
    // user file, is the value other tests expect in irA and irB; more choices follow it, so it is
    // not simply the last one.
    ASSERT_EQ (lines.size(), 26);
    EXPECT_EQ (columns (lines[1]), juce::StringArray ("0", "1x12 Open Back", "Real"));
    EXPECT_EQ (columns (lines[12]), juce::StringArray ("11", "Glass Cathedral", "Impossible"));
    EXPECT_EQ (columns (lines[19]), juce::StringArray ("18", "User File", "User"));
    EXPECT_EQ (columns (lines[25]), juce::StringArray ("24", "Extended Range", "Real"));
}
} // namespace
