/*
 * Joins the audio engine, response library, capture slot, presets, A/B snapshots and undo history
 * into one plug-in processor. Audio passes from the host buffer to the tuner tap and then the
 * engine, which gets a fresh parameter snapshot for each block. Settings travel as value trees:
 * presets, undo and A/B each capture and apply them through the functions here. Since the library
 * and capture slot hold data outside the parameters, changes to them are written back to the
 * shared state tree. Latency is reported again wherever the capture or playback format may have
 * changed.
 */
#include "core/CindralProcessor.h"

#include "content/FactoryPresets.h"
#include "core/HostChannels.h"
#include "core/Parameters.h"
#include "core/SettingsSnapshot.h"
#include "presets/ParameterGesture.h"
#include "presets/PresetManager.h"
#include "presets/StateNames.h"

#include <cindral_product.h>

namespace cindral
{
namespace
{
    qrl::presets::ProductInfo productInfo()
    {
        return { product::id, product::name, product::displayName, product::company, product::version };
    }
} // namespace

CindralProcessor::CindralProcessor()
    : qrl::ProcessorBase (createParameterLayout(), productInfo())
    , library (engine.irHandoff (0), engine.irHandoff (1), [this] (int slot) { return raw.irRequest (slot); })
    , compare (
          parameters, [this] { return captureSettings(); },
          [this] (const juce::ValueTree& tree) { applySettings (tree); })
{
    // Comes before the presets, history and engine are set up, because the library's callback and
    // the parameter snapshots read through raw.
    raw.lookUp (parameters);
    initialisePresets (factoryPresets(), presetHooks(), juce::File());

    // An undo point is the settings plus the A/B section.
    history = std::make_unique<UndoHistory> (
        *this,
        [this]
        {
            juce::ValueTree point ("UndoPoint");
            point.appendChild (captureSettings(), nullptr);
            // The section is left out while B has never been set. Restoring such a point hands
            // restoreSection an invalid tree, which deletes the section, so undoing the first
            // switch to B makes B unset again.
            if (const auto section = compare.section(); section.isValid())
                point.appendChild (section.createCopy(), nullptr);
            return point;
        },
        [this] (const juce::ValueTree& point)
        {
            applySettings (point.getChildWithName (qrl::state::snapshot::section));
            compare.restoreSection (point.getChildWithName (qrl::state::abCompare::section));
        });
    // Provisional format, so that a latency can be reported before the host has called
    // prepareToPlay, which replaces these values.
    engine.prepare (48000.0, 512);
    reportLatency();
    retiredCaptures.startTimer (250);
    midiPoll.startTimer (10);
}

CindralProcessor::~CindralProcessor()
{
    *alive = false;
    // A file still loading is waited for: the pool's own destructor gives up
    // after a few seconds and kills its thread.
    if (userIrLoader != nullptr)
        userIrLoader->removeAllJobs (true, -1);
}

void CindralProcessor::reportLatency()
{
    // A capture made at another sample rate adds the delay of its rate conversion.
    const int total = engine.latencySamples() + captureSlot.latencySamples();
    // Tells the host only about a real change, since this is called after many actions that leave
    // the latency as it was.
    if (total != getLatencySamples())
        setLatencySamples (total);
}

qrl::presets::Hooks CindralProcessor::presetHooks()
{
    qrl::presets::Hooks hooks;
    hooks.captureExtras = [this]
    {
        auto extras = library.captureExtras();
        captureSlot.writeState (extras);
        return extras;
    };
    hooks.validateExtras = [] (const juce::ValueTree& extras, juce::String& message)
    { return IrLibrary::validateExtras (extras, message); };
    hooks.applyExtras = [this] (const juce::ValueTree& extras)
    {
        library.applyExtras (extras, parameters.state);
        captureSlot.readState (extras);
        // The slot reads from the preset's extras, so the live state has to be rewritten to name
        // the same capture.
        captureSlot.writeState (parameters.state);
        reportLatency();
    };
    hooks.extrasFingerprint = [this]
    {
        auto fingerprint = library.extrasFingerprint();
        // A missing capture counts too, so settings that name a file that was not found still
        // differ from settings with no capture.
        if (captureSlot.isLoaded() || captureSlot.isMissing())
            fingerprint << "|capture:" << captureSlot.path();
        return fingerprint;
    };
    hooks.loadNotes = [this] { return library.loadNotes(); };
    hooks.beforeApply = [this]
    {
        // The hooks are handed over in the constructor before the history is created, hence the
        // null test.
        if (history != nullptr)
            history->beginWhole();
    };
    hooks.afterApply = [this]
    {
        if (history != nullptr)
            history->endWhole();
    };
    hooks.categoryOrder = factoryCategoryOrder();
    return hooks;
}

void CindralProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // The rate is set before the wait, so that any work it starts in the library is waited for.
    // The result is kept for responsesInstalled.
    library.setSampleRate (sampleRate);
    builtBeforePrepare = library.waitUntilIdle();
    engine.setParameters (raw.snapshot());
    captureSlot.setPlaybackFormat (sampleRate, maximumBlockSize);
    engine.prepare (sampleRate, maximumBlockSize);
    tunerTap->prepare (sampleRate);
    // Last, because both parts of the sum depend on the format just given to the engine and the
    // capture slot.
    reportLatency();
}

