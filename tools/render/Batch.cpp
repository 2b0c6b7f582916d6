/*
 * Renders many files in parallel, each worker thread having a processor of its own. planBatch
 * first pairs inputs with outputs and refuses clashes. In renderBatch, workers claim files through
 * a shared counter, store each outcome and queue its index; the calling thread drains that queue
 * and makes all progress and finished calls itself. It returns once every started worker has
 * stopped and been joined.
 */
#include "tools/render/Batch.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace cindral::render
{
bool planBatch (const juce::StringArray& inputs, const juce::File& outDir, std::vector<BatchFile>& files,
                juce::String& error)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    std::map<juce::String, juce::String> claimed; // output path -> input that claimed it
    files.clear();
    for (const auto& path : inputs)
    {
        const auto input = cwd.getChildFile (path);
        const auto output = outDir.getChildFile (input.getFileNameWithoutExtension() +
                                                 (input.hasFileExtension ("flac") ? ".flac" : ".wav"));
        // This happens when the output folder is the input's own: take.wav maps to itself, while
        // take.aiff maps to take.wav and passes.
        if (output == input)
        {
            error = "The output would replace its input: " + input.getFullPathName();
            return false;
        }
        // emplace leaves an existing entry alone, so previous names the first claimant: a/take.wav
        // and b/take.aiff both ask for take.wav.
        const auto [previous, isNew] = claimed.emplace (output.getFullPathName(), input.getFullPathName());
        if (!isNew)
        {
            error = "Two inputs would write " + output.getFullPathName() + ": " + previous->second + " and " +
                    input.getFullPathName();
            return false;
        }
        files.push_back ({ input, output });
    }
    return true;
}

namespace
{
    // One file through a worker's processor, which stays prepared while the
    // files keep its rate and channel count.
    class Worker
    {
    public:
        Worker (CindralProcessor& workerProcessor, const BatchSettings& batchSettings)
            : processor (workerProcessor)
            , settings (batchSettings)
        {
        }

        ~Worker() { processor.releaseResources(); }

        Worker (const Worker&) = delete;
        Worker& operator= (const Worker&) = delete;

        BatchOutcome render (const BatchFile& file, std::atomic<double>& fraction)
        {
            BatchOutcome outcome;
            auto source = FileSource::open (file.input, outcome.error);
            if (source == nullptr)
                return outcome;
            outcome.sampleRate = source->sampleRate();

            if (source->sampleRate() != preparedRate || source->numChannels() != preparedChannels)
            {
                // Forgets the old setup before preparing. If that fails, the next file prepares
                // again even at the former rate, because 0 matches no supported rate.
                preparedRate = 0.0;
                if (!prepareForSource (processor, source->numChannels(), source->sampleRate(), settings.blockSize,
                                       outcome.error))
                    return outcome;
                preparedRate = source->sampleRate();
                preparedChannels = source->numChannels();
            }

            OutputEncoding encoding = OutputEncoding::wav24;
            // The result can be ignored for planned files, whose outputs end in .wav or .flac. WAV
            // output is 24-bit here, never float.
            encodingForFile (file.output, false, encoding);
            std::unique_ptr<AudioFileSink> sink;
            {
                // Temporary file names come from the framework's shared random generator.
                static std::mutex naming;
                // The mutex is shared by all workers but held only while the sink is created, so
                // rendering itself runs in parallel.
                const std::lock_guard<std::mutex> lock (naming);
                sink = AudioFileSink::create (file.output, source->sampleRate(), 2, encoding, outcome.error);
            }
            if (sink == nullptr)
                return outcome;

            LoudnessMeter meter (source->sampleRate(), 2, sink.get());
            SampleSink& target = settings.measureLoudness ? static_cast<SampleSink&> (meter) : *sink;
            // commit runs only after a complete render. On either failure the early return
            // destroys the sink, which deletes the temporary file.
            if (!renderPrepared (
                    processor, *source, settings.blockSize, settings.tail, target,
                    [&fraction] (double done) { fraction.store (done); }, outcome.render, outcome.error) ||
                !sink->commit (outcome.error))
                return outcome;

            outcome.succeeded = true;
            outcome.loudness = meter.result();
            outcome.peak = sink->peak();
            outcome.clippedSamples = sink->clippedSamples();
            return outcome;
        }

