#include "tools/render/Commands.h"

#include "tools/render/AudioSink.h"
#include "tools/render/AudioSource.h"
#include "tools/render/CommandLine.h"
#include "tools/render/DemoPhrase.h"
#include "tools/render/FactoryIrExport.h"
#include "tools/render/Listing.h"
#include "tools/render/ParameterText.h"
#include "tools/render/ProcessorSetup.h"
#include "tools/render/ProgressBar.h"
#include "tools/render/Render.h"

#include "core/CindralProcessor.h"
#include "ir/Catalogue.h"

#include <cmath>

namespace cindral::render
{
namespace
{
    class Command
    {
    public:
        Command (const Options& commandOptions, std::ostream& outStream, std::ostream& errStream)
            : options (commandOptions)
            , out (outStream)
            , err (errStream)
        {
        }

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
                case Mode::render:
                case Mode::demo:
                    return render();
            }
            return exitFailure;
        }

    private:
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

        CindralProcessor& processor()
        {
            if (instance == nullptr)
                instance = std::make_unique<CindralProcessor>();
            return *instance;
        }

        bool configure()
        {
            juce::StringArray notes;
            juce::String error;
            if (!configureProcessor (processor(), options, notes, error))
            {
                fail (error);
                return false;
            }
            for (const auto& text : notes)
                note ("Note: " + text);
            return true;
        }

        juce::File resolve (const juce::String& path) const
        {
            return juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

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

        int exportIr()
        {
            const auto target = resolve (options.output);
            OutputEncoding encoding;
            if (!encodingForFile (target, true, encoding))
                return fail ("Output files must end in .wav or .flac: " + target.getFullPathName(), exitUsage);

            const int choice = irChoiceForName (processor(), options.exportIrName);
            if (choice < 0)
                return fail ("Unknown impulse response: " + options.exportIrName + " (see --list-irs)");
            if (!ir::isFactoryChoice (choice))
                return fail ("\"User File\" is not a factory impulse response");
            if (!configure())
                return exitFailure;

            const double rate = options.sampleRate;
            const auto response = buildFactoryResponse (choice, rate, processor().irRequest (0));
            if (response.getNumSamples() == 0)
                return fail ("The impulse response could not be built");

            juce::String error;
            auto sink = AudioFileSink::create (target, rate, response.getNumChannels(), encoding, error);
            if (sink == nullptr)
                return fail (error);
            if (!sink->write (response, 0, response.getNumSamples()) || !sink->commit (error))
                return fail (error.isNotEmpty() ? error : "Cannot write " + target.getFullPathName());

            if (!options.quiet)
                out << "Wrote " << ir::catalogue()[static_cast<size_t> (ir::catalogueIndexForChoice (choice))].name
                    << " (" << response.getNumSamples() << " samples, "
                    << (response.getNumChannels() == 1 ? "mono" : "stereo") << ", " << rateText (rate) << " Hz) to "
                    << target.getFullPathName() << "\n";
            return exitSuccess;
        }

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

            RenderResult result;
            {
                const double seconds = static_cast<double> (source->lengthInSamples()) / source->sampleRate();
                ProgressBar bar (err, !options.quiet && seconds > 1.0 && options.progressAllowed);
                if (!renderThroughProcessor (
                        processor(), *source, options.blockSize, *sink, [&bar] (double done) { bar.update (done); },
                        result, error))
                    return fail (error);
            }
            if (!sink->commit (error))
                return fail (error);

            report (target, *source, *sink, result);
            return exitSuccess;
        }

        void report (const juce::File& target, const SampleSource& source, const AudioFileSink& sink,
                     const RenderResult& result)
        {
            if (sink.clippedSamples() > 0)
                note ("Warning: " + juce::String (sink.clippedSamples()) + " samples went past full scale (peak +" +
                      juce::String (juce::Decibels::gainToDecibels (sink.peak()), 1) +
                      " dBFS) and were clipped; try a lower --set output=...");
            if (options.quiet)
                return;

            const double seconds = static_cast<double> (result.samplesWritten) / source.sampleRate();
            if (options.mode == Mode::demo)
                out << "Demo phrase rendered through "
                    << (options.presetName.isNotEmpty() ? "the preset " + options.presetName
                                                        : juce::String ("the default preset"))
                    << ": " << target.getFullPathName() << "\n";
            else
                out << "Wrote " << target.getFullPathName() << " (" << juce::String (seconds, 2) << " s, stereo, "
                    << rateText (source.sampleRate()) << " Hz, 24-bit; latency of " << result.latencySamples
                    << " samples compensated)\n";
        }

        const Options& options;
        std::ostream& out;
        std::ostream& err;
        std::unique_ptr<CindralProcessor> instance;
    };
} // namespace

int runCommandLine (const juce::StringArray& arguments, std::ostream& out, std::ostream& err, bool showProgress)
{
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
    options.progressAllowed = showProgress;
    return Command (options, out, err).run();
}
} // namespace cindral::render
