/*
 * Holds the built-in preset table, as cindral::factoryPresets() returns it, against a copy written
 * out by hand. expectedRows() gives names, categories and order for the whole table, and
 * tellingRows() gives the full text and values of a few chosen rows. The other tests check rules
 * that span rows, such as unique names, known ids, and which rows carry oversampling or gate
 * detail. Several of them address rows by number, so they rest on the order that the first test
 * proves: if that one fails, look at it first. The tests only read the table, so they can run in
 * any order.
 */
#include "content/FactoryPresets.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace
{
using Preset = qrl::presets::FactoryPreset;
using Values = std::vector<std::pair<juce::String, float>>;

// The exact category texts, shared by the expected rows, isMetal() and the category order test.
// They are compared character by character, so another spelling or spacing in the table counts as
// another category.
const juce::String cleanEdge = "Clean & Edge", blues = "Blues & Classic Rock", indie = "Indie & Alternative",
                   shoegaze = "Shoegaze & Dream Pop", postRock = "Post-Rock & Ambient", grunge = "Grunge & Fuzz",
                   hardRock = "Hard Rock", metal = "Metal & High Gain", expansion = "Metal Expansion",
                   otherworld = "Experimental & Otherworld";

// One expected row, cut down to the two columns that are pinned for the whole table. Descriptions
// and values are pinned for chosen rows only, through TellingRow.
struct NameAndCategory
{
    // Points at a string literal, so nothing has to own it. The test wraps it in a juce::String
    // before comparing, which compares the text and not the address.
    const char* name;
    // Empty for row 0 alone; the remaining rows use one of the constants above.
    juce::String category;
};

// The published table order: the row number is the host's program number, so it must never shift.
const std::vector<NameAndCategory>& expectedRows()
{
    // The position is the row number, counted from 0: Default is 0, Heavy Weather 15, Crystal
    // Clean 21, Cold Steel 83, Iron Throne 101 and Drowned in Fuzz 120. A row put in anywhere but
    // at the end moves all that follow, and with them the rows meant by the numbers in the
    // oversampling, gate and telling-row tests. A row added at the end needs both size checks of
    // 121 raised, and the count of 20 as well if it belongs to the Metal Expansion category.
    static const std::vector<NameAndCategory> rows{
        { "Default", "" },
        { "Glass Morning", shoegaze },
        { "Amber Rain", shoegaze },
        { "Close The Blinds", postRock },
        { "Velvet Air", shoegaze },
        { "Empty Streets", postRock },
        { "Midnight Drive", blues },
        { "Dirty Neon", indie },
        { "Broken Halo", shoegaze },
        { "Black Velvet", blues },
        { "Concrete Heart", hardRock },
        { "Dust Storm", grunge },
        { "Cracked Mirror", indie },
        { "Worn Speaker", indie },
        { "Fading Signal", shoegaze },
        { "Heavy Weather", metal },
        { "Event Horizon", otherworld },
        { "Black Star", otherworld },
        { "Lunar Cathedral", otherworld },
        { "Other Side", otherworld },
        { "The Cindral", otherworld },
        { "Crystal Clean", cleanEdge },
        { "Studio Clean", cleanEdge },
        { "Warm Jazz Box", cleanEdge },
        { "Chime", cleanEdge },
        { "Quack Funk", cleanEdge },
        { "Country Snap", cleanEdge },
        { "Edge of Glass", cleanEdge },
        { "Edge of Velvet", cleanEdge },
        { "Small Room Combo", cleanEdge },
        { "Sparkle Push", cleanEdge },
        { "Squeezed Clean", cleanEdge },
        { "Octave Sparkle", cleanEdge },
        { "Smoky Bar", blues },
        { "Dusty Road", blues },
        { "Stack Fever", blues },
        { "Seventies Crunch", blues },
        { "Singing Lead", blues },
        { "Shuffle Grit", blues },
        { "Jangle Pop", indie },
        { "Garage Days", indie },
        { "Angular Riff", indie },
        { "Lo-Fi Bedroom", indie },
        { "College Radio", indie },
        { "Indie Fuzz", indie },
        { "Wiry Lead", indie },
        { "Half Stack Alt", indie },
        { "Bent Notes", indie },
        { "Velvet Static", shoegaze },
        { "Pink Noise", shoegaze },
        { "Soft Collapse", shoegaze },
        { "Quiet Violence", shoegaze },
        { "Flowers in Static", shoegaze },
        { "Slow Motion Hearts", shoegaze },
        { "Blurred Morning", shoegaze },
        { "Glass Flowers", shoegaze },
        { "Blue Afterglow", shoegaze },
        { "Dreaming Awake", shoegaze },
        { "Moonlit Glass", shoegaze },
        { "Pale Horizon", postRock },
        { "Distant Summer", postRock },
        { "Lost in Bloom", postRock },
        { "Faded Polaroid", postRock },
        { "Crescendo", postRock },
        { "Tremolo Picking Wall", postRock },
        { "Ambient Swell", postRock },
        { "Night Bus", postRock },
        { "Sludge Pedal", grunge },
        { "Flannel Crunch", grunge },
        { "Wool Wall", grunge },
        { "Octave Fuzz", grunge },
        { "Gated Fuzz", grunge },
        { "Rainy Distortion", grunge },
        { "Dirt Floor", grunge },
        { "Arena Riff", hardRock },
        { "Stadium Lead", hardRock },
        { "Hot Rod Stack", hardRock },
        { "Rock Hammer", hardRock },
        { "Leather & Smoke", hardRock },
        { "Highway Burn", hardRock },
        { "Thunder Road", hardRock },
        { "Rusted Blade", metal },
        { "Iron Cathedral", metal },
        { "Cold Steel", metal },
        { "Concrete Violence", metal },
        { "No Saints", metal },
        { "Frozen Wound", metal },
        { "Dead Frequency", metal },
        { "Iron Pulse", metal },
        { "Hollow Teeth", metal },
        { "Shattered Crown", metal },
        { "Ashes Below", metal },
        { "Funeral Voltage", metal },
        { "Northern Static", metal },
        { "Blackened Sky", metal },
        { "Nightfall Ritual", metal },
        { "Black Horizon", metal },
        { "Cathedral Collapse", metal },
        { "Machine Heart", otherworld },
        { "No Air", otherworld },
        { "Frozen Transmission", otherworld },
        { "Iron Throne", expansion },
        { "Steel Cathedral", expansion },
        { "Midnight Assault", expansion },
        { "Black Leather", expansion },
        { "Razorwire", expansion },
        { "No Mercy", expansion },
        { "Rusted Steel", expansion },
        { "Concrete Breakdown", expansion },
        { "Hollow Violence", expansion },
        { "Fractured Spine", expansion },
        { "Burning Halo", expansion },
        { "Periphery Shift", expansion },
        { "Mechanical Pulse", expansion },
        { "Polyrhythm", expansion },
        { "Eight Strings Down", expansion },
        { "Bone Crusher", expansion },
        { "Blackened Earth", expansion },
        { "Surgical Violence", expansion },
        { "Funeral Mass", expansion },
        { "Drowned in Fuzz", expansion },
    };
    return rows;
}

// Scans the row's pairs for an id and returns the address of its value, or null when the row does
// not list it. The pointer keeps an id that is absent apart from one that is set to 0: row 1 lists
// output as 0 and gives a pointer to that 0, while tightOn, which it does not list, gives null.
// The result points into the preset, so it is valid no longer than the preset is.
const float* find (const Preset& preset, const char* id)
{
    // The pairs have to be bound by reference; with copies, the returned address would belong to a
    // loop variable that is gone once the function returns. For an id listed twice the first value
    // would win, a case that the test for distinct ids excludes.
    for (const auto& [key, value] : preset.values)
        if (key == id)
            return &value;
    return nullptr;
}

// Treats the two metal categories as one group. In the expected table that is row 15, rows 81 to
// 97 and rows 101 to 120.
bool isMetal (const Preset& preset) { return preset.category == metal || preset.category == expansion; }

TEST (FactoryPresetTable, HasTheNamesCategoriesAndOrderOfThePublishedTable)
{
    const auto& presets = cindral::factoryPresets();
    const auto& expected = expectedRows();
    // Checks the handwritten list before the real one, so that a slip in editing it is not
    // mistaken for a change in the presets. Both size checks end the test on failure, because the
    // loop uses one index for both lists and would run past the end of the shorter.
    ASSERT_EQ (expected.size(), 121u);
    ASSERT_EQ (presets.size(), expected.size());

    for (size_t i = 0; i < presets.size(); ++i)
    {
        // Adds the row number to each failure message. A preset inserted in the middle makes the
        // rows after it mismatch as well, so the lowest number reported is the place where the
        // order changed.
        SCOPED_TRACE (juce::String ("row ") + juce::String ((int) i));
        EXPECT_EQ (presets[i].name, juce::String (expected[i].name));
        EXPECT_EQ (presets[i].category, expected[i].category);
    }
}

TEST (FactoryPresetTable, DefaultRowIsEmptySoItLeavesEveryParameterAtItsDefault)
{
    // Row 0 is the exception among the rows: it has no category and no texts, which is why the
    // loops over categories and metadata start at 1.
    const auto& first = cindral::factoryPresets().front();
    EXPECT_EQ (first.name, "Default");
    EXPECT_TRUE (first.category.isEmpty());
    EXPECT_TRUE (first.description.isEmpty());
    EXPECT_TRUE (first.intendedUse.isEmpty());
    // An empty list names no parameter to set. Even a single entry here would give the default
    // preset a setting of its own.
    EXPECT_TRUE (first.values.empty());
}

TEST (FactoryPresetTable, NamesAreUniqueSoFactoryKeysIdentifyOneRow)
{
    // insert() reports false for a name that is already in the set, so the second of two equal
    // names is the one printed. The comparison respects case: Chime and chime would count as two
    // names.
    std::set<juce::String> names;
    for (const auto& preset : cindral::factoryPresets())
        EXPECT_TRUE (names.insert (preset.name).second) << preset.name;
}

TEST (FactoryPresetTable, CategoryOrderListsTheTenCategoriesAndEveryRowUsesOne)
{
    // This order cannot be derived from the rows, where the first category to appear is shoegaze.
    // The array comparison covers order as well as content, so two swapped categories fail too.
    const juce::StringArray expected{ cleanEdge, blues,    indie, shoegaze,  postRock,
                                      grunge,    hardRock, metal, expansion, otherworld };
    EXPECT_EQ (cindral::factoryCategoryOrder(), expected);

    const auto& presets = cindral::factoryPresets();
    // Starts at 1 because the empty category of row 0 is not in the list.
    for (size_t i = 1; i < presets.size(); ++i)
        EXPECT_TRUE (expected.contains (presets[i].category)) << presets[i].name;
}

TEST (FactoryPresetTable, EveryRowHasMetadataAndAShortListOfDistinctKnownIds)
{
    // The ids that a row may use, written out here so that a misspelt id in the table fails with
    // its name. A row that needs a further parameter has to extend this set.
    const std::set<juce::String> tableIds{
        "driveOn",   "driveMode",    "drive",      "texture",    "tone",       "bias",        "driveMix",
        "inHpf",     "oversampling", "boostOn",    "boostDrive", "boostLevel", "tightOn",     "tightFreq",
        "ampOn",     "ampModel",     "ampGain",    "bass",       "mid",        "treble",      "presence",
        "master",    "irA",          "irB",        "irBOn",      "irBLevel",   "morph",       "irLowCut",
        "irHighCut", "irWidth",      "irLength",   "gateOn",     "gateThresh", "gateRelease", "gateAttack",
        "gateHold",  "gateHyst",     "gatePost",   "eqHpf",      "eqLowFreq",  "eqLowGain",   "eqMidFreq",
        "eqMidGain", "eqMidQ",       "eqMid2Freq", "eqMid2Gain", "eqMid2Q",    "eqHighFreq",  "eqHighGain",
        "eqLpf",     "pickDynamics", "output"
    };

    const auto& presets = cindral::factoryPresets();
    for (size_t i = 1; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        SCOPED_TRACE (preset.name);
        EXPECT_TRUE (preset.description.isNotEmpty());
        EXPECT_TRUE (preset.intendedUse.isNotEmpty());
        // Both bounds are inclusive. Row 112, written out in tellingRows(), has exactly 37 values
        // and so sits on the upper bound; one more value there means raising the limit.
        EXPECT_GE (preset.values.size(), 11u);
        EXPECT_LE (preset.values.size(), 37u);

        // Made anew for each row, since an id may appear in many rows but at most once in each. Of
        // a repeated id, find() would see just the first entry, and the checks built on it would
        // miss the second.
        std::set<juce::String> seen;
        for (const auto& [id, value] : preset.values)
        {
            EXPECT_TRUE (tableIds.count (id) == 1) << id;
            EXPECT_TRUE (seen.insert (id).second) << id << " listed twice";
        }
    }
}

TEST (FactoryPresetTable, NoRowChoosesTheUserFileSlot)
{
    for (const auto& preset : cindral::factoryPresets())
        for (const auto& [id, value] : preset.values)
        {
            if (id == "irA" || id == "irB")
            {
                // 18 is the value that irA takes after loadUserIr() in the A/B tests, so a factory
                // row with it would depend on a file of the user's own. Just this one value is
                // barred, not those above it: row 112 uses 19 and row 116 uses 21. Exact
                // comparison works because small whole numbers have an exact float form.
                EXPECT_NE (value, 18.0f) << preset.name << " " << id;
            }
        }
}

TEST (FactoryPresetTable, MetalRowsAndTheNamedSignatureRowsRunAtFourTimesOversampling)
{
    // Black Star (17), The Cindral (20) and Quiet Violence (51) lie outside the metal group and
    // are held to its setting by number. Heavy Weather (15) is covered by its category as well.
    const std::set<size_t> signatureRows{ 15, 17, 20, 51 };
    const auto& presets = cindral::factoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        // The remaining rows are skipped, not tested for the opposite, so they are free to use the
        // same setting.
        if (!isMetal (presets[i]) && signatureRows.count (i) == 0)
            continue;
        const float* oversampling = find (presets[i], "oversampling");
        // The row has to list the id itself, whatever the parameter's default may be. A missing
        // entry ends the test here, because the next line reads through the pointer.
        ASSERT_NE (oversampling, nullptr) << presets[i].name;
        // The stored 2 is the setting that the test name calls four times; it is not the factor
        // itself.
        EXPECT_EQ (*oversampling, 2.0f) << presets[i].name;
    }
}

