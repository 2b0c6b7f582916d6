/*
 * Sets up a working PresetManager over a test processor and a scratch folder, so tests can watch
 * parameters, files, stored state and host notifications from outside. ManagerHarness owns all the
 * parts and passes the manager hooks that read and write the harness's own members, which is how a
 * test plants extras or notes and sees what was applied. HostObserver sits on the processor as a
 * host would, and testFactoryTable gives rows whose order and values the tests rely on by index.
 */
#pragma once

#include "presets/PresetTestSupport.h"

namespace presettest
{
// Counts what the host would see: change gestures and program-change notifications.
struct HostObserver : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Hosts get this callback for other changes as well, such as latency; those are not
        // counted.
        if (details.programChanged)
            ++programChanges;
    }
    // Counting the beginnings makes one complete gesture count once.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }

    void reset() { gestures = programChanges = 0; }

    int gestures = 0;
    int programChanges = 0;
};

// Changing a row, its position or its texts breaks expectations in the tests. Init sets nothing,
// so it matches a processor at its defaults, and Heavy lists bypass so that loading can be shown
// to leave it alone.
inline std::vector<qrl::presets::FactoryPreset> testFactoryTable()
{
    using qrl::presets::FactoryPreset;
    return {
        FactoryPreset ("Init", "Clean", "Everything at rest", "Starting point"),
        FactoryPreset ("Crunchy", "Drive", "Pushed", "Rhythm").withValue ("drive", 80.0f).withValue ("level", -6.0f),
        FactoryPreset ("Bright", "Clean", "Sparkle", "Chords").withValue ("freq", 5000.0f),
        FactoryPreset ("Heavy", "Drive", "Wall", "Riffs")
            .withValue ("drive", 100.0f)
            .withValue ("ampModel", 3.0f)
            .withValue ("tightOn", 1.0f)
            .withValue ("bypass", 1.0f),
        FactoryPreset ("Odd", "Ambient", "Drift", "Pads").withValue ("level", 3.0f),
    };
}

// A manager over the test processor with product hooks that keep a small "module state" as extras.
struct ManagerHarness
{
    // An empty File selects a folder inside the harness's own scratch space. The path is merely
    // named here, so a test that writes there first has to create it.
    explicit ManagerHarness (std::vector<qrl::presets::FactoryPreset> table = testFactoryTable(),
                             juce::File userFolder = {})
        : folder (userFolder == juce::File() ? ownFolder.folder.getChildFile ("User Presets") : userFolder)
    {
        // Attached before the manager exists, so anything its constructor does to the parameters
        // is counted.
        processor.addListener (&observer);
        manager = std::make_unique<qrl::presets::PresetManager> (processor, processor.parameters, productInfo(),
                                                                 std::move (table), hooks(), folder);
    }

    ~ManagerHarness()
    {
        // The manager goes first, while the processor it refers to and the members its hooks use
        // are still alive.
        manager.reset();
        processor.removeListener (&observer);
    }

    static qrl::presets::ProductInfo productInfo()
    {
        return { productId(), "Test", "Tarnlight Test", "Tarnlight", "2.7.1" };
    }

    // The lambdas hold this, so the harness has to stay at one address while the manager lives.
    qrl::presets::Hooks hooks()
    {
        qrl::presets::Hooks h;
        h.captureExtras = [this]
        {
            juce::ValueTree extras ("Extras");
            // A tree node can have one parent, and the copy also keeps later module edits out of
            // the captured extras.
            extras.appendChild (moduleState.createCopy(), nullptr);
            return extras;
        };
        // A "broken" property on the module stands for a damaged section. Success is judged by the
        // message, so text already in it on entry counts as a refusal.
        h.validateExtras = [] (const juce::ValueTree& extras, juce::String& message)
        {
            if (extras.getChildWithName ("Module").hasProperty ("broken"))
                message = "The preset's module section is damaged.";
            return message.isEmpty();
        };
        h.applyExtras = [this] (const juce::ValueTree& extras)
        {
            ++extrasApplied;
            lastAppliedExtras = extras.createCopy();
            const auto module = extras.getChildWithName ("Module");
            // Extras without a Module reset the module state to an empty one, so nothing of the
            // preceding preset lingers.
            moduleState = module.isValid() ? module.createCopy() : juce::ValueTree ("Module");
        };
        // Built from content, so setting a property back to its old value gives the old
        // fingerprint again.
        h.extrasFingerprint = [this] { return moduleState.toXmlString(); };
        h.loadNotes = [this] { return notes; };
        // Ambient is left out on purpose of the order, which lets tests see where an unlisted
        // category lands.
        h.categoryOrder = { "Drive", "Clean" };
        return h;
    }

    juce::File userFile (const juce::String& name) const { return folder.getChildFile (name); }

    // A preset file written outside the manager.
    juce::File writeForeign (const juce::String& name, const juce::String& presetName, const juce::String& params,
                             const juce::String& extras = {}, const juce::String& root = validRoot())
    {
        // Goes to a folder the manager does not list. The texts are pasted into the XML as they
        // are, so callers must pass well-formed, escaped markup.
        return ownFolder.write ("elsewhere/" + name,
                                presetText (root, "<Info name=\"" + presetName + "\" category=\"Imported\"/>",
                                            "<Parameters>" + params + "</Parameters>" + extras));
    }

    juce::StringArray userFileNames() const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.tlpreset"))
            names.add (f.getFileName());
        // Sorted with case respected, so comparisons do not depend on the order the disk returns.
        names.sort (false);
        return names;
    }

    // Must stay declared before folder, whose initialiser reads it.
    TempFolder ownFolder;
    juce::File folder;
    TestProcessor processor;
    HostObserver observer;
    juce::ValueTree moduleState{ "Module" };
    juce::ValueTree lastAppliedExtras;
    int extrasApplied = 0;
    juce::StringArray notes;
    std::unique_ptr<qrl::presets::PresetManager> manager;
};
} // namespace presettest
