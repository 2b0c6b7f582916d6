/*
 * Exercises the exchange of convolution kernels between a builder, which writes new ones and frees
 * old ones, and an audio thread, which takes them and hands them back through a bounded ring.
 * Kernels are built from a number that can be read back from their samples, shape and rate, so a
 * mixed-up or stale one is recognisable. Weak pointers show when a kernel is really freed without
 * keeping it alive. Two tests step through the protocol on one thread, and the last runs both
 * roles concurrently.
 */
#include "dsp/IrHandoff.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
using cindral::IrHandoff;
using cindral::dsp::ConvolutionKernel;

// A kernel whose every sample, and whose rate, carry its number.
IrHandoff::Kernel numbered (int id)
{
    // The shape follows the number as well: 15 gives 2 channels of 3 samples at a rate of 1015.
    // Neighbouring numbers always differ in channel count.
    juce::AudioBuffer<float> response (1 + id % 2, 1 + id % 13);
    for (int c = 0; c < response.getNumChannels(); ++c)
        for (int i = 0; i < response.getNumSamples(); ++i)
            response.setSample (c, i, static_cast<float> (id));
    return ConvolutionKernel::build (std::move (response), 1000.0 + id);
}

// Returns null both when there was nothing to take and when the kernel taken was itself null. A
// caller that must tell these apart has to use the result of tryTake.
IrHandoff::Kernel takeFrom (IrHandoff& handoff)
{
    IrHandoff::Kernel taken;
    handoff.tryTake ([&] (IrHandoff::Kernel& k) { taken = std::move (k); });
    return taken;
}

TEST (IrHandoff, AnUntakenKernelIsReplacedAndReleasedByTheBuilder)
{
    IrHandoff handoff;
    EXPECT_EQ (handoff.state(), IrHandoff::empty);
    EXPECT_FALSE (handoff.tryTake ([] (IrHandoff::Kernel&) {}));

    auto first = numbered (1);
    // The strong pointer is moved into the handoff below, so the test holds no reference that
    // could delay the release it watches for.
    const std::weak_ptr<const ConvolutionKernel> firstWatch = first;
    handoff.write (std::move (first));
    EXPECT_EQ (handoff.state(), IrHandoff::ready);
    handoff.write (numbered (2));
    EXPECT_TRUE (firstWatch.expired()) << "the one never taken is freed by the writer";

    const auto taken = takeFrom (handoff);
    ASSERT_NE (taken, nullptr);
    EXPECT_EQ (taken->response().getSample (0, 0), 2.0f);
    EXPECT_EQ (taken->sampleRate(), 1002.0);
    EXPECT_EQ (handoff.state(), IrHandoff::empty);
    EXPECT_FALSE (handoff.tryTake ([] (IrHandoff::Kernel&) {}));

    // A null kernel is a message in its own right, meaning no response: tryTake must still report
    // true and pass the null on, unlike the empty case above.
    handoff.write (nullptr);
    bool sawNoResponse = false;
    EXPECT_TRUE (handoff.tryTake ([&] (IrHandoff::Kernel& k) { sawNoResponse = k == nullptr; }));
    EXPECT_TRUE (sawNoResponse);
}

// A retired kernel stays alive until the builder comes round; a full ring
// refuses more and leaves the kernel with the audio thread.
TEST (IrHandoff, RetiredKernelsAreFreedOnlyByTheBuilderAndAFullRingRefuses)
{
    IrHandoff handoff;
    std::vector<std::weak_ptr<const ConvolutionKernel>> watches;
    int accepted = 0;
    for (int id = 0; id < 20; ++id)
    {
        auto kernel = numbered (id);
        watches.push_back (kernel);
        // Asked before retiring, so that the prediction can be compared with what retire then
        // does.
        const bool room = handoff.canRetire (1);
        if (handoff.retire (kernel))
        {
            EXPECT_TRUE (room);
            EXPECT_EQ (kernel, nullptr);
            ++accepted;
        }
        else
        {
            EXPECT_FALSE (room);
            ASSERT_NE (kernel, nullptr) << "a refused kernel stays with the caller";
            break;
        }
    }
    EXPECT_GE (accepted, 4);
    for (int id = 0; id < accepted; ++id)
        EXPECT_FALSE (watches[static_cast<size_t> (id)].expired()) << id;

    handoff.releaseRetired();
    // This covers the refused kernel too, if there was one: its only owner was the local variable,
    // which went out of scope at the break.
    for (const auto& watch : watches)
        EXPECT_TRUE (watch.expired());
    EXPECT_TRUE (handoff.canRetire (static_cast<std::uint32_t> (accepted)));
}

