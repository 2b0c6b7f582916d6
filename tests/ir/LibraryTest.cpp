/*
 * Drives an IrLibrary the way a processor would: atomics answer its requests, it builds a response
 * per slot, and each result comes out twice, as a display snapshot and as a kernel in that slot's
 * hand-off. Nothing is built until a sample rate is set, and results are read after
 * waitUntilIdle(), because builds run beside the test. Taking a kernel empties its hand-off, so a
 * later take shows whether a new build arrived. The last tests cover concurrent use, destruction
 * during a build and kernels shared between libraries.
 */
#include "IrTestFiles.h"

#include "ir/Cabinet.h"
#include "ir/IrFile.h"
#include "ir/IrLibrary.h"
#include "ir/IrShaping.h"
#include "ir/Resampler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

namespace
{
using namespace cindral;
using namespace cindral::testing;

// Stands in for the processor's parameters.
struct Requests
{
    // Atomic because a test may store new values while the library is reading them through the
    // provider.
    std::atomic<int> index[2]{ { 0 }, { 0 } };
    std::atomic<float> length{ 1.0f };
    std::atomic<int> mode{ 0 };

    IrLibrary::RequestProvider provider()
    {
        // The lambda keeps a pointer to this object, so Requests must outlive the library using
        // it. The three loads are separate, so a request read between two stores can mix old and
        // new values; tests compare results after the library is idle.
        return [this] (int slot) { return IrLibrary::Request{ index[slot].load(), length.load(), mode.load() }; };
    }
};

// A copy of what a hand-off delivered. A null kernel becomes an empty response with rate 0, so
// "nothing waiting" (no Taken at all) stays distinct from "an empty result was delivered".
struct Taken
{
    juce::AudioBuffer<float> response;
    double rate;
};

std::optional<Taken> take (IrHandoff& handoff)
{
    // Stays empty when tryTake() does not run the callback, which is how callers detect that no
    // new kernel was there.
    std::optional<Taken> taken;
    handoff.tryTake (
        [&] (IrHandoff::Kernel& kernel)
        {
            taken = kernel == nullptr ? Taken{ {}, 0.0 } : Taken{ kernel->response(), kernel->sampleRate() };
            // The response has been copied by now, so dropping the kernel here leaves the caller
            // with data of its own.
            kernel.reset();
        });
    return taken;
}

// Sums the squares over the channels and divides by their number: two channels of energy 1 each
// give 2 / 2 = 1. Needs at least one channel, as an empty buffer would give 0 / 0.
double energyPerChannel (const juce::AudioBuffer<float>& b)
{
    double e = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            e += static_cast<double> (b.getSample (ch, i)) * static_cast<double> (b.getSample (ch, i));
    return e / b.getNumChannels();
}

class Library : public ::testing::Test
{
protected:
    void prepare (double rate)
    {
        // Setting the rate is what starts the builds; waiting for them here lets tests read counts
        // and snapshots at once. A failed assertion leaves just this helper, not the calling test.
        library.setSampleRate (rate);
        ASSERT_TRUE (library.waitUntilIdle());
    }

