/*
 * Moves one parameter at a time on a live tree and compares what the engine would receive with a
 * reading taken at the defaults. Two hand-written tables drive the checks: observables() says what
 * can be read, and wirings() says which of those readings a parameter moves and by which
 * conversion. The first test shows that the tables match the tree and cover the engine struct. The
 * last one depends on that coverage, because a field missing from the table could move unnoticed.
 */
#include "core/Parameters.h"
#include "core/RawParameters.h"

#include "support/BareProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

// Each parameter against the engine field it must feed, written out here rather
// than read from the parameter table: a row that feeds the wrong field, or two
// that feed the same one, moves something a test below does not expect.
namespace
{
using cindral::EngineParams;
using cindral::IrRequest;

// One reading of the tree, filled by Tree::observe(). The member order matters because it is built
// as an aggregate: the engine snapshot, then the requests for slots 0 and 1.
struct Observed
{
    EngineParams engine;
    IrRequest a, b;
};

struct Observable
{
    const char* name;
    // Readings are widened to double so that switches, indices and levels can share one table and
    // one comparison.
    std::function<double (const Observed&)> read;
    std::size_t offset = 0, size = 0, align = 0; // in EngineParams; size 0 for an IR request value
};

// Builds a row from a member pointer, which supplies both the reader and the field's place in the
// struct. Name, offset and size therefore belong to the same field.
template <typename Field>
Observable engineField (const char* name, Field EngineParams::*member)
{
    const EngineParams probe;
    // offsetof needs a member's name, not a member pointer, so the offset is measured as the
    // distance in bytes between the field and the start of a real object.
    const auto offset = static_cast<std::size_t> (reinterpret_cast<const char*> (&(probe.*member)) -
                                                  reinterpret_cast<const char*> (&probe));
    // The member pointer is captured by value because the reader is called long after this
    // function has returned.
    return { name, [member] (const Observed& o) { return static_cast<double> (o.engine.*member); }, offset,
             sizeof (Field), alignof (Field) };
}

// The name is the field's own, spelt by the compiler.
#define ENGINE(field) engineField (#field, &EngineParams::field)

// Rows may stand in any order, since the layout check sorts them by offset. The six request rows
// leave size at 0, which keeps them out of that check and out of the comparison with the engine's
// defaults.
const std::vector<Observable>& observables()
{
    static const std::vector<Observable> all{
        ENGINE (inGain),
        ENGINE (inHpf),
        ENGINE (gateOn),
        ENGINE (gatePost),
        ENGINE (gateThresh),
        ENGINE (gateHyst),
        ENGINE (gateRange),
        ENGINE (gateAttack),
        ENGINE (gateHold),
        ENGINE (gateRelease),
        ENGINE (pickDynamics),
        ENGINE (driveOn),
        ENGINE (boostOn),
        ENGINE (tightOn),
        ENGINE (ampOn),
        ENGINE (cabOn),
        ENGINE (irAOn),
        ENGINE (irBOn),
        ENGINE (eqOn),
        ENGINE (bypass),
        ENGINE (driveMode),
        ENGINE (drive),
        ENGINE (texture),
        ENGINE (tone),
        ENGINE (bias),
        ENGINE (driveMix),
        ENGINE (driveTrim),
        ENGINE (boostDrive),
        ENGINE (boostLevel),
        ENGINE (tightFreq),
        ENGINE (oversampling),
        ENGINE (ampModel),
        ENGINE (ampGain),
        ENGINE (bass),
        ENGINE (mid),
        ENGINE (treble),
        ENGINE (presence),
        ENGINE (master),
        ENGINE (irALevel),
        ENGINE (irBLevel),
        ENGINE (morph),
        ENGINE (irLowCut),
        ENGINE (irHighCut),
        ENGINE (irMix),
        ENGINE (irWidth),
        ENGINE (eqHpf),
        ENGINE (eqLowFreq),
        ENGINE (eqLowGain),
        ENGINE (eqMidFreq),
        ENGINE (eqMidGain),
        ENGINE (eqMidQ),
        ENGINE (eqHighFreq),
        ENGINE (eqHighGain),
        ENGINE (eqLpf),
        ENGINE (eqMid2Freq),
        ENGINE (eqMid2Gain),
        ENGINE (eqMid2Q),
        ENGINE (output),
        ENGINE (captureOn),
        ENGINE (captureLevel),
        ENGINE (captureNormalise),
        { "A.irIndex", [] (const Observed& o) { return double (o.a.irIndex); } },
        { "B.irIndex", [] (const Observed& o) { return double (o.b.irIndex); } },
        { "A.length", [] (const Observed& o) { return double (o.a.length); } },
        { "B.length", [] (const Observed& o) { return double (o.b.length); } },
        { "A.normalise", [] (const Observed& o) { return double (o.a.normaliseMode); } },
        { "B.normalise", [] (const Observed& o) { return double (o.b.normaliseMode); } },
    };
    return all;
}
#undef ENGINE

// What the engine makes of a parameter's real value.
enum class Conversion
{
    // The field holds the same number the parameter shows.
    asIs,
    // Decibels to linear amplitude: 0 gives 1.0, and -20 gives 0.1.
    gain,
    // Percent to a fraction: 35 gives 0.35.
    unit,
    // Switches become exactly 0 or 1, with 0.5 itself counting as on.
    on,
    // Choices are rounded to a whole number, so a float just under 3 still means 3.
    index,
    // Percent to a fraction held to three decimals: 33.34 becomes 333.4, rounds to 333 and gives
    // 0.333.
    lengthFraction
};

// Works out the expected engine value independently of the code under test. The caller passes the
// parameter's real value, not its normalised one.
double expectedValue (Conversion conversion, double value)
{
    switch (conversion)
    {
        case Conversion::asIs:
            return value;
        case Conversion::gain:
            return std::pow (10.0, value / 20.0);
        case Conversion::unit:
            return value / 100.0;
        case Conversion::on:
            return value >= 0.5 ? 1.0 : 0.0;
        case Conversion::index:
            return std::round (value);
        case Conversion::lengthFraction:
            return std::round (value * 10.0) / 1000.0;
    }
    // No enumerator reaches this line; it gives the function a result on every path.
    return 0.0;
}

// One parameter's row. The third member has a default, so a row lists targets only when they
// differ from the ID, as irLength does with a target in each slot.
struct Wiring
{
    const char* id;
    Conversion conversion;
    std::vector<const char*> moves{}; // empty: the engine field named like the ID
};

// Every parameter of the tree; a new one without a row here fails the tests below.
const std::vector<Wiring>& wirings()
{
    using C = Conversion;
    static const std::vector<Wiring> all{
        { "inGain", C::gain },
        { "inHpf", C::asIs },
        { "gateOn", C::on },
        { "gateThresh", C::asIs },
        { "gateRelease", C::asIs },
        { "gateAttack", C::asIs },
        { "gateHold", C::asIs },
        { "gateHyst", C::asIs },
        { "gatePost", C::on },
        { "gateRange", C::asIs },
        { "driveOn", C::on },
        { "driveMode", C::index },
        { "drive", C::unit },
        { "texture", C::unit },
        { "tone", C::unit },
        { "bias", C::unit },
        { "driveMix", C::unit },
        { "driveTrim", C::gain },
        { "oversampling", C::index },
        { "boostOn", C::on },
        { "boostDrive", C::unit },
        { "boostLevel", C::asIs },
        { "tightOn", C::on },
        { "tightFreq", C::asIs },
        { "ampOn", C::on },
        { "ampModel", C::index },
        { "ampGain", C::unit },
        { "bass", C::asIs },
        { "mid", C::asIs },
        { "treble", C::asIs },
        { "presence", C::unit },
        { "master", C::unit },
        { "pickDynamics", C::unit },
        { "cabOn", C::on },
        { "irAOn", C::on },
        { "irALevel", C::gain },
        { "irBOn", C::on },
        { "irBLevel", C::gain },
        { "morph", C::unit },
        { "irLowCut", C::asIs },
        { "irHighCut", C::asIs },
        { "irMix", C::unit },
        { "irWidth", C::unit },
        { "eqOn", C::on },
        { "eqHpf", C::asIs },
        { "eqLowFreq", C::asIs },
        { "eqLowGain", C::asIs },
        { "eqMidFreq", C::asIs },
        { "eqMidGain", C::asIs },
        { "eqMidQ", C::asIs },
        { "eqHighFreq", C::asIs },
        { "eqHighGain", C::asIs },
        { "eqLpf", C::asIs },
        { "eqMid2Freq", C::asIs },
        { "eqMid2Gain", C::asIs },
        { "eqMid2Q", C::asIs },
        { "output", C::gain },
        { "bypass", C::on },
        { "captureOn", C::on },
        { "captureLevel", C::gain },
        { "captureNormalise", C::on },
        // The IR slots read these through their requests; both slots share length and normalisation.
        { "irA", C::index, { "A.irIndex" } },
        { "irB", C::index, { "B.irIndex" } },
        { "irLength", C::lengthFraction, { "A.length", "B.length" } },
        { "irNormalise", C::index, { "A.normalise", "B.normalise" } },
    };
    return all;
}

struct Tree : cindraltest::LayoutProcessor
{
    Tree()
        : cindraltest::LayoutProcessor (cindral::createParameterLayout())
    {
        // The base class has already built the state from the layout by now. The lookup has to
        // come before the first observe(), which reads through raw.
        raw.lookUp (state);
    }

