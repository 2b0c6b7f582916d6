// Whole-product figures in one run: real-time factors of the full processor
// for three factory presets (in-process and as our LV2 bundle through JUCE's
// LV2 hosting), the same for a peer amp and cabinet pair where it is installed,
// and the peak resident memory of one instance holding every factory IR.

#include "bench/product/BenchSettings.h"
#include "bench/product/ChainTimer.h"
#include "bench/product/HostedLv2.h"
#include "bench/product/InProcessProduct.h"
#include "tools/render/DemoPhrase.h"

#include <cindral_product.h>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
using namespace cindral::bench;

constexpr const char* ownUri = cindral::product::lv2Uri;
constexpr const char* peerAmpUri = "http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX";
constexpr const char* peerCabinetUri = "http://guitarix.sourceforge.net/plugins/gx_cabinet#CABINET";
// The level difference up to which a hosted preset still counts as the in-process one. It applies
// in both directions.
constexpr double levelTolerance = 0.5; // dB

struct BenchPreset
{
    juce::String name;
    juce::String role;
    // Pairs of parameter ID and value, checked before anything is timed. The list is empty for
    // "Default", whose role promises no particular values.
    std::vector<std::pair<juce::String, float>> expected; // what the factory table must set
};

// The list is built on the first call and lives until the program ends, so callers may keep
// references to its elements. The names must match the factory presets exactly, since they are
// used to select them.
const std::vector<BenchPreset>& benchPresets()
{
    static const std::vector<BenchPreset> presets{
        { "Default", "the default", {} },
        { "Concrete Violence", "4x high gain, one cabinet", { { "oversampling", 2.0f }, { "irBOn", 0.0f } } },
        { "The Cindral",
          "4x, two long spaces at morph 50",
          { { "oversampling", 2.0f }, { "irA", 10.0f }, { "irB", 12.0f }, { "morph", 50.0f } } },
    };
    return presets;
}

// One line of the result table. An empty failure text is what marks the figures as valid, so code
// that reads the figures has to test it first.
struct Row
{
    juce::String host, subject, channels;
    ChainFigures figures;
    juce::String failure; // set when the row could not be measured
};

// The text is also a comparison key: noteLevelMismatch pairs rows only when these strings are
// equal, so both kinds of row have to build it here.
juce::String channelText (const juce::AudioProcessor& processor)
{
    return juce::String (processor.getTotalNumInputChannels()) + "->" +
           juce::String (processor.getTotalNumOutputChannels());
}

double rmsDb (const juce::AudioBuffer<float>& mono)
{
    // Only channel 0 is read, which is the whole signal for a mono phrase. An RMS of 0.1 gives -20
    // dB; silence gives the floor of -200 dB, because the logarithm of zero is not finite.
    const double rms = static_cast<double> (mono.getRMSLevel (0, 0, mono.getNumSamples()));
    return rms > 0.0 ? 20.0 * std::log10 (rms) : -200.0;
}

// Progress goes to stderr, so the report on stdout can be redirected to a file without these lines
// in it.
void progress (const juce::String& what) { std::fprintf (stderr, "measuring %s\n", what.toRawUTF8()); }

// Builds a fresh processor for one preset and input count and times it alone. A processor that
// cannot be made yields a row with the reason in it, so the run carries on with the next one.
Row inProcessRow (const BenchPreset& preset, int inputChannels, const juce::AudioBuffer<float>& phrase,
                  juce::StringArray& setups)
{
    Row row{ "in-process", preset.name, "", {}, {} };
    progress ("in-process " + preset.name + ", " + juce::String (inputChannels) + " in");
    juce::String error;
    auto processor = preparedProcessor (preset.name, inputChannels, error);
    if (processor == nullptr)
    {
        row.failure = error;
        return row;
    }
    row.channels = channelText (*processor);
    // Each preset is measured with one and with two inputs. The duplicate check keeps a single
    // line when both runs describe the same setup.
    setups.addIfNotAlreadyThere (preset.name + " (" + preset.role + "): " + describeSetup (*processor));
    // The chain gets raw pointers; the local smart pointer keeps ownership and has to outlive the
    // timing.
    row.figures = timeChain ({ processor.get() }, phrase);
    return row;
}