    // Declared before the library because members are destroyed in reverse order: the provider
    // points at requests and the library is given both hand-offs, so it must go before them.
    Requests requests;
    IrHandoff handoffA, handoffB;
    IrLibrary library{ handoffA, handoffB, requests.provider() };
    TemporaryFolder temp;
};

TEST_F (Library, BuildsNothingBeforeASampleRate)
{
    ASSERT_TRUE (library.waitUntilIdle());
    EXPECT_EQ (library.completedBuilds(), 0);
    EXPECT_EQ (library.display (0)->irIndex, -1);
    EXPECT_EQ (library.display (0)->status, IrDisplay::noFile);
    EXPECT_TRUE (library.display (0)->name.isEmpty());
    // Out-of-range slots are clamped to the nearest one: 5 yields slot 1's snapshot and -1 yields
    // slot 0's. The comparison is between the snapshots themselves, not their fields.
    EXPECT_EQ (library.display (5), library.display (1));
    EXPECT_EQ (library.display (-1), library.display (0));
    EXPECT_EQ (handoffA.state(), IrHandoff::empty);
    EXPECT_EQ (library.tailLengthSeconds(), 0.0);
}

TEST_F (Library, PrepareBuildsBothSlotsAndHandsThemOver)
{
    requests.index[1] = 11; // "Glass Cathedral"
    prepare (48000.0);
    EXPECT_EQ (library.completedBuilds(), 2);

    const auto cab = library.display (0);
    EXPECT_EQ (cab->irIndex, 0);
    EXPECT_EQ (cab->status, IrDisplay::factory);
    EXPECT_EQ (cab->name, "1x12 Open Back");
    EXPECT_EQ (cab->group, 0);
    EXPECT_EQ (cab->numChannels, 1);
    EXPECT_EQ (cab->sourceSampleRate, 48000.0);
    EXPECT_TRUE (cab->message.isEmpty());
    EXPECT_EQ (cab->envelopeDb.size(), 256u);

    const auto space = library.display (1);
    EXPECT_EQ (space->name, "Glass Cathedral");
    EXPECT_EQ (space->group, 1);
    EXPECT_EQ (space->numChannels, 2);
    EXPECT_TRUE (space->longTail);
    // The tail is the longer of the two slots' responses, not their sum.
    EXPECT_DOUBLE_EQ (library.tailLengthSeconds(), std::max (cab->lengthSeconds, space->lengthSeconds));

    // The engine gets the cached factory response after trim, length and normalisation.
    const auto a = take (handoffA);
    ASSERT_TRUE (a.has_value());
    EXPECT_EQ (a->rate, 48000.0);
    // Repeats the library's steps in its order. A length of 1.0 shortens nothing and mode 0 is
    // energy normalisation, so no other shaping is needed to match.
    auto expected = ir::makeCabinet (0, 48000.0);
    ir::prepareFactoryResponse (expected, 48000.0);
    ir::trimStart (expected, -60.0, 4);
    ir::normalise (expected, ir::Normalise::energy, 48000.0, 48000.0);
    ASSERT_EQ (a->response.getNumSamples(), expected.getNumSamples());
    // Exact equality is intended: the same functions on the same input must give the same bits, so
    // a step added, dropped or reordered in the library shows here.
    for (int i = 0; i < expected.getNumSamples(); ++i)
        ASSERT_EQ (a->response.getSample (0, i), expected.getSample (0, i)) << i;
    EXPECT_DOUBLE_EQ (cab->lengthSeconds, expected.getNumSamples() / 48000.0);

    const auto b = take (handoffB);
    ASSERT_TRUE (b.has_value());
    EXPECT_EQ (b->response.getNumChannels(), 2);
    // The energy target is 48000 / rate, which is 1 at 48 kHz; the rate-change test checks the
    // same rule at 44.1 kHz.
    EXPECT_NEAR (energyPerChannel (b->response), 1.0, 1.0e-3);
}

TEST_F (Library, RequestChangesReachTheHandOff)
{
    prepare (48000.0);
    // Empties both hand-offs, so whatever is found in them later comes from a rebuild.
    take (handoffA);
    take (handoffB);

    // Two quick changes: the last one is built.
    requests.index[0] = 3;
    requests.index[0] = 19;
    // Storing the new index is all the test does, with no call to announce it. When this wait
    // returns, the library must already have noticed the change and built it.
    ASSERT_TRUE (library.waitUntilIdle());
    // Two builds from prepare() plus one for slot 0. Slot 1's request did not change, so it is not
    // rebuilt and its hand-off stays empty below.
    EXPECT_EQ (library.completedBuilds(), 3);
    EXPECT_EQ (library.display (0)->name, "Modern 4x12 Tight");
    EXPECT_EQ (library.display (0)->irIndex, 19);
    ASSERT_TRUE (take (handoffA).has_value());
    EXPECT_FALSE (take (handoffB).has_value());

    // The shared length rebuilds both; peak mode at 48 kHz peaks at 1.
    requests.length = 0.5f;
    requests.mode = 1;
    ASSERT_TRUE (library.waitUntilIdle());
    // Length and mode changed together cost one build per slot: 3 + 2 = 5.
    EXPECT_EQ (library.completedBuilds(), 5);
    const auto a = take (handoffA);
    ASSERT_TRUE (a.has_value());
    EXPECT_NEAR (ir::peakMagnitude (a->response), 1.0f, 1.0e-6f);
    EXPECT_TRUE (take (handoffB).has_value());
}

TEST_F (Library, RateChangeRebuildsBothSlots)
{
    prepare (48000.0);
    // Read before the second prepare(), after which display() returns the snapshot of the new
    // build.
    const double at48 = library.display (0)->lengthSeconds;

    prepare (44100.0);
    EXPECT_EQ (library.completedBuilds(), 4);
    for (auto* handoff : { &handoffA, &handoffB })
    {
        // The 48 kHz kernels were never taken, so this also shows that a newer kernel replaces one
        // still waiting.
        const auto taken = take (*handoff);
        ASSERT_TRUE (taken.has_value());
        EXPECT_EQ (taken->rate, 44100.0);
        // 48000 / 44100 is about 1.088: the energy target grows as the rate falls, so that the
        // level does not depend on the rate.
        EXPECT_NEAR (energyPerChannel (taken->response), 48000.0 / 44100.0, 1.0e-3);
    }
    // The cabinet FIR halves from 4096 to 2048 taps at 44.1 kHz.
    EXPECT_LT (library.display (0)->lengthSeconds, 0.6 * at48);
}

TEST_F (Library, UserEntryWithoutFilePassesThrough)
{
    // Index 18 selects the slot's own user file instead of a factory entry.
    requests.index[1] = 18;
    prepare (48000.0);
    const auto d = library.display (1);
    EXPECT_EQ (d->status, IrDisplay::noFile);
    EXPECT_EQ (d->message, "No file loaded");
    EXPECT_EQ (d->group, 3);
    EXPECT_EQ (d->numChannels, 0);
    EXPECT_EQ (d->lengthSeconds, 0.0);
    EXPECT_EQ (d->sourceSampleRate, 0.0);
    EXPECT_TRUE (d->envelopeDb.empty());

    const auto taken = take (handoffB);
    // Something must still be delivered, or the engine would keep playing the previous response.
    // take() reports a null kernel and an empty one alike.
    ASSERT_TRUE (taken.has_value());
    EXPECT_EQ (taken->response.getNumSamples(), 0);
}

TEST_F (Library, UserFileIsResampledAndKeepsItsLevelWhenNotNormalised)
{
    const auto file = temp.file ("cab.wav");
    ASSERT_TRUE (writeWav (file, 44100.0, 1, 2000, click));
    // Mode 2 skips normalisation, so the file's own level can be followed through to the kernel.
    requests.mode = 2;
    prepare (48000.0);
    take (handoffA);

    // Loading into a slot that plays a factory entry builds nothing.
    juce::String error;
    ASSERT_TRUE (library.loadUserFile (0, file, error)) << error;
    ASSERT_TRUE (library.waitUntilIdle());
    EXPECT_EQ (library.completedBuilds(), 2);

    requests.index[0] = 18;
    ASSERT_TRUE (library.waitUntilIdle());
    const auto d = library.display (0);
    EXPECT_EQ (d->status, IrDisplay::userFile);
    EXPECT_EQ (d->name, "cab");
    EXPECT_EQ (d->group, 3);
    EXPECT_EQ (d->sourceSampleRate, 44100.0);

    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    ASSERT_TRUE (ir::readIrFile (file, audio, rate, error));
    auto expected = ir::resample (audio, 44100.0, 48000.0);
    // Going from 44.1 to 48 kHz yields about 1.088 times as many samples, which would raise the
    // convolved level by as much. The gain of 0.91875 cancels that.
    expected.applyGain (static_cast<float> (44100.0 / 48000.0));

    const auto taken = take (handoffA);
    ASSERT_TRUE (taken.has_value());
    ASSERT_EQ (taken->response.getNumSamples(), expected.getNumSamples());
    for (int i = 0; i < expected.getNumSamples(); ++i)
        ASSERT_NEAR (taken->response.getSample (0, i), expected.getSample (0, i), 1.0e-7f) << i;

    // A new file in the slot that plays it is rebuilt.
    ASSERT_TRUE (writeWav (temp.file ("stereo.wav"), 48000.0, 2, 500, click));
    // The request stays at index 18, so here the load itself has to trigger the rebuild.
    ASSERT_TRUE (library.loadUserFile (0, temp.file ("stereo.wav"), error));
    ASSERT_TRUE (library.waitUntilIdle());
    EXPECT_EQ (library.display (0)->name, "stereo");
    EXPECT_EQ (library.display (0)->numChannels, 2);
}

TEST_F (Library, ResponseThatOverflowsReachesTheEngineEmpty)
{
    // Finite in the file, but doubled by the rate ratio it no longer fits a float.
    const auto file = temp.file ("hot.wav");
    // 3.0e38 times 96000 / 48000 is 6.0e38, above the float maximum of about 3.4e38. Writing 32
    // bits keeps the large values intact in the file.
    ASSERT_TRUE (writeWav (
        file, 96000.0, 1, 256, [] (int, int i) { return i < 128 ? 3.0e38f : 0.0f; }, 32));
    juce::String error;
    // Loading succeeds because the file's samples are finite; the overflow arises when the
    // response is built for 48 kHz.
    ASSERT_TRUE (library.loadUserFile (0, file, error)) << error;

    requests.index[0] = 18;
    requests.mode = 2;
    prepare (48000.0);

    const auto d = library.display (0);
    EXPECT_EQ (d->status, IrDisplay::invalid);
    EXPECT_EQ (d->message, "Invalid impulse response");
    EXPECT_EQ (d->lengthSeconds, 0.0);
    EXPECT_EQ (d->numChannels, 0);
    const auto taken = take (handoffA);
    ASSERT_TRUE (taken.has_value());
    EXPECT_EQ (taken->response.getNumSamples(), 0);
}

TEST (LibraryLifetime, DestructionStopsTheBuilderMidBuild)
{
    IrHandoff a, b;
    std::promise<void> building;
    // Lets the first provider call alone fulfil the promise, since a second set_value() would
    // throw.
    std::atomic<bool> signalled{ false };
    const auto provider = [&] (int slot)
    {
        if (!signalled.exchange (true))
            building.set_value();
        return IrLibrary::Request{ slot == 0 ? 12 : 9, 1.0f, 0 }; // "Black Star", the longest build
    };

    auto library = std::make_unique<IrLibrary> (a, b, provider);
    library->setSampleRate (96000.0);
    // Holds the destruction back until the library has asked for a request, so that it meets work
    // in progress rather than an idle builder.
    building.get_future().wait();

    const auto start = std::chrono::steady_clock::now();
    library.reset();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT (elapsed, std::chrono::milliseconds (10000));
    // The hand-offs outlive the library, so an abandoned build must not leave one marked as being
    // written.
    EXPECT_NE (a.state(), IrHandoff::writing);
    EXPECT_NE (b.state(), IrHandoff::writing);
}
} // namespace