    Observed observe() const { return { raw.snapshot(), raw.irRequest (0), raw.irRequest (1) }; }

    cindral::RawParameters raw;
};

// Returns the first row with this ID, or null when there is none, so callers check the result
// before using it.
const Wiring* wiringFor (const juce::String& id)
{
    for (const auto& w : wirings())
        if (id == w.id)
            return &w;
    return nullptr;
}

// Comparing through juce::String matches the text, where two plain char pointers would compare
// addresses. The row for "drive" matches only "drive", while "irA" matches only "A.irIndex" and
// not its own ID.
bool moves (const Wiring& wiring, const char* observable)
{
    if (wiring.moves.empty())
        return juce::String (wiring.id) == observable;
    return std::any_of (wiring.moves.begin(), wiring.moves.end(),
                        [&] (const char* name) { return juce::String (name) == observable; });
}

// A value other than the default, on the parameter's own grid.
float nonDefaultValue (juce::RangedAudioParameter& parameter)
{
    const auto defaultNormalised = parameter.getDefaultValue();
    // Picks a point on the other side of the range from the default, at least 0.29 away in
    // normalised terms: a default of 0.5 gives 0.79, and one of 0.6 gives 0.21.
    const auto normalised = defaultNormalised > 0.5f ? 0.21f : 0.79f;
    const auto& range = parameter.getNormalisableRange();
    // A parameter with two steps takes its opposite state instead. Snapping matters because the
    // expected value is computed from the result, so it must be one the parameter can really hold.
    return range.snapToLegalValue (
        parameter.convertFrom0to1 (parameter.getNumSteps() == 2 ? 1.0f - defaultNormalised : normalised));
}

// The tolerance is 1e-6 up to a magnitude of 1 and grows with the value above that, as float
// precision does. An expected 8000 allows a difference of 0.008.
void expectClose (double actual, double expected, const juce::String& what)
{
    EXPECT_NEAR (actual, expected, 1.0e-6 * std::max (1.0, std::abs (expected))) << what;
}

TEST (ParameterWiring, EveryParameterHasOneWiringAndTheObservablesCoverTheEngineSnapshot)
{
    Tree tree;
    for (auto* p : tree.getParameters())
        EXPECT_NE (wiringFor (dynamic_cast<juce::RangedAudioParameter&> (*p).paramID), nullptr)
            << p->getName (64) << " has no row in wirings()";
    // With a row found for each parameter, equal counts also rule out duplicate rows and rows for
    // parameters that no longer exist.
    EXPECT_EQ (wirings().size(), static_cast<size_t> (tree.getParameters().size()));

    // Each observable is moved by exactly one parameter.
    for (const auto& o : observables())
        EXPECT_EQ (
            std::count_if (wirings().begin(), wirings().end(), [&] (const Wiring& w) { return moves (w, o.name); }), 1)
            << o.name;

    // The engine fields listed end to end fill EngineParams with nothing but padding between them, so a
    // field added to the snapshot without a row here shows up.
    std::vector<const Observable*> fields;
    for (const auto& o : observables())
        if (o.size > 0)
            fields.push_back (&o);
    std::sort (fields.begin(), fields.end(), [] (auto* x, auto* y) { return x->offset < y->offset; });
    // Holds the offset just past the last field visited, so the walk below depends on the sort
    // above.
    std::size_t end = 0;
    for (const auto* f : fields)
    {
        // Rounds end up to the field's alignment, which is where the compiler would place the next
        // member. With end at 5 and an alignment of 4, (5 + 3) / 4 * 4 gives 8.
        const auto aligned = (end + f->align - 1) / f->align * f->align;
        EXPECT_EQ (f->offset, aligned) << "a field sits before " << f->name;
        end = f->offset + f->size;
    }
    // A struct's size is a multiple of its alignment, so the end of the last field is rounded up
    // the same way before it is compared.
    EXPECT_EQ ((end + alignof (EngineParams) - 1) / alignof (EngineParams) * alignof (EngineParams),
               sizeof (EngineParams))
        << "a field sits after " << fields.back()->name;
}

TEST (ParameterWiring, AFreshTreesSnapshotIsTheEnginesDefaults)
{
    Tree tree;
    const auto fresh = tree.observe();
    const Observed defaults{ EngineParams{}, {}, {} };
    // Only engine fields are compared here; the requests have their own expected values below.
    for (const auto& o : observables())
        if (o.size > 0)
            expectClose (o.read (fresh), o.read (defaults), o.name);

    // The requests follow the tree's defaults: IR A the vintage 2x12, IR B the glass cathedral, whole, energy.
    EXPECT_EQ (fresh.a, (IrRequest{ cindral::ir::choice::vintage2x12, 1.0f, 0 }));
    EXPECT_EQ (fresh.b, (IrRequest{ cindral::ir::choice::glassCathedral, 1.0f, 0 }));
}

TEST (ParameterWiring, EachParameterMovesItsOwnFieldAndNoOther)
{
    Tree tree;
    const auto fresh = tree.observe();
    for (auto* p : tree.getParameters())
    {
        auto& parameter = dynamic_cast<juce::RangedAudioParameter&> (*p);
        const auto* wiring = wiringFor (parameter.paramID);
        ASSERT_NE (wiring, nullptr) << parameter.paramID;
        SCOPED_TRACE (parameter.paramID.toStdString());

        const float value = nonDefaultValue (parameter);
        // The setter takes a normalised value, so the real value is converted back first.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
        const auto set = tree.observe();
        // The reading is already held in set, so the default goes back at once and the next
        // parameter starts from an untouched tree.
        parameter.setValueNotifyingHost (parameter.getDefaultValue());

        for (const auto& o : observables())
        {
            if (moves (*wiring, o.name))
            {
                const auto expected = expectedValue (wiring->conversion, value);
                expectClose (o.read (set), expected, juce::String (o.name) + " at " + juce::String (value));
                // The closeness check alone would pass for a field that never moves if the chosen
                // value happened to convert to the default.
                EXPECT_NE (o.read (set), o.read (fresh)) << o.name << " did not move";
            }
            else
            {
                // Exact equality is right here, because the inputs of an unrelated field have not
                // changed.
                EXPECT_EQ (o.read (set), o.read (fresh)) << o.name << " moved";
            }
        }
    }
    // Everything is back where it started.
    const auto after = tree.observe();
    // A parameter that failed to return to its default would also have disturbed the readings of
    // those tested after it.
    for (const auto& o : observables())
        EXPECT_EQ (o.read (after), o.read (fresh)) << o.name;
}
} // namespace