// "Default" with a capture in place of its amp model: the standard-size WaveNet
// and the small LSTM of the test fixtures.
Row captureRow (const char* captureFile, int inputChannels, const juce::AudioBuffer<float>& phrase)
{
    Row row{ "in-process", juce::String ("Default, capture ") + captureFile, "", {}, {} };
    progress ("in-process capture " + juce::String (captureFile) + ", " + juce::String (inputChannels) + " in");
    juce::String error;
    auto processor = preparedProcessor ("Default", inputChannels, error);
    const auto file =
        juce::File (CINDRAL_SOURCE_DIR).getChildFile ("tests/capture/fixtures").getChildFile (captureFile);
    // The order of the test matters: loadCapture is not reached when there is no processor. Both
    // failures share the same error text and end in the same kind of row.
    if (processor == nullptr || !processor->loadCapture (file, error))
    {
        row.failure = error;
        return row;
    }
    // Prepared again now that the capture has replaced the amp model, so the timing starts from a
    // preparation that includes it.
    processor->prepareToPlay (benchRate, benchBlock);
    row.channels = channelText (*processor);
    row.figures = timeChain ({ processor.get() }, phrase);
    return row;
}

Row ownLv2Row (HostedLv2& host, const BenchPreset& preset, const juce::AudioBuffer<float>& phrase)
{
    // The subject has to end in ": " and the preset name, because noteLevelMismatch finds the
    // in-process counterpart by that ending.
    Row row{ "LV2 (JUCE host)", "Tarnlight Cindral: " + preset.name, "", {}, {} };
    progress ("our LV2 bundle, " + preset.name);
    juce::String error;
    auto plugin = host.create (ownUri, error);
    if (plugin == nullptr)
    {
        row.failure = error;
        return row;
    }
    // The program is chosen before preparation, the reverse of the order in peerRow, where single
    // port values are written afterwards.
    if (!selectProgram (*plugin, preset.name))
    {
        row.failure = "the bundle lists no preset called " + preset.name;
        return row;
    }
    prepareHosted (*plugin);
    row.channels = channelText (*plugin);
    row.figures = timeChain ({ plugin.get() }, phrase);
    return row;
}

Row peerRow (HostedLv2& host, const juce::AudioBuffer<float>& phrase, juce::StringArray& notes)
{
    Row row{ "LV2 (JUCE host)", "gx_amp -> gx_cabinet (defaults, BYPASS 1)", "", {}, {} };
    progress ("peer amp and cabinet");
    juce::String error;
    auto amp = host.create (peerAmpUri, error);
    // The cabinet is attempted only once the amp exists. That way the error text still tells why
    // the amp failed, and is not replaced by a second message.
    auto cabinet = amp != nullptr ? host.create (peerCabinetUri, error) : nullptr;
    if (amp == nullptr || cabinet == nullptr)
    {
        row.failure = "skipped: " + error + " (Debian's guitarix-lv2; tools/bench.sh installs it as root or with sudo)";
        return row;
    }
    // Port values set before preparation would be lost: preparing makes a new
    // instance from the plug-in's saved state, which still holds the old ones.
    for (auto* plugin : { amp.get(), cabinet.get() })
    {
        prepareHosted (*plugin);
        if (!setPortValue (*plugin, "BYPASS", 1.0f))
        {
            row.failure = plugin->getName() + " has no BYPASS port that takes 1";
            return row;
        }
    }
    row.channels = channelText (*amp) + ", " + channelText (*cabinet);
    notes.add ("peer BYPASS ports (1 is active): gx_amp " + portText (*amp, "BYPASS") + ", gx_cabinet " +
               portText (*cabinet, "BYPASS"));
    // The order of the list is the order of the signal path: the amp feeds the cabinet. Both are
    // timed as one chain and give one set of figures.
    row.figures = timeChain ({ amp.get(), cabinet.get() }, phrase);
    return row;
}