    private:
        CindralProcessor& processor;
        const BatchSettings& settings;
        double preparedRate = 0.0;
        int preparedChannels = 0;
    };
} // namespace

std::vector<BatchOutcome> renderBatch (const std::vector<BatchFile>& files, size_t workers,
                                       const std::function<std::unique_ptr<CindralProcessor>()>& makeProcessor,
                                       const BatchSettings& settings,
                                       const std::function<void (double fraction)>& progress,
                                       const std::function<void (size_t file, const BatchOutcome& outcome)>& finished)
{
    std::vector<BatchOutcome> outcomes (files.size());
    std::atomic<size_t> nextFile{ 0 };
    // Progress of the file each worker is on; the files finished but not yet reported.
    std::vector<std::atomic<double>> partial (workers);
    // Guards toReport, running and the storing of outcomes.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<size_t> toReport;
    size_t running = 0;

    const auto work = [&] (CindralProcessor& processor, std::atomic<double>& fraction)
    {
        {
            Worker worker (processor, settings);
            for (size_t index = nextFile++; index < files.size(); index = nextFile++)
            {
                fraction.store (0.0);
                auto outcome = worker.render (files[index], fraction);
                // Goes back to 0 before the file is queued; otherwise it would count twice once
                // reported, and one finished file out of four would show as 0.5 instead of 0.25.
                fraction.store (0.0);
                const std::lock_guard<std::mutex> lock (mutex);
                outcomes[index] = std::move (outcome);
                toReport.push_back (index);
                wake.notify_all();
            }
        }
        // The Worker is gone by now, so its processor has been released before this thread counts
        // as stopped.
        const std::lock_guard<std::mutex> lock (mutex);
        --running;
        wake.notify_all();
    };

    size_t reported = 0;
    // Reports what has finished; false once every worker has stopped and all is reported.
    const auto report = [&] (std::chrono::milliseconds wait)
    {
        std::deque<size_t> ready;
        bool busy = false;
        {
            std::unique_lock<std::mutex> lock (mutex);
            if (toReport.empty() && running > 0)
                wake.wait_for (lock, wait);
            // Takes the whole queue under the lock and makes the callbacks after it, so a slow
            // callback does not hold up the workers.
            ready.swap (toReport);
            busy = running > 0;
        }
        for (const size_t index : ready)
        {
            ++reported;
            if (finished)
                finished (index, outcomes[index]);
        }
        if (progress && !files.empty())
        {
            // With four files, one reported and two others at 0.5 and 0.25, this gives 1.75 / 4 =
            // 0.4375.
            double done = static_cast<double> (reported);
            for (const auto& part : partial)
                done += part.load();
            progress (std::min (1.0, done / static_cast<double> (files.size())));
        }
        return busy || !ready.empty();
    };

    std::vector<std::unique_ptr<CindralProcessor>> processors;
    std::vector<std::thread> threads;
    // Stops adding workers once every file has been claimed, so a short batch may create fewer
    // processors than allowed.
    for (size_t w = 0; w < workers && nextFile.load() < files.size(); ++w)
    {
        auto processor = makeProcessor();
        if (processor == nullptr)
            break;
        processors.push_back (std::move (processor));
        {
            const std::lock_guard<std::mutex> lock (mutex);
            // Counted before the thread starts; if the thread did it, report could see no worker
            // running and an empty queue, and end the batch early.
            ++running;
        }
        // The thread keeps a reference to the processor itself, which stays in place when the
        // vector of pointers grows.
        threads.emplace_back (work, std::ref (*processors.back()), std::ref (partial[w]));
        // Passes on finished files without waiting, so reports keep coming while further
        // processors are made.
        report (std::chrono::milliseconds (0));
    }
    while (report (std::chrono::milliseconds (50)))
    {
    }
    // A worker that has lowered running may still be using the mutex and wake, which are locals of
    // this function, so they must outlive it.
    for (auto& thread : threads)
        thread.join();
    return outcomes;
}
} // namespace cindral::render