TEST (FactoryPresetTable, GateDetailIsSetExactlyInTheTightlyGatedRows)
{
    // Cold Steel and Concrete Violence, joined below by the expansion rows up to Funeral Mass. Row
    // 120, Drowned in Fuzz, is an expansion row too but stays out, so the loop ends at 119 and the
    // category could not replace the numbers.
    std::set<size_t> shapedRows{ 83, 84 };
    for (size_t i = 101; i <= 119; ++i)
        shapedRows.insert (i);

    const auto& presets = cindral::factoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const bool shaped = shapedRows.count (i) == 1;
        // Compares presence with expectation in both directions: a shaped row must list all four
        // ids, and another row must list none of them. Row 6, for example, lists gateOn and
        // gateThresh but none of these four, and that passes.
        for (const char* id : { "gateAttack", "gateHold", "gateHyst", "gatePost" })
            EXPECT_EQ (find (presets[i], id) != nullptr, shaped) << presets[i].name << " " << id;
        // Gate detail has to come with an entry for gateOn. The reverse is not required, and the
        // value of gateOn is not looked at.
        if (shaped)
        {
            EXPECT_NE (find (presets[i], "gateOn"), nullptr) << presets[i].name;
        }
    }
}

TEST (FactoryPresetTable, MetalExpansionDescriptionsEndWithATagsSentence)
{
    // Counts the rows that reach the checks. Without it, a renamed category would make the loop
    // skip each row and the test would pass with nothing checked.
    int expansionRows = 0;
    for (const auto& preset : cindral::factoryPresets())
    {
        if (preset.category != expansion)
            continue;
        ++expansionRows;
        const auto& text = preset.description;
        // The index is -1 when the text is missing and 0 when the description opens with it, so
        // the check below also demands some prose before the tags. Ending the test there keeps the
        // index valid for the substring calls.
        const int tags = text.lastIndexOf ("Tags: ");
        ASSERT_GT (tags, 0) << preset.name;
        // In row 112 the part before the index ends with "post-amp gate. " and the rest is "Tags:
        // Djent, Progressive Metal, Rhythm, High Gain, Extended Range.", which passes the checks
        // below through its High Gain tag.
        EXPECT_TRUE (text.substring (0, tags).endsWith (". ")) << preset.name;
        const auto sentence = text.substring (tags);
        EXPECT_TRUE (sentence.endsWith (".")) << preset.name;
        // Once the closing full stop is dropped, no other may remain. That makes the tags the last
        // sentence and rules out a tag with a full stop inside it.
        EXPECT_FALSE (sentence.dropLastCharacters (1).contains (".")) << preset.name;
        // Looks for a piece of text, with case, so a tag such as High Gain is enough, while "gain"
        // in small letters is not.
        EXPECT_TRUE (sentence.contains ("Gain") || sentence.contains ("Fuzz")) << preset.name << ": no gain class";
    }
    EXPECT_EQ (expansionRows, 20);
}