void CindralProcessor::reset() { engine.reset(); }

void CindralProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    midiInbox.collect (midi);
    const juce::ScopedNoDenormals noDenormals;

    const int ins = getTotalNumInputChannels();
    prepareHostChannels (buffer, ins, getTotalNumOutputChannels());

    // Taken ahead of the engine, so the tuner receives the unprocessed input. Without an input
    // channel there is no pointer to read.
    if (ins > 0)
        tunerTap->push (buffer.getReadPointer (0), buffer.getNumSamples());

    engine.setParameters (raw.snapshot());
    engine.process (buffer, ins == 1);

    // The engine has already run, so its state keeps moving while the output is silent. The atomic
    // flag mirrors the setting in the state tree, which the audio thread should not read; relaxed
    // order is enough because no other data depends on it.
    if (muteWhileTuning.load (std::memory_order_relaxed) && tunerTap->isActive())
        buffer.clear();
}

bool CindralProcessor::responsesInstalled()
{
    return builtBeforePrepare && engine.irHandoff (0).state() == IrHandoff::empty &&
           engine.irHandoff (1).state() == IrHandoff::empty;
}

double CindralProcessor::getTailLengthSeconds() const { return library.tailLengthSeconds(); }

void CindralProcessor::setStateInformation (const void* data, int size)
{
    // Loading a session must not become an undo step. The base class call goes first, since
    // everything after it reads from parameters.state.
    const UndoHistory::Suspension notRecorded (*history);
    qrl::ProcessorBase::setStateInformation (data, size);
    library.readState (parameters.state);
    captureSlot.readState (parameters.state);
    reportLatency();
    muteWhileTuning.store (tuner::mutes (parameters.state), std::memory_order_relaxed);
    midiLearn.readState();
}

void CindralProcessor::handleMidi()
{
    midiInbox.drain (
        [this] (const MidiInbox::Event& event)
        {
            // Covers both kinds of event, so a controller sweep does not fill the undo history. A
            // program change then enters setCurrentProgram, which suspends again, so suspensions
            // have to nest.
            const UndoHistory::Suspension notRecorded (*history);
            if (event.kind == MidiInbox::Event::programChange)
                setCurrentProgram (event.number);
            else
                midiLearn.handleController (event.channel, event.number, event.value);
        });
}

void CindralProcessor::setTunerReference (double hz) { tuner::setReference (parameters.state, hz); }

void CindralProcessor::setTunerMutes (bool shouldMute)
{
    tuner::setMutes (parameters.state, shouldMute);
    muteWhileTuning.store (shouldMute, std::memory_order_relaxed);
}

void CindralProcessor::setCurrentProgram (int index)
{
    const UndoHistory::Suspension notRecorded (*history);
    qrl::ProcessorBase::setCurrentProgram (index);
}

bool CindralProcessor::loadUserIr (int slot, const juce::File& file, juce::String& error)
{
    IrLibrary::PreparedUserIr prepared;
    // On failure error is filled in and neither the slot nor the history has been touched.
    if (!IrLibrary::prepareUserFile (file, prepared, error))
        return false;
    installUserIr (slot, std::move (prepared));
    return true;
}

