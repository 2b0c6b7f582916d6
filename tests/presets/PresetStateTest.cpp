/*
 * Checks what the preset manager keeps in the processor's state tree and how it finds its place
 * again from it. The stored parts are the presetKey, presetName and program properties and a
 * PresetBaseline child, which holds the values that the modified mark is measured against. The
 * tests load or save a preset, copy the state, change it where needed and restore it into the same
 * or another harness. Restoring takes two steps in a fixed order: the tree is replaced first, then
 * the manager reads it.
 */
#include "presets/ManagerTestSupport.h"

namespace
{
using namespace presettest;

// What a host round trip does to the live tree: a deep copy comes back through replaceState.
void restoreInto (ManagerHarness& target, const juce::ValueTree& saved)
{
    // The copy keeps the saved tree apart from the live one, so later parameter changes in the
    // target cannot alter it.
    target.processor.parameters.replaceState (saved.createCopy());
    target.manager->restoreFromState();
}

// Gives the harness's current parameter values with no preset information except the properties
// passed in. The baseline is removed as well, so a test that wants one must not build its state
// here.
juce::ValueTree stateWith (ManagerHarness& h, std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto state = h.processor.parameters.copyState();
    state.removeProperty ("presetKey", nullptr);
    state.removeProperty ("presetName", nullptr);
    state.removeProperty ("program", nullptr);
    state.removeChild (state.getChildWithName ("PresetBaseline"), nullptr);
    for (const auto& [name, value] : properties)
        state.setProperty (name, value, nullptr);
    return state;
}

TEST (PresetState, WritesTheBaselineSortedWithTheFingerprintLast)
{
    ManagerHarness h;
    h.manager->loadFactory (1);
    const auto baseline = h.processor.parameters.state.getChildWithName ("PresetBaseline");
    ASSERT_TRUE (baseline.isValid());

    juce::StringArray names;
    for (int i = 0; i < baseline.getNumProperties(); ++i)
        names.add (baseline.getPropertyName (i).toString());
    // The five parameters stand in alphabetical order with the fingerprint after them. The bypass
    // parameter is absent, as it is not part of a preset.
    EXPECT_EQ (names.joinIntoString (","), "ampModel,drive,freq,level,tightOn,tlExtrasFingerprint");
    // Baseline values are normalised: drive 80 in a range of 0 to 100 is stored as 0.8. The
    // expected value goes through float first, because 0.8 as a double is a slightly different
    // number.
    EXPECT_EQ (static_cast<double> (baseline.getProperty ("drive")), static_cast<double> (0.8f));
    EXPECT_EQ (baseline.getProperty ("tlExtrasFingerprint").toString(), h.moduleState.toXmlString());
    EXPECT_EQ (h.processor.parameters.state.indexOf (baseline), h.processor.parameters.state.getNumChildren() - 1);
    EXPECT_EQ (static_cast<int> (h.processor.parameters.state.getProperty ("program")), 1);

    h.manager->saveAs ({ "Mine", "", "", "", "" }, false);
    EXPECT_EQ (static_cast<int> (h.processor.parameters.state.getProperty ("program")), -1);
    // Five parameters and the fingerprint: saving rewrites the baseline and does not add to the
    // old one.
    EXPECT_EQ (h.processor.parameters.state.getChildWithName ("PresetBaseline").getNumProperties(), 6);
}

TEST (PresetState, AUserPresetAndItsModifiedMarkSurviveARoundTrip)
{
    ManagerHarness h;
    h.manager->loadFactory (3);
    h.manager->saveAs ({ "Stored", "", "", "", "" }, false);
    // The edit comes after saving, so the state holds level 4 while its baseline still holds the
    // saved 0.
    h.processor.setReal ("level", 4.0f);
    ASSERT_TRUE (h.manager->isModified());
    const auto saved = h.processor.parameters.copyState();

    // Sharing the folder lets the second manager find Stored.tlpreset on disk.
    ManagerHarness other (testFactoryTable(), h.folder);
    restoreInto (other, saved);
    EXPECT_EQ (other.manager->currentKey(), "user:Stored.tlpreset");
    EXPECT_EQ (other.manager->currentName(), "Stored");
    EXPECT_TRUE (other.manager->isCurrentUser());
    EXPECT_TRUE (other.manager->isModified());
    EXPECT_EQ (other.manager->currentProgram(), 0); // a user preset stores program -1

    // Going back to the saved level clears the mark, which proves that the baseline itself was
    // restored and not just a modified flag.
    other.processor.setReal ("level", 0.0f);
    EXPECT_FALSE (other.manager->isModified());
}

TEST (PresetState, AFactoryKeyWithoutBaselineComparesWithTheFactoryValues)
{
    ManagerHarness h;
    auto state = stateWith (h, { { "presetKey", "factory:Crunchy" }, { "presetName", "Crunchy" } });
    // These are the values of the Crunchy factory preset. They must be set before the state is
    // taken below, since the state carries the parameter values along.
    h.processor.setReal ("drive", 80.0f);
    h.processor.setReal ("level", -6.0f);
    state = stateWith (h, { { "presetKey", "factory:Crunchy" }, { "presetName", "Crunchy" } });

    ManagerHarness other;
    restoreInto (other, state);
    EXPECT_EQ (other.manager->currentKey(), "factory:Crunchy");
    EXPECT_EQ (other.manager->currentProgram(), 1);
    EXPECT_FALSE (other.manager->isModified());
    // One step away from the factory's 80 is enough to count as modified.
    other.processor.setReal ("drive", 81.0f);
    EXPECT_TRUE (other.manager->isModified());
}

TEST (PresetState, ResolvesKeysAndProgramsTheWayTheStateSays)
{
    struct Case
    {
        const char* what;
        juce::var key;
        juce::var program;
        const char* expectedKey;
        int expectedProgram;
    };
    // A void value stands for a property that is left out of the state altogether, which is not
    // the same as an empty one.
    const juce::var none;
    // A factory key that matches no preset is dropped, and the program is kept but limited to 0 to
    // 4, so 40 gives 4 and -5 gives 0. Without a key, a program in range selects its preset, while
    // 9 only gives 4 and no key. A user key stays even when its file is gone.
    const Case cases[] = {
        { "factory preset renamed away", "factory:Gone", 3, "", 3 },
        { "renamed away, program too high", "factory:Gone", 40, "", 4 },
        { "renamed away, negative program", "factory:Gone", -5, "", 0 },
        { "program only", none, 2, "factory:Bright", 2 },
        { "program only, out of range", none, 9, "", 4 },
        { "nothing stored", none, none, "", 0 },
        { "key without prefix", "Crunchy", 1, "", 1 },
        { "user key for a file that is gone", "user:gone.tlpreset", -1, "user:gone.tlpreset", 0 },
    };
    for (const auto& c : cases)
    {
        ManagerHarness h;
        auto state = stateWith (h, {});
        if (!c.key.isVoid())
            state.setProperty ("presetKey", c.key, nullptr);
        if (!c.program.isVoid())
            state.setProperty ("program", c.program, nullptr);
        restoreInto (h, state);
        EXPECT_EQ (h.manager->currentKey(), juce::String (c.expectedKey)) << c.what;
        EXPECT_EQ (h.manager->currentProgram(), c.expectedProgram) << c.what;
    }

    // With a one-row table the program is always 0.
    ManagerHarness single (std::vector<qrl::presets::FactoryPreset>{ testFactoryTable().front() });
    auto state = stateWith (single, { { "presetKey", "user:x.tlpreset" }, { "program", 7 } });
    restoreInto (single, state);
    EXPECT_EQ (single.manager->currentProgram(), 0);
}

TEST (PresetState, RestoringDropsUnsavedEditsAndIgnoresAForeignBaselineEntry)
{
    ManagerHarness h;
    h.manager->loadFactory (1);
    h.processor.setReal ("drive", 3.0f);
    h.manager->loadFactory (2);
    // The edit made on preset 1 is still remembered after moving on to preset 2. Without this
    // check the test could pass with nothing to drop.
    ASSERT_TRUE (h.manager->hasUnsavedEdits());

    auto state = h.processor.parameters.copyState();
    // A state may name a parameter this processor does not have. Such an entry must not count as a
    // difference, or the preset would show as modified right after restoring.
    state.getChildWithName ("PresetBaseline").setProperty ("notAParameter", 0.5, nullptr);
    restoreInto (h, state);
    EXPECT_FALSE (h.manager->hasUnsavedEdits());
    EXPECT_EQ (h.manager->currentKey(), "factory:Bright");
    EXPECT_FALSE (h.manager->isModified());
}
} // namespace
