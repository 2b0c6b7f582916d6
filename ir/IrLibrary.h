#pragma once

#include "dsp/IrHandoff.h"
#include "ir/FactoryCache.h"
#include "ir/IrDisplay.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace cindral
{
// The two impulse-response slots of the cabinet: builds each slot's response
// (factory synthesis or the user file) for the engine's rate on its own thread,
// hands it to the engine through the slot's IrHandoff and publishes an analysis
// snapshot for the editor.
//
// Threads:
// - builder thread ("QRL Cindral IR builder", low priority): everything that
//   synthesises, resamples, shapes, analyses and hands off; calls the request provider.
// - preparation thread: setSampleRate, waitUntilIdle.
// - message thread (or the host's state thread): user files, state, preset extras.
// - any thread: display, tailLengthSeconds, the counters.
// The slot mutex guards the user slots, the display mutex the two snapshots; no
// code holds both, and the builder holds the slot mutex only to copy a slot.
class IrLibrary : private juce::Thread
{
public:
    using Request = IrRequest;
    using Display = IrDisplay;

    // Returns the request of slot 0 (IR A) or 1 (IR B). Called on the builder
    // thread and by loadNotes on the message thread, so it must only read
    // thread-safe values (parameter atomics).
    using RequestProvider = std::function<Request (int slot)>;

    // Message thread (processor constructor). The hand-off records must outlive
    // the library. Starts the builder, which idles until a sample rate is set.
    IrLibrary (IrHandoff& slotA, IrHandoff& slotB, RequestProvider requestProvider);

    // Message thread. Stops the builder (waiting up to 10000 ms), then frees everything.
    ~IrLibrary() override;

    // Preparation thread: the engine rate for every following build; wakes the builder.
    void setSampleRate (double sampleRate);

    // Preparation thread: returns once the builder has made two idle passes since
    // the call (so every slot is built for the present requests and rate), or
    // false after 20000 ms.
    bool waitUntilIdle();

    // Any thread: whether a sample rate has been set (nothing is built before).
    bool hasSampleRate() const noexcept { return engineSampleRate.load() > 0.0; }

    // Any thread: the latest snapshot of a slot (clamped to 0..1); never null.
    std::shared_ptr<const Display> display (int slot) const;

    // Any thread: the longer of the two responses in seconds, 0 when neither has one.
    double tailLengthSeconds() const;

    // Message thread: the user slot's display name, whether it holds audio, and
    // whether a restore could not find its file.
    juce::String userName (int slot) const;
    // The path the user slot was loaded from (empty when it holds none).
    juce::String userPath (int slot) const;
    bool hasUserIr (int slot) const;
    bool isUserMissing (int slot) const;

    // Message thread: reads and checks the file, embeds it and replaces the
    // slot's user IR. On failure returns false with the message in `error`
    // and leaves the slot as it was. The two halves of it follow.
    bool loadUserFile (int slot, const juce::File& file, juce::String& error);

    // A user file read, checked and encoded for embedding, ready for a slot.
    struct PreparedUserIr
    {
        juce::AudioBuffer<float> audio;
        double sampleRate = 0.0;
        juce::String path, encodedData;
        float scale = 1.0f;
    };
    // Any thread (touches no library state): the slow half of loadUserFile.
    static bool prepareUserFile (const juce::File& file, PreparedUserIr& prepared, juce::String& error);
    // Message thread: the prepared file replaces the slot's user IR.
    void installUserFile (int slot, PreparedUserIr prepared);

    // Message thread: replaces the parent's "UserIRs" child with the present user slots.
    void writeState (juce::ValueTree& parent) const;

    // Message thread: rebuilds both user slots from the parent's "UserIRs" child
    // (from embedded data, else the file path, else marked missing).
    void readState (const juce::ValueTree& parent);

    // Preset hooks, message thread.
    juce::ValueTree captureExtras() const;
    static bool validateExtras (const juce::ValueTree& extras, juce::String& error);
    // Restores the user slots from a preset's extras, then writes them into the
    // processor's parameter state tree.
    void applyExtras (const juce::ValueTree& extras, juce::ValueTree& stateTree);
    juce::String extrasFingerprint() const;
    juce::StringArray loadNotes() const;

    // Any thread: builds completed and idle passes so far.
    int completedBuilds() const noexcept { return completedBuildCount.load(); }
    int idlePasses() const noexcept { return idlePassCount.load(); }

private:
    struct UserSlot
    {
        std::shared_ptr<const juce::AudioBuffer<float>> audio; // null when the slot holds none
        double sampleRate = 0.0;
        juce::String name, path, encodedData;
        float scale = 1.0f;
        bool missing = false;
        int generation = 0;

        bool hasAudio() const noexcept { return audio != nullptr && audio->getNumSamples() > 0; }
    };

    struct LastBuilt
    {
        Request request{ -1, 1.0f, 0 };
        double sampleRate = 0.0;
        int userGeneration = -1;
        bool valid = false;
    };

    struct ResampleCache
    {
        int userGeneration = -1;
        int sampleRate = 0;
        juce::AudioBuffer<float> audio;
    };

    using SharedBuffer = std::shared_ptr<const juce::AudioBuffer<float>>;

    void run() override;
    bool buildIfChanged (int slot, double sampleRate);
    // Returns the user generation the build used (-1 for a factory entry).
    int buildSlot (int slot, const Request& request, double sampleRate);
    // Shapes and analyses a slot's source and builds its kernel; null when there is nothing to play.
    static IrHandoff::Kernel finish (const Request& request, double sampleRate, Display& snapshot,
                                     juce::AudioBuffer<float>& working);
    void userSource (int slot, double sampleRate, Display& display, juce::AudioBuffer<float>& working, int& generation);
    void publish (int slot, std::shared_ptr<const Display> snapshot);

    static int clampSlot (int slot) noexcept { return slot <= 0 ? 0 : 1; }

    std::array<IrHandoff*, 2> handoffs;
    RequestProvider provider;
    std::atomic<double> engineSampleRate{ 0.0 };
    std::atomic<int> idlePassCount{ 0 }, completedBuildCount{ 0 };

    mutable std::mutex slotMutex;
    std::array<UserSlot, 2> userSlots;

    mutable std::mutex displayMutex;
    std::array<std::shared_ptr<const Display>, 2> displays;

    // Builder thread only.
    std::array<LastBuilt, 2> lastBuilt;
    // What each slot holds of the process-wide factory cache (ir/FactoryCache.h).
    std::array<SharedBuffer, 2> heldResponses;
    std::array<ir::factoryCache::SharedBuild, 2> heldBuilds;
    std::array<ResampleCache, 2> resampleCaches;
};
} // namespace cindral
