#include "ir/IrLibrary.h"

#include "ir/Catalogue.h"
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
    constexpr int stopTimeoutMs = 10000;

    int roundedRate (double sampleRate) { return static_cast<int> (std::lround (sampleRate)); }
} // namespace

IrLibrary::IrLibrary (IrHandoff& slotA, IrHandoff& slotB, RequestProvider requestProvider)
    : juce::Thread ("QRL Cindral IR builder")
    , handoffs{ &slotA, &slotB }
    , provider (std::move (requestProvider))
{
    displays[0] = std::make_shared<const Display>();
    displays[1] = std::make_shared<const Display>();
    startThread (juce::Thread::Priority::low);
}

IrLibrary::~IrLibrary() { stopThread (stopTimeoutMs); }

void IrLibrary::setSampleRate (double sampleRate)
{
    engineSampleRate.store (sampleRate);
    notify();
}

bool IrLibrary::waitUntilIdle()
{
    const int target = idlePassCount.load() + 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (waitTimeoutMs);
    while (idlePassCount.load() < target)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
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
        if (sampleRate > 0.0)
            for (int slot = 0; slot < 2 && !threadShouldExit(); ++slot)
                rebuilt = buildIfChanged (slot, sampleRate) || rebuilt;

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
    int generation = -1;
    if (!ir::isFactoryChoice (request.irIndex))
    {
        const std::lock_guard<std::mutex> lock (slotMutex);
        generation = userSlots[static_cast<size_t> (slot)].generation;
    }

    auto& last = lastBuilt[static_cast<size_t> (slot)];
    if (last.valid && last.request == request && last.sampleRate == sampleRate && last.userGeneration == generation)
        return false;

    last.userGeneration = buildSlot (slot, request, sampleRate);
    last.request = request;
    last.sampleRate = sampleRate;
    last.valid = true;
    return true;
}

int IrLibrary::buildSlot (int slot, const Request& request, double sampleRate)
{
    auto snapshot = std::make_shared<Display>();
    snapshot->irIndex = request.irIndex;

    juce::AudioBuffer<float> working;
    int generation = -1;

    if (ir::isFactoryChoice (request.irIndex))
    {
        const auto& entry = ir::catalogue()[static_cast<size_t> (ir::catalogueIndexForChoice (request.irIndex))];
        working.makeCopyOf (*factoryResponse (request.irIndex, sampleRate));
        snapshot->status = Display::factory;
        snapshot->name = entry.name;
        snapshot->group = entry.group;
        snapshot->sourceSampleRate = sampleRate;
    }
    else
    {
        userSource (slot, sampleRate, *snapshot, working, generation);
    }

    if (working.getNumSamples() > 0)
    {
        if (ir::shapeResponse (working, request, sampleRate, snapshot->sourceSampleRate))
        {
            ir::analyse (working, sampleRate, *snapshot);
        }
        else
        {
            working.setSize (0, 0);
            snapshot->status = Display::invalid;
            snapshot->message = "Invalid impulse response";
        }
    }

    // The kernel's spectra are computed here, never on the audio thread.
    auto kernel = working.getNumSamples() > 0 ? dsp::ConvolutionKernel::build (std::move (working), sampleRate)
                                              : IrHandoff::Kernel();
    handoffs[static_cast<size_t> (slot)]->write (std::move (kernel));

    publish (slot, std::move (snapshot));
    return generation;
}

IrLibrary::SharedBuffer IrLibrary::factoryResponse (int choiceIndex, double sampleRate)
{
    const FactoryKey key{ choiceIndex, roundedRate (sampleRate) };
    if (const auto found = factoryCache.find (key); found != factoryCache.end())
        return found->second;

    auto shared =
        std::make_shared<const juce::AudioBuffer<float>> (ir::synthesiseFactoryResponse (choiceIndex, sampleRate));
    factoryCache.emplace (key, shared);
    return shared;
}

void IrLibrary::userSource (int slot, double sampleRate, Display& snapshot, juce::AudioBuffer<float>& working,
                            int& generation)
{
    snapshot.group = ir::userGroup;

    SharedBuffer audio;
    double fileRate = 0.0;
    bool missing = false;
    {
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
    if (cache.userGeneration != generation || cache.sampleRate != roundedRate (sampleRate) ||
        cache.audio.getNumSamples() == 0)
    {
        cache.audio = ir::resample (*audio, fileRate, sampleRate);
        cache.userGeneration = generation;
        cache.sampleRate = roundedRate (sampleRate);
    }
    working.makeCopyOf (cache.audio);
}

void IrLibrary::publish (int slot, std::shared_ptr<const Display> snapshot)
{
    {
        const std::lock_guard<std::mutex> lock (displayMutex);
        std::swap (displays[static_cast<size_t> (slot)], snapshot);
    }
    completedBuildCount.fetch_add (1);
}
} // namespace cindral
