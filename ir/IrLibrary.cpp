/*
 * Runs a low-priority thread that turns the requests of two slots into convolution kernels and
 * displays. Each pass compares a slot's request, engine rate and user audio generation with those
 * of its last build and rebuilds on a difference. Factory choices go through the process-wide
 * cache, while user audio is resampled for the slot; both are then shaped and analysed the same
 * way. The kernel leaves through the slot's handoff and the display through a pointer under
 * displayMutex, while slotMutex covers the user audio.
 */
#include "ir/IrLibrary.h"

#include "ir/Catalogue.h"
#include "ir/FactoryCache.h"
#include "ir/FactoryResponse.h"
#include "ir/IrAnalysis.h"
#include "ir/Resampler.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace cindral
{
namespace
{
    constexpr int idleWaitMs = 20;
    constexpr int waitPollMs = 2;
    constexpr int waitTimeoutMs = 20000;
    // Stopping waits for the build in progress, however long a loaded machine
    // makes it: a thread killed by force may hold the allocator's lock.
    constexpr int stopTimeoutMs = -1;

    int roundedRate (double sampleRate) { return static_cast<int> (std::lround (sampleRate)); }
} // namespace

IrLibrary::IrLibrary (IrHandoff& slotA, IrHandoff& slotB, RequestProvider requestProvider)
    : juce::Thread ("QRL Cindral IR builder")
    , handoffs{ &slotA, &slotB }
    , provider (std::move (requestProvider))
{
    // Empty displays are in place before the thread starts, so display returns an object even
    // before the first build.
    displays[0] = std::make_shared<const Display>();
    displays[1] = std::make_shared<const Display>();
    startThread (juce::Thread::Priority::low);
}

// The thread uses the members, so it has to end before they are destroyed.
IrLibrary::~IrLibrary() { stopThread (stopTimeoutMs); }

void IrLibrary::setSampleRate (double sampleRate)
{
    // The rate is stored before the wake-up so that the woken pass sees it. Nothing is built until
    // it is above zero.
    engineSampleRate.store (sampleRate);
    notify();
}

bool IrLibrary::waitUntilIdle()
{
    // Two passes are needed because the one under way may have read its requests before the
    // caller's change. From a count of 7, the pass that reaches 8 may be that one, but the pass
    // that reaches 9 began after this call.
    const int target = idlePassCount.load() + 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (waitTimeoutMs);
    while (idlePassCount.load() < target)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Cuts short the builder's wait between passes.
        notify();
        std::this_thread::sleep_for (std::chrono::milliseconds (waitPollMs));
    }
    return true;
}

std::shared_ptr<const IrLibrary::Display> IrLibrary::display (int slot) const
{
    const std::lock_guard<std::mutex> lock (displayMutex);
    return displays[static_cast<size_t> (clampSlot (slot))];
}

double IrLibrary::tailLengthSeconds() const
{
    // Slots without a playable build keep a length of 0 and do not count.
    double longest = 0.0;
    for (int slot = 0; slot < 2; ++slot)
        if (const auto snapshot = display (slot))
            longest = std::max (longest, snapshot->lengthSeconds);
    return longest;
}

void IrLibrary::run()
{
    while (!threadShouldExit())
    {
        const double sampleRate = engineSampleRate.load();
        bool rebuilt = false;
        // buildIfChanged stands first in the "or" so that a rebuild of slot 0 cannot short-circuit
        // slot 1.
        if (sampleRate > 0.0)
            for (int slot = 0; slot < 2 && !threadShouldExit(); ++slot)
                rebuilt = buildIfChanged (slot, sampleRate) || rebuilt;

        // Requests may have changed during the build, so they are checked again at once, and the
        // pass does not count as idle.
        if (rebuilt)
            continue;

        // Kernels the engine has stopped using are freed on this thread.
        for (auto* handoff : handoffs)
            handoff->releaseRetired();

        idlePassCount.fetch_add (1);
        wait (idleWaitMs);
    }
}

bool IrLibrary::buildIfChanged (int slot, double sampleRate)
{
    const Request request = provider (slot);
    // Factory choices keep -1. For user audio the generation reveals a newly loaded file even when
    // the request is the same.
    int generation = -1;
    if (!ir::isFactoryChoice (request.irIndex))
    {
        const std::lock_guard<std::mutex> lock (slotMutex);
        generation = userSlots[static_cast<size_t> (slot)].generation;
    }

    auto& last = lastBuilt[static_cast<size_t> (slot)];
    if (last.valid && last.request == request && last.sampleRate == sampleRate && last.userGeneration == generation)
        return false;

    // Records the generation the build really used, which may be newer than the one read above. A
    // file loaded after that read still differs on the next pass and triggers a rebuild.
    last.userGeneration = buildSlot (slot, request, sampleRate);
    last.request = request;
    last.sampleRate = sampleRate;
    last.valid = true;
    return true;
}