void printTable (const std::vector<Row>& rows)
{
    // The starting widths are the lengths of the header words, so "plug-in / preset" needs 16.
    // Longer cells widen a column, shorter ones never narrow it below its heading.
    int hostWidth = 4, subjectWidth = 16, channelWidth = 8;
    for (const auto& row : rows)
    {
        hostWidth = juce::jmax (hostWidth, row.host.length());
        subjectWidth = juce::jmax (subjectWidth, row.subject.length());
        channelWidth = juce::jmax (channelWidth, row.channels.length());
    }

    std::printf ("%-*s  %-*s  %-*s  %9s  %10s  %9s\n", hostWidth, "host", subjectWidth, "plug-in / preset",
                 channelWidth, "channels", "RTF", "us/block", "out RMS");
    for (const auto& row : rows)
    {
        if (row.failure.isNotEmpty())
        {
            // The reason takes the place of the channel and figure columns. Its length does not
            // affect the widths computed above, so a long message leaves the other rows aligned.
            std::printf ("%-*s  %-*s  %s\n", hostWidth, row.host.toRawUTF8(), subjectWidth, row.subject.toRawUTF8(),
                         row.failure.toRawUTF8());
            continue;
        }
        const auto& f = row.figures;
        std::printf ("%-*s  %-*s  %-*s  %8.1fx  %10.1f  %5.1f dB%s\n", hostWidth, row.host.toRawUTF8(), subjectWidth,
                     row.subject.toRawUTF8(), channelWidth, row.channels.toRawUTF8(), f.realTimeFactor,
                     f.microsecondsPerBlock, f.outputRmsDb, f.finite ? "" : "  (non-finite output)");
    }
}

// The hosted bundle plays the same preset on the same input as the in-process
// stereo row, so a different level means its preset did not load.
void noteLevelMismatch (const std::vector<Row>& rows, const Row& hosted, juce::StringArray& notes)
{
    // A row that was not measured has no level to compare.
    if (hosted.failure.isNotEmpty())
        return;
    // A subject ending in ": Default" matches the in-process row "Default" but not "Default,
    // capture lstm.nam". The channel text then singles out the same layout. Levels of -18.0 and
    // -18.4 dB pass; -18.0 and -18.6 dB add a note.
    for (const auto& row : rows)
        if (row.host == "in-process" && row.failure.isEmpty() && hosted.subject.endsWith (": " + row.subject) &&
            row.channels == hosted.channels &&
            std::abs (row.figures.outputRmsDb - hosted.figures.outputRmsDb) > levelTolerance)
            notes.add (hosted.subject + " plays " + juce::String (hosted.figures.outputRmsDb, 1) +
                       " dB RMS, in-process " + juce::String (row.figures.outputRmsDb, 1) +
                       " dB: the hosted preset may not have loaded");
}

void noteOtherCopies (juce::StringArray& notes)
{
    // lilv keeps the first bundle it finds for a URI, and the default locations are read first.
    for (const auto* folder : { "~/.lv2", "/usr/lib/lv2", "/usr/local/lib/lv2" })
    {
        // JUCE expands the leading tilde to the home directory. Only the presence of a folder with
        // this name is tested; the URI inside it is not read.
        const auto copy = juce::File (folder).getChildFile (juce::String (cindral::product::displayName) + ".lv2");
        if (copy.isDirectory())
            notes.add ("another bundle at " + copy.getFullPathName() + " may be loaded instead of this build's");
    }
}
} // namespace

