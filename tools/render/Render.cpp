#include "tools/render/Render.h"

#include <algorithm>

namespace cindral::render
{
namespace
{
    bool useLayoutFor (juce::AudioProcessor& processor, int inputChannels)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        return processor.setBusesLayout (layout);
    }
} // namespace

bool renderThroughProcessor (CindralProcessor& processor, SampleSource& source, int blockSize, SampleSink& sink,
                             const ProgressFunction& progress, RenderResult& result, juce::String& error)
{
    if (!useLayoutFor (processor, source.numChannels()))
    {
        error = "The processor does not accept " + juce::String (source.numChannels()) + " input channels";
        return false;
    }

    const double rate = source.sampleRate();
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    const int latency = processor.getLatencySamples();
    const juce::int64 length = source.lengthInSamples();
    const juce::int64 total = length + latency;

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    result = RenderResult{ latency, 0 };

    for (juce::int64 position = 0; position < total;)
    {
        const int n = static_cast<int> (std::min<juce::int64> (blockSize, total - position));
        block.setSize (2, n, false, false, true);
        block.clear();

        const auto fromSource = static_cast<int> (std::clamp<juce::int64> (length - position, 0, n));
        if (fromSource > 0 && !source.read (block, position, fromSource))
        {
            error = "The input could not be read";
            processor.releaseResources();
            return false;
        }

        processor.processBlock (block, midi);

        // Output sample k of this block is input sample position + k - latency.
        const auto skip = static_cast<int> (std::clamp<juce::int64> (latency - position, 0, n));
        if (!sink.write (block, skip, n - skip))
        {
            error = "The output could not be written";
            processor.releaseResources();
            return false;
        }
        result.samplesWritten += n - skip;
        position += n;

        if (progress)
            progress (static_cast<double> (position) / static_cast<double> (total));
    }

    processor.releaseResources();
    return true;
}
} // namespace cindral::render
