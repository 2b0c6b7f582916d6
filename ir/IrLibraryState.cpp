// User files and the "UserIRs" section of the state and of presets.
#include "ir/IrLibrary.h"

#include "ir/Catalogue.h"
#include "ir/EmbeddedIr.h"
#include "ir/IrFile.h"
#include "presets/StateNames.h"

namespace cindral
{
namespace
{
    namespace names = qrl::state::userIrs;

    const char* slotLetter (int slot) { return slot == 0 ? "A" : "B"; }
} // namespace

juce::String IrLibrary::userName (int slot) const
{
    // The String is copied into the return value while the lock is held, so the caller's copy
    // outlives a later install or restore. clampSlot maps 0 and below to slot 0 and everything
    // else to slot 1.
    const std::lock_guard<std::mutex> lock (slotMutex);
    return userSlots[static_cast<size_t> (clampSlot (slot))].name;
}

juce::String IrLibrary::userPath (int slot) const
{
    const std::lock_guard<std::mutex> lock (slotMutex);
    return userSlots[static_cast<size_t> (clampSlot (slot))].path;
}

bool IrLibrary::hasUserIr (int slot) const
{
    const std::lock_guard<std::mutex> lock (slotMutex);
    return userSlots[static_cast<size_t> (clampSlot (slot))].hasAudio();
}

// True only after readState found neither usable embedded data nor a readable file. A successful
// install clears it, and a slot that was simply never filled is not missing.
bool IrLibrary::isUserMissing (int slot) const
{
    const std::lock_guard<std::mutex> lock (slotMutex);
    return userSlots[static_cast<size_t> (clampSlot (slot))].missing;
}

bool IrLibrary::loadUserFile (int slot, const juce::File& file, juce::String& error)
{
    PreparedUserIr prepared;
    // Reading and encoding finish before the slot is touched, which is what leaves the old IR in
    // place on failure.
    if (!prepareUserFile (file, prepared, error))
        return false;
    installUserFile (slot, std::move (prepared));
    return true;
}

bool IrLibrary::prepareUserFile (const juce::File& file, PreparedUserIr& prepared, juce::String& error)
{
    if (!ir::readIrFile (file, prepared.audio, prepared.sampleRate, error))
        return false;
    // The encoded text can be empty; writeState then leaves out the data property and a restore
    // depends on the path alone.
    const auto embedded = ir::encodeEmbeddedIr (prepared.audio, prepared.sampleRate);
    prepared.encodedData = embedded.encodedData;
    prepared.scale = embedded.scale;
    prepared.path = file.getFullPathName();
    return true;
}

void IrLibrary::installUserFile (int slot, PreparedUserIr prepared)
{
    // Allocated before the lock is taken, so the critical section only swaps and assigns fields.
    auto shared = std::make_shared<const juce::AudioBuffer<float>> (std::move (prepared.audio));
    {
        const std::lock_guard<std::mutex> lock (slotMutex);
        auto& user = userSlots[static_cast<size_t> (clampSlot (slot))];
        // The swap leaves the previous audio in `shared`, which lives outside the locked block, so
        // this reference to it is dropped after the mutex is released. A builder still holding its
        // own copy of the pointer keeps that buffer alive.
        std::swap (user.audio, shared);
        user.sampleRate = prepared.sampleRate;
        user.name = ir::userIrDisplayName (prepared.path);
        user.path = prepared.path;
        user.encodedData = prepared.encodedData;
        user.scale = prepared.scale;
        user.missing = false;
        // Build records and the resample cache carry the generation they were made from, so even
        // reloading the same path has to yield a new number.
        ++user.generation;
    }
    // Called after the lock's scope ends, so the woken builder does not run straight into a held
    // mutex.
    notify();
}

void IrLibrary::writeState (juce::ValueTree& parent) const
{
    // Every section goes, not just the first: a second one left behind would be
    // saved again and could be read instead of the fresh one.
    for (auto stale = parent.getChildWithName (names::section); stale.isValid();
         stale = parent.getChildWithName (names::section))
        parent.removeChild (stale, nullptr);

    juce::ValueTree section (names::section);
    {
        // One lock spans both slots, so the saved section describes a single moment.
        const std::lock_guard<std::mutex> lock (slotMutex);
        for (int slot = 0; slot < 2; ++slot)
        {
            const auto& user = userSlots[static_cast<size_t> (slot)];
            // A missing slot has a name but no audio and is still written, so its name and path
            // survive another save. Only a slot with neither is skipped.
            if (user.name.isEmpty() && !user.hasAudio())
                continue;

            juce::ValueTree child (names::slot);
            child.setProperty (names::index, slot, nullptr);
            child.setProperty (names::name, user.name, nullptr);
            child.setProperty (names::path, user.path, nullptr);
            child.setProperty (names::rate, user.sampleRate, nullptr);
            child.setProperty (names::scale, static_cast<double> (user.scale), nullptr);
            if (user.encodedData.isNotEmpty())
                child.setProperty (names::data, user.encodedData, nullptr);
            section.appendChild (child, nullptr);
        }
    }
    parent.appendChild (section, nullptr);
}

void IrLibrary::readState (const juce::ValueTree& parent)
{
    // Decoding and file reading happen on this local pair without the lock. Both live slots are
    // replaced at the end, so a slot that the section does not mention, or a parent without a
    // section, ends up empty.
    std::array<UserSlot, 2> restored;

    const auto section = parent.getChildWithName (names::section);
    for (const auto& child : section)
    {
        const int index = child.getProperty (names::index, -1);
        if (index != 0 && index != 1)
            continue;

        auto& user = restored[static_cast<size_t> (index)];
        // If two children carry the same index the later one wins outright; the reset keeps audio
        // or a missing flag from the earlier one from leaking into it.
        user = UserSlot{};
        user.name = child.getProperty (names::name).toString();
        user.path = child.getProperty (names::path).toString();
        user.scale = static_cast<float> (static_cast<double> (child.getProperty (names::scale, 1.0)));
        user.encodedData = child.getProperty (names::data).toString();

        juce::AudioBuffer<float> audio;
        double sampleRate = 0.0;
        juce::String ignoredError;
        // Embedded data is tried first, so the file on disk is opened only when decoding fails and
        // a path is known.
        if (ir::decodeEmbeddedIr (user.encodedData, user.scale, audio, sampleRate) ||
            (user.path.isNotEmpty() && ir::readIrFile (juce::File (user.path), audio, sampleRate, ignoredError)))
        {
            user.audio = std::make_shared<const juce::AudioBuffer<float>> (std::move (audio));
            // The rate comes from the decoder or the file reader; the saved rate property is not
            // consulted.
            user.sampleRate = sampleRate;
        }
        else
        {
            // Name, path and encoded data stay in the slot, so the next writeState saves them
            // again and loadNotes can name the IR.
            user.missing = true;
        }
    }

    {
        const std::lock_guard<std::mutex> lock (slotMutex);
        for (size_t slot = 0; slot < 2; ++slot)
        {
            // Counting on from the live slot avoids reusing a number: a slot at generation 3
            // becomes 4, whereas the fresh value 0 could match an older build.
            restored[slot].generation = userSlots[slot].generation + 1;
            std::swap (userSlots[slot], restored[slot]);
        }
    }
    notify();
}

juce::ValueTree IrLibrary::captureExtras() const
{
    juce::ValueTree extras (qrl::state::presetFile::extras);
    writeState (extras);

    // A slot too large to embed travels as the file itself, packed by the preset code.
    for (auto child : extras.getChildWithName (names::section))
    {
        if (child.hasType (names::slot) && !child.hasProperty (names::data) &&
            child.getProperty (names::path).toString().isNotEmpty())
        {
            // Gives the resource an id per slot, such as "ir.0" for slot 0.
            child.setProperty (qrl::state::resource::id, "ir." + child.getProperty (names::index).toString(), nullptr);
            child.setProperty (qrl::state::resource::path, child.getProperty (names::path), nullptr);
        }
    }
    return extras;
}

bool IrLibrary::validateExtras (const juce::ValueTree& extras, juce::String& error)
{
    // A preset without the section passes, because the loop then has no children. This is stricter
    // than readState, which skips a child with a bad index, but it checks only type and index, not
    // the audio data or path.
    const auto section = extras.getChildWithName (names::section);
    for (const auto& child : section)
    {
        const int index = child.getProperty (names::index, -1);
        if (!child.hasType (names::slot) || (index != 0 && index != 1))
        {
            error = "The preset's user-IR section is damaged.";
            return false;
        }
    }
    return true;
}

void IrLibrary::applyExtras (const juce::ValueTree& extras, juce::ValueTree& stateTree)
{
    // ValueTree handles share their data, so a deep copy is needed to keep the path edits below
    // out of the caller's tree.
    auto copy = extras.createCopy();
    for (auto child : copy.getChildWithName (names::section))
        if (child.hasProperty (qrl::state::resource::path))
            child.setProperty (names::path, child.getProperty (qrl::state::resource::path), nullptr);

    // The order matters: writeState saves the live slots, so they must be restored first.
    readState (copy);
    writeState (stateTree);
}

juce::String IrLibrary::extrasFingerprint() const
{
    juce::String fingerprint;
    for (int slot = 0; slot < 2; ++slot)
    {
        juce::String name;
        bool audio = false, missing = false;
        {
            const std::lock_guard<std::mutex> lock (slotMutex);
            const auto& user = userSlots[static_cast<size_t> (slot)];
            name = user.name;
            audio = user.hasAudio();
            missing = user.missing;
        }
        // A slot 0 named Cab with audio and an empty slot 1 give "Cab|10;|00;". Path and
        // generation do not take part.
        fingerprint << name << "|" << (audio ? "1" : "0") << (missing ? "1" : "0") << ";";
    }
    return fingerprint;
}

juce::StringArray IrLibrary::loadNotes() const
{
    juce::StringArray notes;
    for (int slot = 0; slot < 2; ++slot)
    {
        // A missing IR is reported only while the slot's request selects the user choice. No lock
        // is held here, since isUserMissing and userName each take the non-recursive slot mutex
        // themselves.
        if (provider (slot).irIndex != ir::userChoiceIndex || !isUserMissing (slot))
            continue;
        notes.add (juce::String ("IR ") + slotLetter (slot) + " \"" + userName (slot) +
                   "\" is missing: that slot passes the signal through unconvolved until the file is loaded again.");
    }
    return notes;
}
} // namespace cindral