int IrLibrary::buildSlot (int slot, const Request& request, double sampleRate)
{
    const auto s = static_cast<size_t> (slot);
    if (ir::isFactoryChoice (request.irIndex))
    {
        // Held while the slot plays this choice, so that length and
        // normalisation changes need no new synthesis.
        heldResponses[s] = ir::factoryCache::synthesised (request.irIndex, sampleRate);
        const auto& source = *heldResponses[s];
        // The lambda runs, if at all, before built returns, so capturing locals by reference is
        // sound. When another holder already has this build, it is skipped and the kernel and
        // display are shared.
        heldBuilds[s] = ir::factoryCache::built (
            request, sampleRate,
            [&]
            {
                const auto& entry =
                    ir::catalogue()[static_cast<size_t> (ir::catalogueIndexForChoice (request.irIndex))];
                auto snapshot = std::make_shared<Display>();
                snapshot->irIndex = request.irIndex;
                snapshot->status = Display::factory;
                snapshot->name = entry.name;
                snapshot->group = entry.group;
                snapshot->sourceSampleRate = sampleRate;
                juce::AudioBuffer<float> working;
                // The source is shared and read-only, while finish alters its buffer and gives it
                // away.
                working.makeCopyOf (source);
                auto kernel = finish (request, sampleRate, *snapshot, working);
                return ir::factoryCache::Build{ std::move (kernel), std::move (snapshot) };
            });
        handoffs[s]->write (heldBuilds[s]->kernel);
        publish (slot, heldBuilds[s]->display);
        return -1;
    }

    // A user slot lets go of its factory entries so that the cache can free them once no one else
    // holds them.
    heldResponses[s].reset();
    heldBuilds[s].reset();
    auto snapshot = std::make_shared<Display>();
    snapshot->irIndex = request.irIndex;
    juce::AudioBuffer<float> working;
    int generation = -1;
    userSource (slot, sampleRate, *snapshot, working, generation);
    // Without playable audio this hands over a null kernel, which replaces the slot's previous
    // one.
    handoffs[s]->write (finish (request, sampleRate, *snapshot, working));
    publish (slot, std::move (snapshot));
    return generation;
}

IrHandoff::Kernel IrLibrary::finish (const Request& request, double sampleRate, Display& snapshot,
                                     juce::AudioBuffer<float>& working)
{
    // userSource has already set the status and message for this case, so they stay as they are.
    if (working.getNumSamples() == 0)
        return {};
    if (!ir::shapeResponse (working, request, sampleRate, snapshot.sourceSampleRate))
    {
        snapshot.status = Display::invalid;
        snapshot.message = "Invalid impulse response";
        return {};
    }
    // Analysis comes first because the kernel takes over the buffer.
    ir::analyse (working, sampleRate, snapshot);
    // The kernel's spectra are computed here, never on the audio thread.
    return dsp::ConvolutionKernel::build (std::move (working), sampleRate);
}

void IrLibrary::userSource (int slot, double sampleRate, Display& snapshot, juce::AudioBuffer<float>& working,
                            int& generation)
{
    snapshot.group = ir::userGroup;

    SharedBuffer audio;
    double fileRate = 0.0;
    bool missing = false;
    {
        // Name, generation and audio are read under one lock so that they belong to the same load.
        // The slow resampling happens after it is released.
        const std::lock_guard<std::mutex> lock (slotMutex);
        const auto& user = userSlots[static_cast<size_t> (slot)];
        snapshot.name = user.name;
        generation = user.generation;
        missing = user.missing;
        if (user.hasAudio())
        {
            audio = user.audio;
            fileRate = user.sampleRate;
        }
    }

    if (audio == nullptr)
    {
        snapshot.status = missing ? Display::missing : Display::noFile;
        snapshot.message = missing ? "File not found: load it again to relink" : "No file loaded";
        return;
    }

    snapshot.status = Display::userFile;
    snapshot.sourceSampleRate = fileRate;

    auto& cache = resampleCaches[static_cast<size_t> (slot)];
    // A change of length or normalisation alone reuses the resampled audio; a new generation or
    // engine rate does not.
    if (cache.userGeneration != generation || cache.sampleRate != roundedRate (sampleRate) ||
        cache.audio.getNumSamples() == 0)
    {
        cache.audio = ir::resample (*audio, fileRate, sampleRate);
        cache.userGeneration = generation;
        cache.sampleRate = roundedRate (sampleRate);
    }
    // Shaping works on a copy, which leaves the cached audio at full length for the next request.
    working.makeCopyOf (cache.audio);
}

void IrLibrary::publish (int slot, std::shared_ptr<const Display> snapshot)
{
    {
        const std::lock_guard<std::mutex> lock (displayMutex);
        // The swap leaves the old display in the parameter, so it is released after the lock, not
        // under it.
        std::swap (displays[static_cast<size_t> (slot)], snapshot);
    }
    completedBuildCount.fetch_add (1);
}
} // namespace cindral
