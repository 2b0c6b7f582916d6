// Files per minute of `cindral-render IN... --out-dir DIR --jobs N` for one
// worker, two, and one per core, on 40 ten-second mono files (the three test
// phrases in turn, repeated to ten seconds, 48 kHz, 24-bit). The renders run
// in-process through the same entry point as the command line; the figure is
// wall-clock time, so it moves with the machine's load.
#include "tools/render/Commands.h"
#include "tools/render/TestPhrases.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace
{
// Writes the input files into a temporary folder, builds one argument list for them and runs it
// once per worker count. writeInput makes a file, secondsFor runs and times one batch, and main
// turns the seconds into the two speed columns. A failed write or batch ends the program with exit
// code 1, so a printed row stands for a batch that succeeded.
constexpr double rate = 48000.0;
constexpr int fileCount = 40;
constexpr double fileSeconds = 10.0;

bool writeInput (const juce::File& target, cindral::render::TestPhrase phrase, double peakDb)
{
    const auto part = cindral::render::synthesiseTestPhrase (phrase, rate, peakDb);
    juce::AudioBuffer<float> samples (1, static_cast<int> (fileSeconds * rate));
    // The last copy is cut to the room left: a phrase of 144000 samples would fill the 480000 as
    // three whole copies and one of 48000.
    for (int start = 0; start < samples.getNumSamples(); start += part.getNumSamples())
        samples.copyFrom (0, start, part, 0, 0, std::min (part.getNumSamples(), samples.getNumSamples() - start));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (target), rate, 1, 24, {}, 0));
    // Leaving the function destroys the writer, which completes the header and closes the file
    // before a render opens it.
    return writer != nullptr && writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

// Returns -1 for a failed run, which main catches by its test for a figure above zero. The
// renderer's text is held in strings so that it does not break up the table.
double secondsFor (const juce::StringArray& arguments)
{
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    const int code = cindral::render::runCommandLine (arguments, out, err, false);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (code != cindral::render::exitSuccess)
    {
        std::fprintf (stderr, "batch failed: %s\n", err.str().c_str());
        return -1.0;
    }
    return elapsed.count();
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const juce::String preset = argc > 1 ? juce::String (argv[1]) : juce::String ("Default");

    // This only picks an unused name; creating the two subfolders creates the parent as well.
    const auto folder = juce::File::createTempFile ("cindral-batch-bench");
    const auto inputs = folder.getChildFile ("in"), outputs = folder.getChildFile ("out");
    if (!inputs.createDirectory() || !outputs.createDirectory())
        return 1;

    juce::StringArray arguments;
    for (int i = 0; i < fileCount; ++i)
    {
        // File 4 gets phrase 1 at -6 dB, file 7 the same phrase at -12 dB.
        const auto phrase = cindral::render::allTestPhrases[static_cast<size_t> (i) % 3];
        const auto input = inputs.getChildFile ("take" + juce::String (i).paddedLeft ('0', 2) + ".wav");
        if (!writeInput (input, phrase, i % 2 == 0 ? -6.0 : -12.0))
            return 1;
        arguments.add (input.getFullPathName());
    }
    arguments.addArray ({ "--out-dir", outputs.getFullPathName(), "--preset", preset, "--quiet" });

    // hardware_concurrency returns 0 when the count is unknown, hence the floor of 1.
    const int cores = static_cast<int> (std::max (1u, std::thread::hardware_concurrency()));
    std::printf ("Batch render: %d mono files of %.0f s at 48 kHz, preset \"%s\", %d cores seen\n", fileCount,
                 fileSeconds, preset.toRawUTF8(), cores);
    std::printf ("%8s %12s %16s %14s\n", "jobs", "seconds", "files/minute", "x real time");
    for (const int jobs : { 1, 2, cores })
    {
        // A fresh copy, so that the --jobs options of earlier runs do not pile up.
        auto withJobs = arguments;
        withJobs.addArray ({ "--jobs", juce::String (jobs) });
        const double seconds = secondsFor (withJobs);
        if (seconds <= 0.0)
            return 1;
        // A batch of 20 s gives 120 files a minute and 20 times real time.
        std::printf ("%8d %12.2f %16.1f %14.1f\n", jobs, seconds, fileCount * 60.0 / seconds,
                     fileCount * fileSeconds / seconds);
    }
    folder.deleteRecursively();
    return 0;
}