// A row with its texts and values written out in full. Name and category are left out because
// expectedRows() already covers them.
struct TellingRow
{
    // The row number as in expectedRows(); it must lie inside the table.
    size_t index;
    const char* description;
    const char* intendedUse;
    // Kept in the order of the table's own list. The comparison goes pair by pair, so the same
    // values in another order fail.
    Values values;
};

// Rows whose full contents are fixed; they show how the columns are used and must not drift.
const std::vector<TellingRow>& tellingRows()
{
    // The rows differ in how they use the columns: 25 and 65 switch the drive off, 112 does so and
    // turns on the boost, 116 switches the amp off, and 83 carries the full gate detail. Retuning
    // one of these presets means changing its entry here as well.
    static const std::vector<TellingRow> rows{
        { 1,
          "Airy clean with a touch of glass-cathedral space blended into an open-back cabinet.",
          "Clean dream-pop chords and arpeggios; single-coil pickups",
          { { "driveMode", 0 },
            { "drive", 20 },
            { "texture", 10 },
            { "ampModel", 0 },
            { "ampGain", 25 },
            { "treble", 2 },
            { "presence", 55 },
            { "irA", 0 },
            { "irB", 11 },
            { "morph", 30 },
            { "eqHighFreq", 5000 },
            { "eqHighGain", 1.5f },
            { "output", 0 } } },
        { 6,
          "Classic crunch through a 2x12: bluesy, defined and dynamic.",
          "Blues and classic-rock rhythm, humbuckers",
          { { "driveMode", 2 },
            { "drive", 45 },
            { "texture", 40 },
            { "tone", 55 },
            { "bias", 10 },
            { "ampModel", 0 },
            { "ampGain", 50 },
            { "mid", 2 },
            { "irA", 1 },
            { "irBOn", 0 },
            { "gateOn", 1 },
            { "gateThresh", -65 },
            { "output", -5.5f } } },
        { 7,
          "Bright, mid-forward crunch with a hint of metal-chamber ring.",
          "Indie riffs and stabs",
          { { "driveMode", 2 },
            { "drive", 65 },
            { "texture", 55 },
            { "tone", 70 },
            { "ampModel", 2 },
            { "ampGain", 45 },
            { "bass", -1 },
            { "mid", 3 },
            { "treble", 2 },
            { "presence", 60 },
            { "irA", 5 },
            { "irB", 7 },
            { "morph", 10 },
            { "gateOn", 1 },
            { "gateThresh", -60 },
            { "output", -4 } } },
        { 10,
          "Aggressive crunch into the iron amp, tight lows, a trace of concrete pipe.",
          "Hard-rock riffs, palm mutes",
          { { "driveMode", 2 },
            { "drive", 80 },
            { "texture", 70 },
            { "ampModel", 2 },
            { "ampGain", 70 },
            { "bass", 2 },
            { "mid", -3 },
            { "treble", 3 },
            { "presence", 55 },
            { "irA", 2 },
            { "irB", 8 },
            { "morph", 15 },
            { "gateOn", 1 },
            { "gateThresh", -55 },
            { "eqHpf", 80 },
            { "output", -5.5f } } },
        { 11,
          "Asymmetric fuzz with a fractured-tunnel echo behind it.",
          "Grunge and garage riffs",
          { { "driveMode", 3 },
            { "drive", 70 },
            { "texture", 20 },
            { "tone", 40 },
            { "bias", 25 },
            { "ampModel", 0 },
            { "ampGain", 30 },
            { "irA", 1 },
            { "irB", 10 },
            { "morph", 30 },
            { "gateOn", 1 },
            { "gateThresh", -58 },
            { "output", -4.5f } } },
        { 20,
          "Everything at once: folding abyss drive, iron amp, fractured tunnel and black star at full width.",
          "Noise walls, climaxes",
          { { "driveMode", 5 },
            { "drive", 75 },
            { "texture", 85 },
            { "tone", 70 },
            { "bias", 45 },
            { "oversampling", 2 },
            { "ampModel", 2 },
            { "ampGain", 45 },
            { "irA", 10 },
            { "irB", 12 },
            { "morph", 50 },
            { "irWidth", 200 },
            { "gateOn", 1 },
            { "gateThresh", -55 },
            { "eqMidFreq", 500 },
            { "eqMidGain", -3 },
            { "output", -7.5f } } },
        { 25,
          "A cocked-wah funk tone: clean glass amp, a narrow 1.1 kHz peak and a tight low end give the quack.",
          "Funk rhythm, muted sixteenths, single-coil",
          { { "driveOn", 0 },
            { "inHpf", 110 },
            { "ampModel", 0 },
            { "ampGain", 30 },
            { "bass", -2 },
            { "mid", 0 },
            { "treble", 2 },
            { "presence", 55 },
            { "master", 50 },
            { "irA", 5 },
            { "irBOn", 0 },
            { "eqMidFreq", 1100 },
            { "eqMidGain", 8 },
            { "eqMidQ", 3 },
            { "eqHpf", 120 },
            { "output", 0.5f } } },
        { 65,
          "Clean tone blended with the frozen-signal chord: notes turn into a sustained pad.",
          "Volume swells, ambient beds",
          { { "driveOn", 0 },
            { "ampModel", 0 },
            { "ampGain", 25 },
            { "bass", 0 },
            { "mid", -1 },
            { "treble", 0 },
            { "presence", 40 },
            { "master", 50 },
            { "irA", 0 },
            { "irB", 14 },
            { "morph", 35 },
            { "irBLevel", -4 },
            { "irWidth", 170 },
            { "irLength", 80 },
            { "output", -0.5f } } },
        { 83,
          "Tight, fast thrash rhythm with a slight mid scoop and controlled highs.",
          "Thrash rhythm, fast down-picking, palm mutes",
          { { "driveMode", 2 },     { "drive", 30 },       { "texture", 35 },     { "tone", 62 },
            { "bias", 15 },         { "driveMix", 100 },   { "inHpf", 120 },      { "tightOn", 1 },
            { "tightFreq", 120 },   { "oversampling", 2 }, { "ampModel", 2 },     { "ampGain", 50 },
            { "bass", 0 },          { "mid", -2 },         { "treble", 2 },       { "presence", 55 },
            { "master", 50 },       { "irA", 2 },          { "irBOn", 0 },        { "irLowCut", 90 },
            { "irHighCut", 7500 },  { "eqMidFreq", 750 },  { "eqMidGain", -2 },   { "eqMidQ", 1 },
            { "gateOn", 1 },        { "gateThresh", -50 }, { "gateRelease", 60 }, { "gateAttack", 0.5f },
            { "gateHold", 15 },     { "gateHyst", 4 },     { "gatePost", 1 },     { "eqLpf", 10000 },
            { "pickDynamics", 50 }, { "output", -4 } } },
        { 112,
          "Modern djent rhythm: a clean boost and a very high tight setting into the titan amp, tight 4x12, "
          "post-distortion low end, a 1.8 kHz articulation lift and a very fast post-amp gate. Tags: Djent, "
          "Progressive Metal, Rhythm, High Gain, Extended Range.",
          "Syncopated palm-muted riffs on the low string, staccato stops. 7-string (B standard / drop A) or drop C; "
          "active or high-output bridge humbucker.",
          { { "driveOn", 0 },       { "boostOn", 1 },      { "boostDrive", 0 },   { "boostLevel", 6 },
            { "tightOn", 1 },       { "tightFreq", 160 },  { "inHpf", 110 },      { "oversampling", 2 },
            { "ampModel", 4 },      { "ampGain", 55 },     { "bass", 2 },         { "mid", -1 },
            { "treble", 0 },        { "presence", 45 },    { "master", 50 },      { "irA", 19 },
            { "irBOn", 0 },         { "irLowCut", 60 },    { "irHighCut", 8500 }, { "eqLowFreq", 80 },
            { "eqLowGain", 3 },     { "eqMidFreq", 300 },  { "eqMidGain", -4 },   { "eqMidQ", 1 },
            { "eqMid2Freq", 1800 }, { "eqMid2Gain", 2 },   { "eqMid2Q", 1.2f },   { "eqLpf", 9000 },
            { "gateOn", 1 },        { "gateThresh", -46 }, { "gateRelease", 20 }, { "gateAttack", 0.2f },
            { "gateHold", 0 },      { "gateHyst", 4 },     { "gatePost", 1 },     { "pickDynamics", 50 },
            { "output", -6 } } },
        { 116,
          "Old-school death metal buzzsaw: no amp, the crunch pedal flat out through the aggressive 4x12 with a mid "
          "push. Abrasive, saturated, still separated by a tight gate. Tags: Death Metal, Rhythm, High Gain.",
          "Old-school death metal riffing, tremolo picking, d-beat. D standard or C standard; passive bridge "
          "humbucker.",
          { { "driveMode", 2 },     { "drive", 65 },      { "texture", 70 },      { "tone", 75 },
            { "bias", 10 },         { "driveMix", 100 },  { "inHpf", 100 },       { "oversampling", 2 },
            { "ampOn", 0 },         { "irA", 21 },        { "irBOn", 0 },         { "irLowCut", 80 },
            { "irHighCut", 7000 },  { "eqLowFreq", 100 }, { "eqLowGain", 2 },     { "eqMidFreq", 1000 },
            { "eqMidGain", 3 },     { "eqMidQ", 0.8f },   { "eqMid2Freq", 5000 }, { "eqMid2Gain", -2 },
            { "eqMid2Q", 1.5f },    { "gateOn", 1 },      { "gateThresh", -50 },  { "gateRelease", 40 },
            { "gateAttack", 0.5f }, { "gateHold", 10 },   { "gateHyst", 6 },      { "gatePost", 1 },
            { "pickDynamics", 40 }, { "output", -3.5f } } },
    };
    return rows;
}

