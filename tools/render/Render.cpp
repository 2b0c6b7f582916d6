/*
 * Runs an audio source through the processor offline, block by block, and hands the result to a
 * sink. Preparation fixes the layout, rate and block size and repeats until the impulse responses
 * are installed; rendering then relies on that state and on the latency it reads from the
 * processor. Each pass of the loop goes from source to processor to sink, with silence fed in once
 * the source is used up. Failures come back as false with a message in `error`.
 */
#include "tools/render/Render.h"

#include <algorithm>
#include <cmath>

namespace cindral::render
{
namespace
{
    // Each preparation waits up to 20 s for the impulse-response builder.
    constexpr int maximumPreparations = 6;

    juce::int64 tailSamplesFor (const CindralProcessor& processor, const Tail& tail, double rate)
    {
        // The 10 s limit applies to an automatic tail alone; an explicit one may reach 600 s.
        // Negative lengths become 0, and a fraction of a sample rounds up.
        const double seconds =
            tail.automatic ? std::min (processor.getTailLengthSeconds(), maximumAutomaticTailSeconds) : tail.seconds;
        return static_cast<juce::int64> (std::ceil (std::clamp (seconds, 0.0, maximumTailSeconds) * rate));
    }
} // namespace

bool prepareForSource (CindralProcessor& processor, int numChannels, double sampleRate, int blockSize,
                       juce::String& error)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    if (!processor.setBusesLayout (layout))
    {
        error = "The processor does not accept " + juce::String (numChannels) + " input channels";
        return false;
    }
    // Set before prepareToPlay so that the offline mode already holds while the processor
    // prepares.
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    // A response the engine took only with the first blocks would make the
    // render depend on how fast the builder ran (on a loaded machine it can
    // outlast one preparation's wait), so prepare again until it is in place.
    for (int attempt = 0; attempt < maximumPreparations; ++attempt)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        if (processor.responsesInstalled())
            return true;
    }
    error = "The impulse responses were not ready after " + juce::String (maximumPreparations * 20) +
            " s; the render was not started";
    return false;
}

bool renderPrepared (CindralProcessor& processor, SampleSource& source, int blockSize, const Tail& tail,
                     SampleSink& sink, const ProgressFunction& progress, RenderResult& result, juce::String& error)
{
    processor.reset();

    const int latency = processor.getLatencySamples();
    const juce::int64 length = source.lengthInSamples();
    const juce::int64 tailSamples = tailSamplesFor (processor, tail, source.sampleRate());
    // With 1000 source samples, no tail, a latency of 64 and blocks of 512, total is 1064: the
    // blocks are 512, 512 and 40 long, the first loses 64 samples, and 448 + 512 + 40 = 1000 are
    // written.
    const juce::int64 total = length + tailSamples + latency;

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    result = RenderResult{ latency, 0, tailSamples };

    for (juce::int64 position = 0; position < total;)
    {
        const int n = static_cast<int> (std::min<juce::int64> (blockSize, total - position));
        block.setSize (2, n, false, false, true);
        // The buffer still holds the previous block's output, so without this the tail would be
        // fed old sound instead of silence.
        block.clear();

        const auto fromSource = static_cast<int> (std::clamp<juce::int64> (length - position, 0, n));
        if (fromSource > 0 && !source.read (block, position, fromSource))
        {
            error = "The input could not be read";
            return false;
        }

        processor.processBlock (block, midi);

        // Output sample k of this block is input sample position + k - latency.
        const auto skip = static_cast<int> (std::clamp<juce::int64> (latency - position, 0, n));
        // A latency longer than a block is dropped over several: 700 with blocks of 512 skips 512,
        // then 188. The sink is therefore also called with a count of 0.
        if (!sink.write (block, skip, n - skip))
        {
            error = "The output could not be written";
            return false;
        }
        result.samplesWritten += n - skip;
        position += n;

        if (progress)
            progress (static_cast<double> (position) / static_cast<double> (total));
    }
    return true;
}

bool renderThroughProcessor (CindralProcessor& processor, SampleSource& source, int blockSize, SampleSink& sink,
                             const ProgressFunction& progress, RenderResult& result, juce::String& error,
                             const Tail& tail)
{
    if (!prepareForSource (processor, source.numChannels(), source.sampleRate(), blockSize, error))
        return false;
    const bool rendered = renderPrepared (processor, source, blockSize, tail, sink, progress, result, error);
    // Reached after a failed render too, which is why the outcome is stored first.
    processor.releaseResources();
    return rendered;
}
} // namespace cindral::render
