#include "dsp/IrHandoff.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using cindral::IrHandoff;

// A response whose every sample, and whose rate, carry its number.
juce::AudioBuffer<float> numbered (int id)
{
    juce::AudioBuffer<float> response (1 + id % 2, 1 + id % 13);
    for (int c = 0; c < response.getNumChannels(); ++c)
        for (int i = 0; i < response.getNumSamples(); ++i)
            response.setSample (c, i, static_cast<float> (id));
    return response;
}

TEST (IrHandoff, AnUntakenResponseIsReplacedAndHandedBackToTheBuilder)
{
    IrHandoff handoff;
    EXPECT_EQ (handoff.state(), IrHandoff::empty);
    EXPECT_FALSE (handoff.tryTake ([] (juce::AudioBuffer<float>&, double) {}));

    auto first = numbered (1);
    handoff.write (first, 44100.0);
    EXPECT_EQ (first.getNumSamples(), 0) << "the builder gets the record's empty buffer back";
    EXPECT_EQ (handoff.state(), IrHandoff::ready);

    auto second = numbered (2);
    handoff.write (second, 96000.0);
    EXPECT_EQ (second.getSample (0, 0), 1.0f) << "the untaken response comes back";

    juce::AudioBuffer<float> taken;
    double takenRate = 0.0;
    EXPECT_TRUE (handoff.tryTake (
        [&] (juce::AudioBuffer<float>& r, double sampleRate)
        {
            taken = std::move (r);
            takenRate = sampleRate;
        }));
    EXPECT_EQ (taken.getSample (0, 0), 2.0f);
    EXPECT_EQ (takenRate, 96000.0);
    EXPECT_EQ (handoff.state(), IrHandoff::empty);
    EXPECT_FALSE (handoff.tryTake ([] (juce::AudioBuffer<float>&, double) {}));
}

// One builder, one audio thread: every response the audio thread takes is
// whole (one number throughout, with its own rate), numbers only grow, and the
// last one always arrives.
TEST (IrHandoff, ConcurrentWritesAndTakesNeverTearAResponse)
{
    IrHandoff handoff;
    constexpr int last = 3000;

    std::thread builder (
        [&handoff]
        {
            for (int id = 1; id <= last; ++id)
            {
                auto response = numbered (id);
                handoff.write (response, 1000.0 + id);
                // Now and then let the audio thread catch up, so that takes and writes interleave.
                while (id % 100 == 0 && handoff.state() != IrHandoff::empty)
                    std::this_thread::yield();
            }
        });

    int newest = 0, taken = 0;
    bool whole = true;
    while (newest < last)
    {
        handoff.tryTake (
            [&] (juce::AudioBuffer<float>& r, double sampleRate)
            {
                const int id = static_cast<int> (r.getSample (0, 0));
                whole = whole && id > newest && sampleRate == 1000.0 + id && r.getNumChannels() == 1 + id % 2 &&
                        r.getNumSamples() == 1 + id % 13;
                for (int c = 0; c < r.getNumChannels(); ++c)
                    for (int i = 0; i < r.getNumSamples(); ++i)
                        whole = whole && r.getSample (c, i) == static_cast<float> (id);
                newest = id;
                ++taken;
            });
        std::this_thread::yield();
    }
    builder.join();
    EXPECT_TRUE (whole);
    EXPECT_EQ (newest, last);
    EXPECT_GE (taken, last / 100);
}
} // namespace