// One builder, one audio thread: every kernel the audio thread takes is whole
// (one number throughout, with its own rate), numbers only grow, the last one
// always arrives, and every kernel the audio thread retires is freed.
TEST (IrHandoff, ConcurrentWritesTakesAndRetiresNeverTearAKernel)
{
    IrHandoff handoff;
    constexpr int last = 3000;
    std::atomic<bool> stop{ false };

    std::thread builder (
        [&]
        {
            for (int id = 1; id <= last; ++id)
            {
                // Waiting at every hundredth number until the slot is empty forces at least one
                // take per hundred writes, however the threads are scheduled.
                handoff.write (numbered (id));
                // Now and then let the audio thread catch up, so that takes and writes interleave.
                while (id % 100 == 0 && handoff.state() != IrHandoff::empty)
                    std::this_thread::yield();
            }
            // Keeps emptying the ring while the other thread is still retiring; that thread waits
            // for room before it takes, and could otherwise wait forever.
            while (!stop.load())
            {
                handoff.releaseRetired();
                std::this_thread::yield();
            }
            // One more pass after stop is seen, for a kernel retired between the previous pass and
            // the flag.
            handoff.releaseRetired();
        });

    int newest = 0, taken = 0;
    bool whole = true;
    IrHandoff::Kernel playing;
    std::weak_ptr<const ConvolutionKernel> firstTaken;
    while (newest < last)
    {
        // Room is secured before the take, because the callback has to retire the old kernel on
        // the spot. Only this thread adds to the ring, so room seen here cannot disappear before
        // then. The first take has nothing to retire.
        if (playing != nullptr && !handoff.canRetire (1))
        {
            std::this_thread::yield();
            continue;
        }
        handoff.tryTake (
            [&] (IrHandoff::Kernel& k)
            {
                const auto& r = k->response();
                const int id = static_cast<int> (r.getSample (0, 0));
                // Requiring id > newest rejects repeats and steps backwards but allows gaps, since
                // kernels that were replaced before being taken are skipped.
                whole = whole && id > newest && k->sampleRate() == 1000.0 + id && r.getNumChannels() == 1 + id % 2 &&
                        r.getNumSamples() == 1 + id % 13;
                for (int c = 0; c < r.getNumChannels(); ++c)
                    for (int i = 0; i < r.getNumSamples(); ++i)
                        whole = whole && r.getSample (c, i) == static_cast<float> (id);
                newest = id;
                ++taken;
                if (playing != nullptr)
                {
                    EXPECT_TRUE (handoff.retire (playing));
                }
                // A successful retire has left playing null, so this assignment drops no last
                // reference and frees nothing on the audio thread.
                playing = std::move (k);
                if (taken == 1)
                    firstTaken = playing;
            });
        std::this_thread::yield();
    }
    EXPECT_TRUE (handoff.retire (playing));
    // Set only after the final retire, so the builder's closing release comes later than that
    // kernel's entry into the ring.
    stop = true;
    builder.join();
    EXPECT_TRUE (whole);
    EXPECT_EQ (newest, last);
    // The builder stopped for a take at 100, 200 and so on up to 3000, which makes 30 the
    // guaranteed minimum.
    EXPECT_GE (taken, last / 100);
    EXPECT_TRUE (firstTaken.expired());
}
} // namespace