int main()
{
    // Declared first so that it is destroyed last: the processors, the plug-in host and the
    // strings below all go while JUCE is still initialised.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto phrase = cindral::render::synthesiseDemoPhrase (benchRate);
    const double phraseSeconds = static_cast<double> (phrase.getNumSamples()) / benchRate;

    progress ("memory with every factory IR built");
    // This runs before the timed processors and the plug-in host exist. VmHWM is a high-water mark
    // that does not fall when memory is released, so anything large created earlier would stay in
    // the peak.
    const auto cache = buildEveryFactoryIr();

    juce::StringArray setups, notes;
    for (const auto& preset : benchPresets())
    {
        // A preset whose values have changed is still measured. The note only warns that its
        // figures may no longer stand for the role given to it.
        const auto mismatches = factoryValueMismatches (preset.name, preset.expected);
        if (mismatches.isNotEmpty())
            notes.add (preset.name + " does not match its role (" + preset.role + "): " + mismatches);
    }

    // The in-process rows have to come first, since the level check looks for its counterpart
    // among the rows collected so far. Three presets and two captures, each with one and two
    // inputs, make ten rows ahead of the hosted ones.
    std::vector<Row> rows;
    for (const auto& preset : benchPresets())
        for (const int inputs : { 1, 2 })
            rows.push_back (inProcessRow (preset, inputs, phrase, setups));
    for (const auto* capture : { "wavenet_a1_standard.nam", "lstm.nam" })
        for (const int inputs : { 1, 2 })
            rows.push_back (captureRow (capture, inputs, phrase));

    const juce::File ownBundle (CINDRAL_LV2_BUNDLE);
    noteOtherCopies (notes);
    // A bundle is itself a folder, so the host is given the directory that contains it.
    HostedLv2 host (ownBundle.getParentDirectory());
    for (const auto& preset : benchPresets())
    {
        rows.push_back (ownLv2Row (host, preset, phrase));
        // The reference to the last row stays valid here because the check adds to the notes, not
        // to the rows.
        noteLevelMismatch (rows, rows.back(), notes);
    }
    rows.push_back (peerRow (host, phrase, notes));

    std::printf ("Tarnlight Cindral product benchmark\n");
    std::printf ("input: %.1f s plucked-string phrase (the renderer's demo phrase), mono, %.1f dB RMS, fed to every "
                 "input\n",
                 phraseSeconds, rmsDb (phrase));
    std::printf ("%.0f Hz, %d-sample blocks, one thread; CPU time (CLOCK_THREAD_CPUTIME_ID) of the process calls "
                 "only,\nfastest of %d passes after an offline warm-up pass\n\n",
                 benchRate, benchBlock, measuredPasses);

    std::printf ("Real-time factor (audio seconds per CPU second)\n");
    printTable (rows);

    std::printf ("\nPresets as played\n");
    for (const auto& setup : setups)
        std::printf ("  %s\n", setup.toRawUTF8());

    std::printf ("\nResident memory, one processor stepping IR A through every factory IR\n");
    std::printf ("  VmHWM %.1f MiB, VmRSS %.1f MiB with %d of %d responses built (%.1f s of audio)\n",
                 cache.withAllBuilt.peakMiB, cache.withAllBuilt.currentMiB, cache.built, cache.expected,
                 cache.totalSeconds);
    std::printf ("  VmHWM %.1f MiB, VmRSS %.1f MiB after the first preparation (the default pair)\n",
                 cache.withDefaultIrs.peakMiB, cache.withDefaultIrs.currentMiB);
    // The increase is measured against the state after the first preparation, not the full cache:
    // going from 200 to 230 MiB prints +30.0.
    std::printf ("  VmRSS %.1f MiB with a second instance prepared beside it (+%.1f MiB)\n",
                 cache.withSecondInstance.currentMiB,
                 cache.withSecondInstance.currentMiB - cache.withDefaultIrs.currentMiB);
    std::printf ("  VmRSS %.1f MiB before the instance\n", cache.beforeInstance.currentMiB);
    // These have to be added before the notes are printed at the end.
    for (const auto& problem : cache.problems)
        notes.add ("IR cycle: " + problem);

    std::printf ("\nOur LV2 bundle: %s\n", ownBundle.getFullPathName().toRawUTF8());
    if (!notes.isEmpty())
    {
        std::printf ("Notes\n");
        for (const auto& note : notes)
            std::printf ("  %s\n", note.toRawUTF8());
    }
    // Rows that failed do not change the exit status; they show up in the table only.
    return 0;
}