void CindralProcessor::loadUserIrInBackground (int slot, const juce::File& file, UserIrDone done)
{
    // Created on first use, with a single thread so that files are prepared one after another in
    // the order requested.
    if (userIrLoader == nullptr)
        userIrLoader = std::make_unique<juce::ThreadPool> (1);
    // Shared ownership keeps the job copyable, as std::function requires, and carries the result
    // from the loader thread to the message thread.
    auto prepared = std::make_shared<IrLibrary::PreparedUserIr>();
    userIrLoader->addJob (
        [this, slot, file, prepared, token = alive, done = std::move (done)]() mutable
        {
            juce::String error;
            const auto ok = IrLibrary::prepareUserFile (file, *prepared, error);
            juce::MessageManager::callAsync (
                [this, slot, ok, error, prepared, token, done = std::move (done)]
                {
                    // This callback can run after the destructor has set the flag to false. The
                    // token is checked before any member is used, and in that case done is not
                    // called either.
                    if (!*token)
                        return;
                    if (ok)
                        installUserIr (slot, std::move (*prepared));
                    if (done)
                        done (ok, error);
                });
        });
}

void CindralProcessor::installUserIr (int slot, IrLibrary::PreparedUserIr prepared)
{
    history->recordWhole (
        [&]
        {
            // The file is installed and written to the state before the parameter switches to it.
            // Slot 0 belongs to "irA", any other value to "irB", and the choice index is converted
            // to the 0 to 1 range that parameters take.
            library.installUserFile (slot, std::move (prepared));
            library.writeState (parameters.state);
            if (auto* choice = parameters.getParameter (slot == 0 ? "irA" : "irB"))
                qrl::setAsGesture (*choice, choice->convertTo0to1 (static_cast<float> (ir::choice::userFile)));
        });
}

bool CindralProcessor::loadCapture (const juce::File& file, juce::String& error)
{
    bool loaded = false;
    history->recordWhole (
        [&]
        {
            // This return leaves only the lambda; loaded stays false and becomes the result of
            // loadCapture.
            if (!captureSlot.loadFile (file, error))
                return;
            captureSlot.writeState (parameters.state);
            reportLatency();
            // Values are normalised, so below 0.5 means off. A switch that is already on gets no
            // needless gesture.
            if (auto* on = parameters.getParameter ("captureOn"); on != nullptr && on->getValue() < 0.5f)
                qrl::setAsGesture (*on, 1.0f);
            loaded = true;
        });
    return loaded;
}

void CindralProcessor::clearCapture()
{
    captureSlot.clear();
    captureSlot.writeState (parameters.state);
    reportLatency();
}

// The settings carry the capture too, so that undo and A/B bring back what played.
juce::ValueTree CindralProcessor::captureSettings()
{
    auto snapshot = settings::capture (parameters, library, presets.get());
    captureSlot.writeState (snapshot);
    return snapshot;
}

void CindralProcessor::applySettings (const juce::ValueTree& snapshot)
{
    settings::apply (snapshot, parameters, library, presets.get());
    // Without this, a tree that is no snapshot would look like settings without a capture and
    // could unload the one in use.
    if (!settings::isSnapshot (snapshot))
        return;
    // Writes out the present capture in the same form as the snapshot, so that the two sections
    // can be compared. The slot is read again only when they differ, which spares a reload when
    // undo or A/B changes nothing but parameters. If neither tree has the section, the two invalid
    // trees count as equal.
    juce::ValueTree present (qrl::state::snapshot::section);
    captureSlot.writeState (present);
    const auto wanted = snapshot.getChildWithName (capture::CaptureSlot::sectionType);
    if (!wanted.isEquivalentTo (present.getChildWithName (capture::CaptureSlot::sectionType)))
    {
        captureSlot.readState (snapshot);
        captureSlot.writeState (parameters.state);
        reportLatency();
    }
}

void CindralProcessor::selectSnapshot (int slot)
{
    // Wrapped as a whole because one switch changes many parameters and the A/B section together,
    // and an undo point holds both.
    history->recordWhole ([this, slot] { compare.select (slot); });
}

void CindralProcessor::copySnapshot (int from)
{
    history->recordWhole ([this, from] { compare.copy (from); });
}
} // namespace cindral