namespace
{
// The message thread loads files and restores state while the builder rebuilds
// and an audio-like thread keeps taking responses; run under ThreadSanitizer.
TEST (LibraryConcurrency, LoadsRestoresAndTakesRunTogether)
{
    TemporaryFolder temp;
    ASSERT_TRUE (writeWav (temp.file ("one.wav"), 44100.0, 1, 3000, click));
    ASSERT_TRUE (writeWav (temp.file ("two.wav"), 96000.0, 2, 5000, click));

    Requests requests;
    // Slot 1 stays on its user entry throughout, so each file loaded into it calls for a rebuild
    // while slot 0 moves between factory and user entries.
    requests.index[1] = 18;
    IrHandoff a, b;
    IrLibrary library (a, b, requests.provider());
    library.setSampleRate (48000.0);

    std::atomic<bool> stop{ false };
    std::atomic<int> taken{ 0 }, broken{ 0 };
    std::thread audio (
        [&]
        {
            while (!stop.load())
                for (auto* handoff : { &a, &b })
                    handoff->tryTake (
                        [&] (IrHandoff::Kernel& kernel)
                        {
                            ++taken;
                            // A null kernel counts as taken but not as broken; a kernel that does
                            // arrive must hold a playable response.
                            if (kernel != nullptr && !ir::isPlayable (kernel->response()))
                                ++broken;
                            // Handed back as the engine does, for the builder to free.
                            if (kernel != nullptr)
                                handoff->retire (kernel);
                        });
        });

    juce::String error;
    juce::ValueTree state ("Params");
    for (int i = 0; i < 12; ++i)
    {
        // Passes 0, 3, 6 and 9 pick the user entry and the others the factory entry of their own
        // number, so the last pass leaves index 11.
        requests.index[0] = i % 3 == 0 ? 18 : i;
        requests.length = i % 2 == 0 ? 1.0f : 0.3f;
        ASSERT_TRUE (library.loadUserFile (i % 2, temp.file (i % 3 == 0 ? "one.wav" : "two.wav"), error));
        library.writeState (state);
        // Passes 3, 7 and 11 read back the state written just before. The last one therefore
        // restores "two" into slot 1, loaded in that same pass.
        if (i % 4 == 3)
            library.readState (state);
        EXPECT_NE (library.display (i % 2), nullptr);
        library.tailLengthSeconds();
    }
    // The audio thread is still running here, so the builder gets its kernels taken and retired
    // while it finishes.
    ASSERT_TRUE (library.waitUntilIdle());
    stop = true;
    audio.join();

    EXPECT_GT (taken.load(), 0);
    EXPECT_EQ (broken.load(), 0);
    EXPECT_EQ (library.display (0)->irIndex, 11);
    EXPECT_EQ (library.display (1)->status, IrDisplay::userFile);
    EXPECT_EQ (library.display (1)->name, "two");
}
// Two libraries at one rate build a factory request once: both engines get the
// same kernel and both editors the same snapshot. Another rate builds its own.
// The kernel lives while a library or an engine holds it, and no longer.
TEST (FactoryCache, LibrariesAtOneRateShareAKernelThatLivesWhileAnyoneHoldsIt)
{
    Requests requests;
    requests.index[0] = 12; // a long space: the one worth sharing
    requests.index[1] = 2;
    // Watches the kernel without owning it, so expired() tells when the last real owner has let
    // go.
    std::weak_ptr<const dsp::ConvolutionKernel> shared;
    IrHandoff::Kernel kept;
    {
        IrHandoff a1, b1, a2, b2, a3, b3;
        IrLibrary first (a1, b1, requests.provider());
        IrLibrary second (a2, b2, requests.provider());
        IrLibrary otherRate (a3, b3, requests.provider());
        first.setSampleRate (48000.0);
        second.setSampleRate (48000.0);
        otherRate.setSampleRate (44100.0);
        ASSERT_TRUE (first.waitUntilIdle());
        ASSERT_TRUE (second.waitUntilIdle());
        ASSERT_TRUE (otherRate.waitUntilIdle());

        const auto takeKernel = [] (IrHandoff& handoff)
        {
            IrHandoff::Kernel kernel;
            // Moves the pointer out instead of copying the audio: the comparisons below are about
            // identity, and the hand-off must not remain an owner.
            handoff.tryTake ([&] (IrHandoff::Kernel& k) { kernel = std::move (k); });
            return kernel;
        };
        auto k1 = takeKernel (a1), k2 = takeKernel (a2), k3 = takeKernel (a3);
        ASSERT_NE (k1, nullptr);
        EXPECT_EQ (k1, k2);
        EXPECT_EQ (first.display (0), second.display (0));
        ASSERT_NE (k3, nullptr);
        EXPECT_NE (k1, k3);
        EXPECT_EQ (k3->sampleRate(), 44100.0);
        EXPECT_EQ (takeKernel (b1), takeKernel (b2));

        shared = k1;
        kept = std::move (k1); // an engine still playing it
        k2.reset();
    }
    // The block's end destroyed the libraries and their hand-offs, which leaves kept as the one
    // owner.
    EXPECT_FALSE (shared.expired()) << "the engine's kernel outlives the libraries";
    kept.reset();
    // Expiry here proves that whatever the libraries share does not itself keep the kernel alive.
    EXPECT_TRUE (shared.expired());
}
// Destroying the library while a build runs long (a loaded machine) waits
// for it instead of killing the builder, which could hold the allocator's lock.
TEST (IrLibrary, StoppingWaitsForABuildThatRunsLong)
{
    IrHandoff a, b;
    std::atomic<bool> started{ false }, finished{ false };
    {
        IrLibrary library (a, b,
                           [&] (int)
                           {
                               // The first call alone is slow, and finished is set after its
                               // sleep, so a destructor that returned early would leave it false.
                               if (!started.exchange (true))
                               {
                                   std::this_thread::sleep_for (std::chrono::milliseconds (10500));
                                   finished = true;
                               }
                               return IrLibrary::Request{ 0, 1.0f, 0 };
                           });
        library.setSampleRate (48000.0);
        // Without this wait the library could be destroyed before the slow call has begun, and the
        // test would prove nothing.
        while (!started)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    EXPECT_TRUE (finished.load());
}
} // namespace
