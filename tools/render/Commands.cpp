/*
 * Carries out a parsed command line: it prints listings, exports an impulse response, or renders
 * one file or many, and returns the exit status. runCommandLine() parses the arguments and hands
 * the options to a Command, whose run() checks the --set assignments and then branches on the
 * mode. Results go to the out stream, while errors, notes and the progress bar go to err, so that
 * out can be piped. Apart from the batch renders, the work shares one processor that is made when
 * first needed. Output files are committed as the last step, after the audio has been written.
 */
#include "tools/render/Commands.h"

#include "tools/render/AudioSink.h"
#include "tools/render/AudioSource.h"
#include "tools/render/Batch.h"
#include "tools/render/CommandLine.h"
#include "tools/render/DemoPhrase.h"
#include "tools/render/FactoryIrExport.h"
#include "tools/render/Listing.h"
#include "tools/render/LoudnessMeter.h"
#include "tools/render/ParameterText.h"
#include "tools/render/ProcessorSetup.h"
#include "tools/render/ProgressBar.h"
#include "tools/render/Render.h"

#include "core/CindralProcessor.h"
#include "dsp/FftSetup.h"
#include "ir/Catalogue.h"

#include <cmath>
#include <thread>

namespace cindral::render
{
namespace
{
    // Serves a single run. It keeps references to the options and both streams, so these must
    // outlive it.
    class Command
    {
    public:
        Command (const Options& commandOptions, std::ostream& outStream, std::ostream& errStream)
            : options (commandOptions)
            , out (outStream)
            , err (errStream)
        {
        }

        // Without --set the loop does nothing and makes no processor, so plain --help stays quick.
        // With --set, even --help first checks the assignments and can end with the usage status.
        int run()
        {
            // A --set that names no parameter or a value it cannot take makes the
            // command line unusable, whatever else it asks for.
            for (const auto& [id, value] : options.assignments)
            {
                juce::String error;
                if (!checkAssignment (processor(), id, value, error))
                    return fail (error, exitUsage);
            }

            switch (options.mode)
            {
                case Mode::help:
                    out << helpText();
                    return exitSuccess;
                case Mode::listPresets:
                    out << presetListing (processor());
                    return exitSuccess;
                case Mode::listIrs:
                    out << irListing (processor());
                    return exitSuccess;
                case Mode::info:
                    return info();
                case Mode::exportIr:
                    return exportIr();
                // Both modes share one path; openSource() and report() are where they differ.
                case Mode::render:
                case Mode::demo:
                    return render();
                case Mode::batch:
                    return batch();
            }
            return exitFailure;
        }

    private:
        // Returns the code it is given, so a caller can report and leave in one statement. Errors
        // are printed even with --quiet. The default code means that the work failed; exitUsage is
        // for a command line that cannot be used.
        int fail (const juce::String& message, int code = exitFailure)
        {
            err << "cindral-render: " << message << "\n";
            return code;
        }

        void note (const juce::String& message)
        {
            if (!options.quiet)
                err << message << "\n";
        }

        // Makes the processor on the first call and returns the same one afterwards, so settings
        // applied by configure() are still in place when the processor is rendered through or
        // asked for its impulse response.
        CindralProcessor& processor()
        {
            if (instance == nullptr)
                instance = std::make_unique<CindralProcessor>();
            return *instance;
        }

        Tail tail() const { return { options.tailAutomatic, options.tailSeconds }; }

        bool configure() { return configure (processor(), true); }

        // A failure has already been printed when this returns false, so callers return
        // exitFailure without a message of their own. A batch sets up several processors from the
        // same options and passes showNotes as false for the later ones, so the notes appear once.
        bool configure (CindralProcessor& target, bool showNotes)
        {
            juce::StringArray notes;
            juce::String error;
            if (!configureProcessor (target, options, notes, error))
            {
                fail (error);
                return false;
            }
            if (showNotes)
                for (const auto& text : notes)
                    note ("Note: " + text);
            return true;
        }

