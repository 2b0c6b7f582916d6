#pragma once

#include "capture/CaptureSlot.h"
#include "core/AbCompare.h"
#include "core/MidiInbox.h"
#include "core/MidiLearn.h"
#include "core/ProcessorBase.h"
#include "core/RawParameters.h"
#include "core/TunerSettings.h"
#include "core/UndoHistory.h"
#include "dsp/Engine.h"
#include "dsp/TunerTap.h"
#include "ir/IrLibrary.h"

#include <atomic>
#include <functional>
#include <memory>

namespace cindral
{
class CindralProcessor : public qrl::ProcessorBase
{
public:
    CindralProcessor();
    ~CindralProcessor() override;

    // Host preparation thread, audio stopped.
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void reset() override;

    // Audio thread.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using qrl::ProcessorBase::processBlock;

    // Defined in the editor's layer (editor/CreateEditor.cpp).
    juce::AudioProcessorEditor* createEditor() override;

    // Program changes load factory presets, learned controllers move parameters.
    bool acceptsMidi() const override { return true; }
    // Message thread: acts on the MIDI the audio thread collected, as the host's
    // own program change and automation would (no undo steps). The processor's
    // timer calls it every 10 ms.
    void handleMidi();
    // Message thread: the controller bindings of MIDI learn.
    MidiLearn& getMidiLearn() noexcept { return midiLearn; }

    // Message thread, after prepareToPlay and before the next block: whether the
    // engine already plays every response the IR library was asked for. False
    // when the builder did not finish within its wait, or when a response
    // arrived after the engine was prepared (the first block would then take
    // it and sound different from a render that had it from the start).
    bool responsesInstalled();

    // Any thread: the longer of the two built responses.
    double getTailLengthSeconds() const override;

    // Message thread: the base restore, then the user IRs of the restored tree
    // (also when the base ignored the chunk). Not recorded in the undo history.
    void setStateInformation (const void* data, int size) override;

    // A host's program change, which the undo history leaves out like automation.
    void setCurrentProgram (int index) override;

    // Message thread, the IR slot cards' load path: loads the file into slot 0
    // (IR A) or 1 (IR B) and selects "User File" there as one host gesture. On
    // failure returns false with the library's message and changes nothing.
    // One undo step.
    bool loadUserIr (int slot, const juce::File& file, juce::String& error);

    // Message thread: loadUserIr with the reading and encoding on a worker
    // thread; the slot, state and parameter change land on the message thread
    // exactly as loadUserIr makes them, then done runs there with the result.
    // Nothing lands (and done is not called) once the processor is gone.
    using UserIrDone = std::function<void (bool loaded, const juce::String& error)>;
    void loadUserIrInBackground (int slot, const juce::File& file, UserIrDone done);

    // Message thread: loads a capture file to play in place of the amp model and
    // switches "Capture" on, as one undo step. On failure returns false with the
    // reason and changes nothing.
    bool loadCapture (const juce::File& file, juce::String& error);
    // Message thread: stops playing the capture (the file is forgotten).
    void clearCapture();
    // Message thread: the loaded capture, for the editor.
    capture::CaptureSlot& getCapture() noexcept { return captureSlot; }

    // Message thread: the A/B comparison; selecting and copying are undo steps.
    int selectedSnapshot() const { return compare.selected(); }
    void selectSnapshot (int slot);
    void copySnapshot (int from);

    // The undo history; it lives as long as the processor. Message thread.
    UndoHistory& getHistory() noexcept { return *history; }

    // Any thread: what the IR builder is asked to play in slot 0 or 1.
    IrRequest irRequest (int slot) const noexcept { return raw.irRequest (slot); }

    // The tuner's copy of the input; the editor activates it while the tuner is shown.
    dsp::TunerTap& getTunerTap() noexcept { return *tunerTap; }
    // Message thread: the tuner's reference pitch (430..450 Hz) and whether the
    // output is muted while the tuner is shown; both are kept in the state.
    double tunerReference() const { return tuner::reference (parameters.state); }
    void setTunerReference (double hz);
    bool tunerMutes() const { return tuner::mutes (parameters.state); }
    void setTunerMutes (bool shouldMute);

    // For the editor's meters, status view and IR displays.
    Engine& getEngine() noexcept { return engine; }
    IrLibrary& getLibrary() noexcept { return library; }

private:
    void reportLatency();
    qrl::presets::Hooks presetHooks();
    juce::ValueTree captureSettings();
    void applySettings (const juce::ValueTree& snapshot);
    void installUserIr (int slot, IrLibrary::PreparedUserIr prepared);

    RawParameters raw;
    Engine engine;
    bool builtBeforePrepare = false; // the IR library went idle within prepareToPlay's wait
    IrLibrary library;
    capture::CaptureSlot captureSlot{ engine.captureStage() };
    AbCompare compare;
    std::unique_ptr<UndoHistory> history;
    std::unique_ptr<dsp::TunerTap> tunerTap = std::make_unique<dsp::TunerTap>();
    std::atomic<bool> muteWhileTuning{ false };
    MidiInbox midiInbox;
    MidiLearn midiLearn{ parameters };
    static_assert (std::atomic<bool>::is_always_lock_free);

    // Set false when the processor goes; loads finishing later check it on the message thread.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    // Made on the first background load. Last, so that it is destroyed first:
    // it waits for a load still being read.
    std::unique_ptr<juce::ThreadPool> userIrLoader;

    // Releases capture networks the audio thread has finished with.
    struct RetiredCaptures : juce::Timer
    {
        explicit RetiredCaptures (capture::CaptureSlot& slotToCollect)
            : slot (slotToCollect)
        {
        }
        void timerCallback() override { slot.collect(); }
        capture::CaptureSlot& slot;
    } retiredCaptures{ captureSlot };

    struct MidiPoll : juce::Timer
    {
        explicit MidiPoll (CindralProcessor& owner)
            : processor (owner)
        {
        }
        void timerCallback() override { processor.handleMidi(); }
        CindralProcessor& processor;
    } midiPoll{ *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CindralProcessor)
};
} // namespace cindral
