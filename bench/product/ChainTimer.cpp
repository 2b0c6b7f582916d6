/*
 * Measures the CPU cost of a processor chain by pushing a phrase through it in blocks of
 * benchBlock and reading the calling thread's clock around the process calls. timeChain sizes one
 * buffer for the widest processor, then calls runPass once to warm up and measuredPasses times for
 * the figures. The processors are not reset between passes, so their state carries over. Each pass
 * also sums the squares of its output, so that a cost can be read beside the level and validity of
 * the sound that caused it.
 */
#include "bench/product/ChainTimer.h"

#include "bench/product/BenchSettings.h"

#include <algorithm>
#include <cmath>

namespace cindral::bench
{
namespace
{
    // processBlock works in place, so a buffer must hold whichever is larger: a processor with 1
    // input and 2 outputs needs 2 channels.
    int channelsOf (const juce::AudioProcessor& processor)
    {
        return std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    }

    struct Pass
    {
        double cpuSeconds = 0.0;
        double sumOfSquares = 0.0;
        juce::int64 outputSamples = 0;
        bool finite = true;
    };

    Pass runPass (const std::vector<juce::AudioProcessor*>& chain, const juce::AudioBuffer<float>& phrase,
                  juce::AudioBuffer<float>& buffer)
    {
        Pass pass;
        juce::MidiBuffer midi;
        const int inputs = chain.front()->getTotalNumInputChannels();
        const int outputs = chain.back()->getTotalNumOutputChannels();
        // Whole blocks only: a phrase of 1000 samples gives 7 blocks, and its last 104 samples are
        // not played.
        const int blocks = phrase.getNumSamples() / benchBlock;

        for (int block = 0; block < blocks; ++block)
        {
            // The buffer still holds the last block's output, and channels beyond the first
            // processor's inputs have to start silent.
            buffer.clear();
            for (int channel = 0; channel < inputs; ++channel)
                buffer.copyFrom (channel, 0, phrase, 0, block * benchBlock, benchBlock);

            const double start = threadSeconds();
            for (auto* processor : chain)
            {
                // The view refers to the buffer's own channels without copying, so each processor
                // finds the output of the one before it.
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channelsOf (*processor), benchBlock);
                processor->processBlock (view, midi);
                // Keeps MIDI that one processor emits from reaching the next processor or block.
                midi.clear();
            }
            pass.cpuSeconds += threadSeconds() - start;

            for (int channel = 0; channel < outputs; ++channel)
                for (int i = 0; i < benchBlock; ++i)
                {
                    const float sample = buffer.getSample (channel, i);
                    // One NaN or infinity would spoil the whole sum, so it is flagged and left
                    // out.
                    if (!std::isfinite (sample))
                    {
                        pass.finite = false;
                        continue;
                    }
                    pass.sumOfSquares += static_cast<double> (sample) * static_cast<double> (sample);
                }
            pass.outputSamples += static_cast<juce::int64> (outputs) * benchBlock;
        }
        return pass;
    }
} // namespace

ChainFigures timeChain (const std::vector<juce::AudioProcessor*>& chain, const juce::AudioBuffer<float>& phrase)
{
    ChainFigures figures;
    if (chain.empty())
        return figures;

    int channels = 1;
    for (const auto* processor : chain)
        channels = std::max (channels, channelsOf (*processor));
    juce::AudioBuffer<float> buffer (channels, benchBlock);

    for (auto* processor : chain)
        processor->setNonRealtime (true);
    runPass (chain, phrase, buffer);
    for (auto* processor : chain)
        processor->setNonRealtime (false);

    std::vector<double> cpuSeconds;
    double sumOfSquares = 0.0;
    juce::int64 outputSamples = 0;
    for (int i = 0; i < measuredPasses; ++i)
    {
        const auto pass = runPass (chain, phrase, buffer);
        cpuSeconds.push_back (pass.cpuSeconds);
        sumOfSquares += pass.sumOfSquares;
        outputSamples += pass.outputSamples;
        figures.finite = figures.finite && pass.finite;
    }

    // Other work on the machine only ever adds time (shared caches, clock
    // changes), so the fastest pass is the steadiest figure.
    const double fastest = *std::min_element (cpuSeconds.begin(), cpuSeconds.end());
    const int blocks = phrase.getNumSamples() / benchBlock;
    // Counts the samples played, not the phrase length. With 375 blocks (1 s) and a fastest pass
    // of 0.02 s, the factor is 50 and a block costs about 53.3 microseconds.
    const double audioSeconds = static_cast<double> (blocks * benchBlock) / benchRate;
    figures.realTimeFactor = fastest > 0.0 ? audioSeconds / fastest : 0.0;
    figures.microsecondsPerBlock = fastest / static_cast<double> (blocks) * 1.0e6;
    // Silence has no logarithm and keeps the default of -200. A mean square of 0.01 gives -20 dB.
    if (outputSamples > 0 && sumOfSquares > 0.0)
        figures.outputRmsDb = 10.0 * std::log10 (sumOfSquares / static_cast<double> (outputSamples));
    return figures;
}
} // namespace cindral::bench