        // Relative paths are taken from the current directory; getChildFile() returns an absolute
        // path unchanged.
        juce::File resolve (const juce::String& path) const
        {
            return juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

        // Whole rates are printed without a decimal part: 48000.0 gives "48000", while 44100.5
        // keeps its fraction.
        static juce::String rateText (double rate)
        {
            return rate == std::floor (rate) ? juce::String (static_cast<juce::int64> (rate)) : juce::String (rate);
        }

        int info()
        {
            juce::String text, error;
            if (!presetFileInfo (processor(), resolve (options.infoFile), text, error))
                return fail (error);
            out << text;
            return exitSuccess;
        }

        // The file ending and the name are checked before configure(), so a bad request ends
        // before any preset or file is loaded.
        int exportIr()
        {
            const auto target = resolve (options.output);
            OutputEncoding encoding;
            if (!encodingForFile (target, true, encoding))
                return fail ("Output files must end in .wav or .flac: " + target.getFullPathName(), exitUsage);

            const int choice = irChoiceForName (processor(), options.exportIrName);
            if (choice < 0)
                return fail ("Unknown impulse response: " + options.exportIrName + " (see --list-irs)");
            // Must come before the catalogue lookup further down, which is meant for factory
            // choices; the user-file choice has no response to export.
            if (!ir::isFactoryChoice (choice))
                return fail ("\"User File\" is not a factory impulse response");
            if (!configure())
                return exitFailure;

            const double rate = options.sampleRate;
            // The request is read after configure(), so that a preset or a --set of irLength or
            // irNormalise shapes the response. The rate is the one from --rate, or the default of
            // 48000 Hz.
            const auto response = buildFactoryResponse (choice, rate, processor().irRequest (0));
            if (response.getNumSamples() == 0)
                return fail ("The impulse response could not be built");

            juce::String error;
            auto sink = AudioFileSink::create (target, rate, response.getNumChannels(), encoding, error);
            if (sink == nullptr)
                return fail (error);
            // commit() runs only if the write succeeded. A failed write() sets no message, hence
            // the general text when error is still empty.
            if (!sink->write (response, 0, response.getNumSamples()) || !sink->commit (error))
                return fail (error.isNotEmpty() ? error : "Cannot write " + target.getFullPathName());

            // The choice number and the catalogue position are separate numberings, so the choice
            // is converted before it is used as an index.
            if (!options.quiet)
                out << "Wrote " << ir::catalogue()[static_cast<size_t> (ir::catalogueIndexForChoice (choice))].name
                    << " (" << response.getNumSamples() << " samples, "
                    << (response.getNumChannels() == 1 ? "mono" : "stereo") << ", " << rateText (rate) << " Hz) to "
                    << target.getFullPathName() << "\n";
            return exitSuccess;
        }

        // Returns null after printing the reason. The demo phrase is stored in the caller's
        // buffer, which render() declares before the source, so the buffer is destroyed after the
        // source that was built on it.
        std::unique_ptr<SampleSource> openSource (juce::AudioBuffer<float>& demoPhrase)
        {
            if (options.mode == Mode::demo)
            {
                demoPhrase = synthesiseDemoPhrase (options.sampleRate);
                return std::make_unique<BufferSource> (demoPhrase, options.sampleRate);
            }

            juce::String error;
            auto source = FileSource::open (resolve (options.input), error);
            if (source == nullptr)
            {
                fail (error);
                return nullptr;
            }
            if (options.sampleRateGiven)
                note ("Note: --rate applies to --demo and --export-ir only; the input is processed at its own rate (" +
                      rateText (source->sampleRate()) + " Hz).");
            if (source->fileChannels() > 2)
                note ("Note: the input has " + juce::String (source->fileChannels()) +
                      " channels; the first two are rendered.");
            return source;
        }

        // The input is opened and the processor configured before the sink is created, so an
        // unreadable input or a bad setting ends the command before any output is begun.
        int render()
        {
            const auto target = resolve (options.output);
            OutputEncoding encoding;
            if (!encodingForFile (target, false, encoding))
                return fail ("Output files must end in .wav or .flac: " + target.getFullPathName(), exitUsage);

            juce::AudioBuffer<float> demoPhrase;
            auto source = openSource (demoPhrase);
            if (source == nullptr)
                return exitFailure;
            if (!configure())
                return exitFailure;

            juce::String error;
            auto sink = AudioFileSink::create (target, source->sampleRate(), 2, encoding, error);
            if (sink == nullptr)
                return fail (error);

            LoudnessMeter meter (source->sampleRate(), 2, sink.get());
            // With --loudness the render writes to the meter, which was given the sink to pass the
            // audio on to; otherwise it writes to the sink directly. The cast gives both branches
            // the common type SampleSink, so that the reference binds to the chosen object itself.
            SampleSink& destination = options.loudness ? static_cast<SampleSink&> (meter) : *sink;
            RenderResult result;
            {
                // The block ends the bar's life before the report is printed. The bar is shown for
                // inputs longer than one second: 48000 samples at 48000 Hz make exactly 1.0 and
                // get none, while the 7 s demo phrase does. The tail is not counted.
                const double seconds = static_cast<double> (source->lengthInSamples()) / source->sampleRate();
                ProgressBar bar (err, !options.quiet && seconds > 1.0 && options.progressAllowed);
                if (!renderThroughProcessor (
                        processor(), *source, options.blockSize, destination,
                        [&bar] (double done) { bar.update (done); }, result, error, tail()))
                    return fail (error);
            }
            // Comes before the report, so "Wrote" is not printed for a file that could not be put
            // in place. Any earlier return leaves the sink uncommitted.
            if (!sink->commit (error))
                return fail (error);

            report (target, *source, *sink, result);
            if (options.loudness)
                out << "Loudness: " << loudnessText (meter.result()) << "\n";
            return exitSuccess;
        }

        // Every input into the output folder, one processor per worker thread.
        int batch()
        {
            const auto folder = resolve (options.outDir);
            // The folder must already exist; it is not created here.
            if (!folder.isDirectory())
                return fail ("The output folder does not exist: " + folder.getFullPathName());

            std::vector<BatchFile> files;
            juce::String error;
            if (!planBatch (options.inputs, folder, files, error))
                return fail (error, exitUsage);

            // hardware_concurrency() may return 0 when the number is unknown, so at least one core
            // is assumed.
            const int cores = static_cast<int> (std::max (1u, std::thread::hardware_concurrency()));
            // There are never more workers than files: 3 files on 8 cores give 3 workers, and
            // --jobs 2 brings that down to 2. The parser refuses a batch without inputs, so the
            // result is at least 1.
            const auto workers = static_cast<size_t> (
                std::min (options.jobs > 0 ? options.jobs : cores, static_cast<int> (files.size())));
            // The first processor is set up before anything starts, so that a
            // setting that cannot be used stops the batch with one message.
            auto first = std::make_unique<CindralProcessor>();
            if (!configure (*first, true))
                return exitFailure;
            // The first call hands over the processor that is already set up and leaves first
            // null; later calls make and configure a new one. renderBatch() calls this on the
            // calling thread, one at a time, so first needs no lock.
            const std::function<std::unique_ptr<CindralProcessor>()> makeProcessor = [&]
            {
                if (first != nullptr)
                    return std::move (first);
                auto processor = std::make_unique<CindralProcessor>();
                // A null result tells renderBatch() to stop making processors; configure() has
                // printed the reason. The local variable hides the member function processor(), so
                // the shared instance is not touched here.
                return configure (*processor, false) ? std::move (processor) : nullptr;
            };

            BatchSettings settings;
            settings.blockSize = options.blockSize;
            settings.tail = tail();
            settings.measureLoudness = options.loudness;

            // The callbacks below change this count and the bar without locking, because
            // renderBatch() runs them on the calling thread.
            int failed = 0;
            ProgressBar bar (err, !options.quiet && options.progressAllowed);
            const auto outcomes = renderBatch (
                files, workers, makeProcessor, settings, [&bar] (double done) { bar.update (done); },
                [&] (size_t index, const BatchOutcome& outcome)
                {
                    if (outcome.succeeded)
                        return;
                    ++failed;
                    // Ends the bar's line so that the error starts on a line of its own. With
                    // several failures this runs more than once, and again after the batch.
                    bar.finish();
                    err << "cindral-render: " << files[index].input.getFileName() << ": " << outcome.error << "\n";
                });
            bar.finish();

            // Errors appear as the files finish, but the successes are listed here in input order,
            // once the bar is gone.
            for (size_t index = 0; index < files.size(); ++index)
                reportBatchFile (files[index], outcomes[index]);
            // One failed file is enough for the failure status, although the other outputs have
            // been written. The summary is printed even with --quiet.
            if (failed > 0)
            {
                err << "cindral-render: " << failed << " of " << files.size() << " files failed\n";
                return exitFailure;
            }
            if (!options.quiet)
                out << "Rendered " << files.size() << (files.size() == 1 ? " file" : " files") << " into "
                    << folder.getFullPathName() << "\n";
            return exitSuccess;
        }

        // Prints one line at most, besides the warning. Normally it is "Wrote PATH (2.00 s)", with
        // the loudness added if it was measured. With --quiet and --loudness it is the file name
        // and the loudness, so the figures can still be told apart; with --quiet alone it is
        // nothing.
        void reportBatchFile (const BatchFile& file, const BatchOutcome& outcome)
        {
            // The error was printed when the file finished. Leaving here also keeps a failed
            // outcome, whose sampleRate may still be 0, away from the division below.
            if (!outcome.succeeded)
                return;
            // The peak is a linear gain with full scale at 1, so a peak of 1.5 is shown as +3.5
            // dBFS. Clipping implies a peak above 1, which is why the plus sign can be fixed text.
            if (outcome.clippedSamples > 0)
                note ("Warning: " + file.output.getFileName() + ": " + juce::String (outcome.clippedSamples) +
                      " samples went past full scale (peak +" +
                      juce::String (juce::Decibels::gainToDecibels (outcome.peak), 1) + " dBFS) and were clipped");
            // The length comes from the samples written, so it includes the tail: 96000 samples at
            // 48000 Hz give "2.00".
            const double seconds = static_cast<double> (outcome.render.samplesWritten) / outcome.sampleRate;
            if (!options.quiet)
                out << "Wrote " << file.output.getFullPathName() << " (" << juce::String (seconds, 2) << " s)";
            else if (options.loudness)
                out << file.output.getFileName();
            if (options.loudness)
                out << ": " << loudnessText (outcome.loudness);
            if (!options.quiet || options.loudness)
                out << "\n";
        }

        // Called after the commit. The clipping warning goes to err through note() and the summary
        // to out; --quiet silences both.
        void report (const juce::File& target, const SampleSource& source, const AudioFileSink& sink,
                     const RenderResult& result)
        {
            if (sink.clippedSamples() > 0)
                note ("Warning: " + juce::String (sink.clippedSamples()) + " samples went past full scale (peak +" +
                      juce::String (juce::Decibels::gainToDecibels (sink.peak()), 1) +
                      " dBFS) and were clipped; try a lower --set output=...");
            if (options.quiet)
                return;

            // Covers the input and the tail together; the tail's share is named separately when
            // there is one.
            const double seconds = static_cast<double> (result.samplesWritten) / source.sampleRate();
            if (options.mode == Mode::demo)
                out << "Demo phrase rendered through "
                    << (options.presetName.isNotEmpty() ? "the preset " + options.presetName
                                                        : juce::String ("the default preset"))
                    << ": " << target.getFullPathName() << "\n";
            else
                out << "Wrote " << target.getFullPathName() << " (" << juce::String (seconds, 2) << " s"
                    << (result.tailSamples > 0
                            ? juce::String (" with a ") +
                                  juce::String (static_cast<double> (result.tailSamples) / source.sampleRate(), 2) +
                                  " s tail"
                            : juce::String())
                    << ", stereo, " << rateText (source.sampleRate()) << " Hz, 24-bit; latency of "
                    << result.latencySamples << " samples compensated)\n";
        }

        const Options& options;
        std::ostream& out;
        std::ostream& err;
        // Null until processor() is first called. A batch renders through processors of its own
        // and uses this one just to check --set assignments.
        std::unique_ptr<CindralProcessor> instance;
    };
} // namespace

// The transform planning is set before a processor can exist, so it applies to whatever is made
// later. Both streams must stay valid until the call returns, and the result is the process's exit
// status.
int runCommandLine (const juce::StringArray& arguments, std::ostream& out, std::ostream& err, bool showProgress)
{
    // Renders of the same settings must agree to the bit, however loaded the machine.
    dsp::planTransformsReproducibly();

    // Running the program with nothing to do is treated as a usage error: the help goes to err and
    // the status is exitUsage, whereas --help prints to out and succeeds.
    if (arguments.isEmpty())
    {
        err << helpText();
        return exitUsage;
    }

    Options options;
    juce::String error;
    if (!parseCommandLine (arguments, options, error))
    {
        err << "cindral-render: " << error << "\n";
        return exitUsage;
    }
    // Must follow the parsing, because parseCommandLine() resets the whole Options object and
    // would put this back to true.
    options.progressAllowed = showProgress;
    return Command (options, out, err).run();
}
} // namespace cindral::render
