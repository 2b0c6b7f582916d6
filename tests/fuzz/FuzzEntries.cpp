/*
 * Runs arbitrary bytes through the product's readers and reports, as an Outcome, whether a rule
 * was broken and what the reader made of the input. Each entry looks itself up by name in one
 * table, so a fuzzer and a corpus replay can share the same code. An empty problem means the rules
 * held, even if the input was refused; the result carries the refusal message or a short summary.
 * The entries share a scratch folder for each process, and two of them a long-lived processor.
 * prepareProcess() has to redirect the home folder before that processor is built, and
 * finishProcess() destroys it.
 */
#include "fuzz/FuzzEntries.h"

#include "capture/CaptureFile.h"
#include "core/CindralProcessor.h"
#include "dsp/capture/CaptureNetwork.h"
#include "ir/EmbeddedIr.h"
#include "ir/IrFile.h"
#include "presets/PresetFile.h"
#include "presets/PresetManager.h"
#include "presets/SafeXml.h"
#include "presets/XmlText.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace cindral::fuzz
{
namespace
{
    // Removes the scratch folder when the process ends normally.
    struct ScratchFolder
    {
        // The process id keeps fuzzers running side by side out of each other's files.
        ScratchFolder()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("cindral-fuzz-" + juce::String (static_cast<int> (getpid()))))
        {
            // Ids are reused by the system, so a folder left by a process that crashed may already
            // exist under this name.
            folder.deleteRecursively();
            folder.createDirectory();
        }
        ~ScratchFolder() { folder.deleteRecursively(); }

        juce::File folder;
    };

    // Created on first use and destroyed during normal exit, which is when the folder is deleted.
    ScratchFolder& scratch()
    {
        static ScratchFolder instance;
        return instance;
    }

    // The processor lives for the whole run, as it would in a host; every input starts from the
    // state it had when it was created, so one input never depends on the ones before it.
    struct LiveProcessor
    {
        // The snapshot is taken before any input arrives; runState loads it first each time to
        // undo the previous input.
        LiveProcessor() { processor.getStateInformation (freshState); }

        CindralProcessor processor;
        juce::MemoryBlock freshState;
    };

    // The slot is apart from liveProcessor() so that finishProcess() can empty it without building
    // a processor first.
    std::unique_ptr<LiveProcessor>& liveProcessorSlot()
    {
        static std::unique_ptr<LiveProcessor> instance;
        return instance;
    }

    LiveProcessor& liveProcessor()
    {
        // The home folder must be redirected before the processor is constructed, or it could read
        // or write the user's real settings.
        prepareProcess();
        auto& slot = liveProcessorSlot();
        if (slot == nullptr)
            slot = std::make_unique<LiveProcessor>();
        return *slot;
    }

    // The size is narrowed to int, so callers check it with isUtf8Text() first.
    juce::String textOf (const std::uint8_t* data, std::size_t size)
    {
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
    }

    bool isUtf8Text (const std::uint8_t* data, std::size_t size)
    {
        // The size test comes first because the cast to int on the right is only valid below that
        // limit.
        return size < static_cast<std::size_t> (std::numeric_limits<int>::max()) &&
               juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data), static_cast<int> (size));
    }

    juce::File scratchFile (const juce::String& name, const std::uint8_t* data, std::size_t size)
    {
        // An empty input is an empty file (the framework's replace deletes the file instead).
        const auto file = scratchFolder().getChildFile (name);
        // Names are reused from one input to the next, so each input replaces the file of the one
        // before.
        file.replaceWithData (data, size);
        if (size == 0)
            file.create();
        return file;
    }

    // Values are in the processor's parameter order, so two results can be compared index by
    // index.
    std::vector<float> normalisedValues (const juce::AudioProcessor& processor)
    {
        std::vector<float> values;
        for (const auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    // Returns the first parameter that is not finite or lies outside 0..1, or an empty string if
    // there is none.
    juce::String checkParameters (const juce::AudioProcessor& processor)
    {
        for (const auto* parameter : processor.getParameters())
        {
            const auto value = parameter->getValue();
            if (!std::isfinite (value) || value < 0.0f || value > 1.0f)
                return "parameter " + parameter->getName (64) + " holds " + juce::String (value);
        }
        return {};
    }

    juce::String checkAudio (const juce::AudioBuffer<float>& audio, double rate)
    {
        if (audio.getNumChannels() < 1 || audio.getNumChannels() > 2)
            return "decoded " + juce::String (audio.getNumChannels()) + " channels";
        // Written as !(rate > 0.0) so that a NaN rate fails too. The length limit is rounded down
        // to whole samples: if the limit were 2 s, a rate of 11025.3 Hz would allow 22050 samples,
        // not 22050.6.
        if (!(rate > 0.0) || audio.getNumSamples() < 1 ||
            static_cast<double> (audio.getNumSamples()) > std::floor (rate * ir::maxUserSeconds))
            return "decoded " + juce::String (audio.getNumSamples()) + " samples at " + juce::String (rate) + " Hz";
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (!std::isfinite (audio.getSample (ch, i)))
                    return "decoded a non-finite sample";
        return {};
    }

    // Both ways out are checked: accepted audio must meet the limits, and a refusal must carry a
    // known message and leave the rate as it was.
    Outcome runIrFile (const std::uint8_t* data, std::size_t size, const char* extension)
    {
        prepareProcess();
        const auto file = scratchFile (juce::String ("user-ir.") + extension, data, size);

        juce::AudioBuffer<float> audio;
        // No accepted file can have a negative rate, so a changed value after a failed read shows
        // that the reader wrote to its output.
        constexpr double untouched = -1.0;
        double rate = untouched;
        juce::String error;
        if (ir::readIrFile (file, audio, rate, error))
        {
            auto problem = checkAudio (audio, rate);
            if (problem.isEmpty() && (rate < ir::minUserSampleRate || rate > ir::maxUserSampleRate))
                problem = "accepted a rate of " + juce::String (rate) + " Hz";
            // A peak below 1.0e-6, about -120 dB relative to full scale, counts as silence.
            if (problem.isEmpty() && audio.getMagnitude (0, audio.getNumSamples()) < 1.0e-6f)
                problem = "accepted a silent file";
            return { problem, "loaded" };
        }

        // A new or reworded message in the reader has to be added here, or its refusals are
        // reported as problems. The sample rate message is matched by its start because the rest
        // varies.
        static const juce::StringArray messages{ "Not a supported audio file (use WAV, AIFF or FLAC)",
                                                 "The file contains no audio", "The file could not be read",
                                                 "The file contains invalid samples", "The file is silent" };
        if (!messages.contains (error) && !error.startsWith ("Unsupported sample rate ("))
            return { "unexpected message: " + error, error };
        if (rate != untouched)
            return { "a failed read changed the sample rate", error };
        return { {}, error };
    }

    // A file written into the folder directly, or the folder itself.
    juce::String checkExtractionFolder (const juce::File& sandbox, const juce::File& folder)
    {
        // The search is recursive and starts one level above the resource folder, so it sees files
        // placed beside the folder as well as those nested below it.
        for (const auto& entry :
             juce::RangedDirectoryIterator (sandbox, true, "*", juce::File::findFilesAndDirectories))
        {
            const auto& file = entry.getFile();
            if (file == folder)
                continue;
            // A subfolder inside the resource folder fails here as well, since only plain files
            // may be created.
            if (file.getParentDirectory() != folder || !file.existsAsFile())
                return "wrote outside the resource folder: " + file.getFullPathName();
            if (file.getFileName().startsWithChar ('.'))
                return "left a temporary file: " + file.getFullPathName();
        }
        return {};
    }

    // Returns the first match, ignoring case, or null. The element still belongs to the parent.
    const juce::XmlElement* childNamed (const juce::XmlElement& parent, const char* name)
    {
        for (auto* child : parent.getChildIterator())
            if (!child->isTextElement() && child->getTagName().equalsIgnoreCase (name))
                return child;
        return nullptr;
    }

    juce::ValueTree sectionOf (const juce::XmlElement& root, const char* type)
    {
        juce::ValueTree section (type);
        // Only properties and children are copied, so the section keeps the type given here even
        // if the tag was spelled "extras". A missing element gives an empty section, not an
        // invalid tree.
        if (const auto* element = childNamed (root, type))
            section.copyPropertiesAndChildrenFrom (qrl::presets::treeFromXml (*element), nullptr);
        return section;
    }
} // namespace

void prepareProcess()
{
    // The static's initialiser runs once per process, so entries can call this for every input at
    // no cost.
    static const bool prepared = []
    {
        const auto home = scratch().folder.getChildFile ("home");
        home.getChildFile (".config").createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        return true;
    }();
    juce::ignoreUnused (prepared);
}

// A later call to liveProcessor() would build a new processor.
void finishProcess() { liveProcessorSlot().reset(); }

juce::File scratchFolder() { return scratch().folder; }

// Restores the input over a fresh state, checks the parameter values, then checks that saving and
// restoring once more does not move them.
Outcome runState (const std::uint8_t* data, std::size_t size)
{
    auto& live = liveProcessor();
    auto& processor = live.processor;
    processor.setStateInformation (live.freshState.getData(), static_cast<int> (live.freshState.getSize()));

    // setStateInformation takes an int, so a larger size is cut to the largest int instead of
    // wrapping to a negative one.
    const auto clamped = static_cast<int> (std::min<std::size_t> (size, std::numeric_limits<int>::max()));
    processor.setStateInformation (data, clamped);
    if (auto problem = checkParameters (processor); problem.isNotEmpty())
        return { problem, {} };

    // What the processor writes after a restore must restore to the same values.
    const auto restored = normalisedValues (processor);
    juce::MemoryBlock written;
    processor.getStateInformation (written);
    processor.setStateInformation (written.getData(), static_cast<int> (written.getSize()));
    const auto again = normalisedValues (processor);
    // The tolerance allows for rounding in the saved text: 0.35 coming back as 0.3500005 passes,
    // 0.35001 does not.
    for (size_t i = 0; i < restored.size(); ++i)
        if (std::abs (restored[i] - again[i]) > 1.0e-6f)
            return { "restoring the written state moved " +
                         processor.getParameters()[static_cast<int> (i)]->getName (64) + " from " +
                         juce::String (restored[i]) + " to " + juce::String (again[i]),
                     {} };

    auto* presets = processor.presetManager();
    return { {}, "preset " + (presets != nullptr ? presets->currentKey() : juce::String()) };
}

// The live processor only supplies the expectation the preset is checked against; the preset is
// not loaded into it.
Outcome runPreset (const std::uint8_t* data, std::size_t size)
{
    auto& processor = liveProcessor().processor;
    const auto expectation = processor.presetManager()->expectation();
    const auto file = scratchFile ("fuzz.tlpreset", data, size);

    qrl::presets::PresetData read;
    juce::String error;
    // Refusing is a normal outcome, but refusing without telling the user why is a problem.
    if (!qrl::presets::readPresetFile (file, expectation, read, error))
        return { error.isEmpty() ? juce::String ("refused without a message") : juce::String(), error };

    // A preset that was accepted must survive being written and read again unchanged.
    juce::String parseError;
    const auto reparsed = qrl::presets::parseXmlSafely (qrl::presets::presetToText (read), parseError);
    if (reparsed == nullptr)
        return { "the written preset does not parse: " + parseError, "loaded" };

    qrl::presets::PresetData again;
    if (!qrl::presets::readPreset (*reparsed, expectation, again, error))
        return { "the written preset is refused: " + error, "loaded" };
    // Extras without a child element are not written, by the file format's rule.
    const auto writtenExtras = read.extras.getNumChildren() > 0 ? read.extras : juce::ValueTree ("Extras");
    // Picks the first field that differs, or an empty string if they all match. Values are
    // compared exactly, with no tolerance.
    const auto differs = again.name != read.name                        ? "name"
                         : again.category != read.category              ? "category"
                         : again.description != read.description        ? "description"
                         : again.intendedUse != read.intendedUse        ? "intended use"
                         : again.author != read.author                  ? "author"
                         : again.values != read.values                  ? "values"
                         : !again.extras.isEquivalentTo (writtenExtras) ? "extras"
                                                                        : "";
    if (*differs != 0)
        return { juce::String ("the written preset reads back with a different ") + differs, "loaded" };
    return { {}, "loaded" };
}

Outcome runIrWav (const std::uint8_t* data, std::size_t size) { return runIrFile (data, size, "wav"); }
Outcome runIrAiff (const std::uint8_t* data, std::size_t size) { return runIrFile (data, size, "aiff"); }
Outcome runIrFlac (const std::uint8_t* data, std::size_t size) { return runIrFile (data, size, "flac"); }

Outcome runEmbeddedIr (const std::uint8_t* data, std::size_t size)
{
    prepareProcess();
    // Must come before textOf(), which relies on both the size limit and valid UTF-8.
    if (!isUtf8Text (data, size))
        return { {}, "not text" };

    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    if (!ir::decodeEmbeddedIr (textOf (data, size), 1.0f, audio, rate))
        return { {}, "refused" };
    return { checkAudio (audio, rate), "decoded" };
}

// A capture the reader accepts is built and played; what it plays must not depend on how the
// frames are split into calls.
Outcome runCapture (const std::uint8_t* data, std::size_t size)
{
    prepareProcess();
    const auto read = capture::readCaptureText (reinterpret_cast<const char*> (data), size);
    if (!read.ok())
        return { read.error.isEmpty() ? juce::String ("refused without a message") : juce::String(), read.error };

    auto network = dsp::capture::buildNetwork (*read.spec);
    std::vector<float> in (300), whole (300), split (300);
    // At 0.05 radians per sample a cycle takes about 126 samples, so 300 samples cover a little
    // over two cycles.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.5f * std::sin (0.05f * static_cast<float> (i));
    network->process (in.data(), whole.data(), 300);
    // Without the reset the second run would start from the memory the first one left, and could
    // differ for that reason alone.
    network->reset();
    // 7 + 293 = 300, the same frames as the single call; the uneven split puts the boundary early
    // and off any power of two.
    network->process (in.data(), split.data(), 7);
    network->process (in.data() + 7, split.data() + 7, 293);
    // NaN never equals itself, so the case where both runs give NaN is let through explicitly. The
    // rule is that the runs agree, not that the output is finite.
    for (size_t i = 0; i < in.size(); ++i)
        if (!(whole[i] == split[i] || (std::isnan (whole[i]) && std::isnan (split[i]))))
            return { "the output depends on the block size", "played" };
    return { {}, "played" };
}

Outcome runExtractResources (const std::uint8_t* data, std::size_t size)
{
    prepareProcess();
    juce::String parseError;
    const auto root = qrl::presets::parseXmlSafely (qrl::presets::repairUtf8 (data, size), parseError);
    if (root == nullptr)
        return { {}, "not XML" };

    qrl::presets::PresetData preset;
    preset.extras = sectionOf (*root, "Extras");
    preset.resources = sectionOf (*root, "Resources");

    // The resource folder sits inside a sandbox of its own, so a name that climbs one level up
    // still lands where checkExtractionFolder() looks.
    const auto sandbox = scratchFolder().getChildFile ("import");
    const auto folder = sandbox.getChildFile ("Resources");
    // Files of an earlier input would otherwise be counted or reported as strays.
    sandbox.deleteRecursively();
    folder.createDirectory();

    juce::String error;
    const bool extracted = qrl::presets::extractResources (preset, folder, error);
    // Checked before the return value is looked at, because a failed extraction must not leave
    // stray files either.
    if (auto problem = checkExtractionFolder (sandbox, folder); problem.isNotEmpty())
        return { problem, error };
    if (!extracted)
        return { error.isEmpty() ? juce::String ("failed without a message") : juce::String(), error };

    // Each path left in the extras must name an existing file directly in the folder; an empty
    // path is allowed.
    for (const auto& node : qrl::presets::resourceNodes (preset.extras))
    {
        const auto path = node.getProperty ("tlResourcePath").toString();
        if (path.isNotEmpty() &&
            (juce::File (path).getParentDirectory() != folder || !juce::File (path).existsAsFile()))
            return { "a reference points at " + path, {} };
    }
    if (preset.resources.getNumChildren() != 0)
        return { "the resources were kept after extraction", {} };

    const auto written = folder.getNumberOfChildFiles (juce::File::findFiles);
    return { {}, juce::String (written) + " written" };
}

// The names are also the corpus folder names, so a new entry needs a folder with at least one
// input. The table is static, so the returned pointer stays valid.
const NamedEntry* allEntries (std::size_t& count)
{
    static const NamedEntry entries[] = {
        { "state", runState },
        { "preset", runPreset },
        { "ir_wav", runIrWav },
        { "ir_aiff", runIrAiff },
        { "ir_flac", runIrFlac },
        { "embedded_ir", runEmbeddedIr },
        { "extract_resources", runExtractResources },
        { "capture", runCapture },
    };
    count = std::size (entries);
    return entries;
}

// The match is exact and case-sensitive; an unknown name gives a null pointer.
Entry entryNamed (const juce::String& name)
{
    std::size_t count = 0;
    const auto* entries = allEntries (count);
    for (std::size_t i = 0; i < count; ++i)
        if (name == entries[i].name)
            return entries[i].entry;
    return nullptr;
}
} // namespace cindral::fuzz