TEST (FactoryPresetTable, TellingRowsCarryTheirExactTextAndValuesInOrder)
{
    const auto& presets = cindral::factoryPresets();
    for (const auto& row : tellingRows())
    {
        // at() throws for a number beyond the table, which GoogleTest reports as a failure of this
        // test; plain indexing would read out of bounds.
        const auto& preset = presets.at (row.index);
        SCOPED_TRACE (preset.name);
        EXPECT_EQ (preset.description, juce::String (row.description));
        EXPECT_EQ (preset.intendedUse, juce::String (row.intendedUse));
        // The floats are compared without tolerance, so the table has to hold the very numbers
        // written above.
        EXPECT_EQ (preset.values, row.values);
    }
}

TEST (FactoryPresetTable, ConcurrentRequestsShareOneTable)
{
    // Collects addresses, not contents. Each thread writes its own element and the main thread
    // reads them after both joins, so no lock is needed.
    const std::vector<Preset>* seen[2] = { nullptr, nullptr };
    // The threads can meet in the very first call only if nothing in the process has asked for the
    // table before, as when this test is run on its own.
    std::thread a ([&] { seen[0] = &cindral::factoryPresets(); });
    std::thread b ([&] { seen[1] = &cindral::factoryPresets(); });
    a.join();
    b.join();
    // Equal addresses show that both threads got the same object; a second table with the same
    // contents would fail. The size is then read through the pointer, to show that the shared
    // table is complete.
    EXPECT_EQ (seen[0], seen[1]);
    EXPECT_EQ (seen[0], &cindral::factoryPresets());
    EXPECT_EQ (seen[0]->size(), 121u);
}
} // namespace
