/*
 * Loads, saves, renames, deletes, imports and exports presets as .tlpreset files, keeping the
 * list, the current preset and the favourites in step with the user folder. Saving goes from
 * captureCurrent through stamped and presetToText to an atomic write; load goes the other way and
 * checks the whole file before it touches a parameter. File work comes first, and the current
 * preset and favourites change only once it has succeeded. Operations that change the folder then
 * call rescan, which importPreset needs before it can pass its new key to load.
 */
#include "presets/PresetManager.h"

#include "presets/AtomicFile.h"

#include <cmath>

namespace qrl::presets
{
namespace
{
    // Paths compare the way the file system does: exactly where names are case-sensitive.
    bool samePath (const juce::File& a, const juce::File& b)
    {
        return juce::File::areFileNamesCaseSensitive() ? a.getFullPathName() == b.getFullPathName()
                                                       : a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
    }

    bool isReservedDeviceName (const juce::String& name)
    {
        // The test looks at the part before the first dot, because Windows reserves a device name
        // whatever extension follows: "con.txt" gives the stem "con" and is reserved.
        const auto stem = name.upToFirstOccurrenceOf (".", false, false);
        static const juce::StringArray reserved{ "CON", "PRN", "AUX", "NUL" };
        if (reserved.contains (stem, true))
            return true;

        // COM and LPT count only with one digit from 1 to 9, so "COM1" is reserved while "COM0"
        // and "COM10" are ordinary names.
        if (stem.length() == 4 && (stem.startsWithIgnoreCase ("COM") || stem.startsWithIgnoreCase ("LPT")))
            return stem[3] >= '1' && stem[3] <= '9';

        return false;
    }

    juce::String nameTakenMessage (const juce::String& name)
    {
        return "A user preset named \"" + name + "\" already exists.";
    }

    PresetResult failure (PresetResult::Code code, const juce::String& text) { return { code, text, {} }; }

    const juce::String notListed ("The preset no longer exists.");
} // namespace

juce::String PresetManager::safeFileName (const juce::String& name)
{
    auto result = juce::File::createLegalFileName (sanitiseText (name)).replaceCharacters ("/\\:", "---");

    // Leading dots would make the file hidden on Unix-like systems. The trim inside the loop also
    // removes a space behind a dot, so ". .Pad" ends as "Pad".
    while (result.startsWithChar ('.'))
        result = result.substring (1).trim();

    // Windows drops dots and spaces at the end of a name, so the file on disk would not have the
    // name asked for.
    while (result.endsWithChar ('.') || result.endsWithChar (' '))
        result = result.dropLastCharacters (1);

    result = result.substring (0, 80).trim();

    // Checked after the trimming, which can uncover a reserved name: ".con" becomes "con" here and
    // then "_con".
    if (isReservedDeviceName (result))
        result = "_" + result;

    return result.isEmpty() ? juce::String ("Preset") : result;
}

bool PresetManager::isDirectlyInUserFolder (const juce::File& file) const
{
    // Compares the immediate parent only, so a file in a subfolder is refused. saveTo and remove
    // use this to keep their writes and deletions to the preset folder itself.
    return samePath (file.getParentDirectory(), folder);
}

// Finds a user preset by name, ignoring case; factory presets may share a name with it. The
// pointer leads into listed, so it must not be used after the list has been rebuilt. exceptKey
// leaves one preset out, which lets rename change only the case of a preset's own name.
const PresetEntry* PresetManager::findUserEntryNamed (const juce::String& name, const juce::String& exceptKey) const
{
    for (const auto& entry : listed)
        if (entry.kind == PresetKind::user && entry.key != exceptKey && entry.name.equalsIgnoreCase (name))
            return &entry;
    return nullptr;
}

// Picks a file that doesn't exist yet. Different preset names can give the same safe file name, so
// a name that is free in the list may still be taken on disk: with "Pad.tlpreset" present the
// result is "Pad (2).tlpreset", then "Pad (3).tlpreset". currentFile is the exception, accepted
// although it exists, so that a rename can land on the preset's own file.
juce::File PresetManager::newPresetFile (const juce::String& name, const juce::File& currentFile) const
{
    const auto base = safeFileName (name);
    auto candidate = folder.getChildFile (base + ".tlpreset");
    for (int n = 2; candidate.getFullPathName().isNotEmpty() && candidate.exists() &&
                    !(currentFile != juce::File() && samePath (candidate, currentFile));
         ++n)
        candidate = folder.getChildFile (base + " (" + juce::String (n) + ").tlpreset");
    return candidate;
}

juce::String PresetManager::uniqueImportName (const juce::String& name) const
{
    auto base = sanitiseText (name);
    if (base.isEmpty())
        base = "Imported";

    if (findUserEntryNamed (base, {}) == nullptr)
        return base;

    // Ends because the list is finite. With "Pad" and "Pad (2)" listed, the import is called "Pad
    // (3)".
    for (int n = 2;; ++n)
    {
        const auto candidate = base + " (" + juce::String (n) + ")";
        if (findUserEntryNamed (candidate, {}) == nullptr)
            return candidate;
    }
}

PresetData PresetManager::captureCurrent (const PresetInfo& info) const
{
    PresetData data;
    data.name = info.name;
    data.category = info.category;
    data.description = info.description;
    data.intendedUse = info.intendedUse;
    data.author = info.author;

    // getValue is normalised from 0 to 1, but presets hold real units, the form in which readValue
    // checks them against the parameter's range.
    for (auto* parameter : presetParameters (false))
        data.values[parameter->getParameterID()] = parameter->convertFrom0to1 (parameter->getValue());

    if (hooks.captureExtras)
        if (auto extras = hooks.captureExtras(); extras.isValid())
            data.extras = extras;

    return data;
}

// Sets the owner and format fields just before the data is turned into text, whatever they held
// before. The reader accepts only format 1 and this product's ID, so a preset written without this
// step could be refused on the next load.
PresetData PresetManager::stamped (PresetData data) const
{
    data.product = product.id;
    data.productName = product.displayName;
    data.pluginVersion = product.version;
    data.format = 1;
    return data;
}

// ---- loading user presets

PresetResult PresetManager::load (const juce::String& key)
{
    // Factory keys are resolved by name to an index and handed to loadFactory; the rest of this
    // method deals with files only.
    if (const auto parsed = PresetKey::parse (key); parsed.has_value() && parsed->isFactory())
    {
        const int index = factoryIndexOfName (parsed->name());
        if (index < 0)
            return failure (PresetResult::notFound, "That factory preset no longer exists.");
        return loadFactory (index);
    }

    const auto* found = findEntry (key);
    if (found == nullptr)
        return failure (PresetResult::notFound, "The preset file no longer exists.");
    // A copy, because hooks run further down and the file is still needed after them; the pointer
    // might not outlive a change to the list.
    const auto entry = *found;

    PresetData data;
    juce::String error;
    // The file is read and checked in full before anything is applied, so a damaged preset leaves
    // the parameters and the current preset as they were.
    if (!readPresetFile (juce::File (entry.file), expectation(), data, error))
    {
        message = error;
        return failure (PresetResult::invalid, error);
    }

    // Must come before the first setParameter, while the parameters still hold the user's edits.
    rememberUnsavedEdits();
    if (hooks.beforeApply)
        hooks.beforeApply();

    for (auto* parameter : presetParameters (false))
    {
        const auto value = data.values.find (parameter->getParameterID());
        // Parameters the file doesn't mention go to their default. Left alone, they would keep the
        // value of the previous preset, and the same file could sound different from one load to
        // the next.
        setParameter (*parameter, value != data.values.end() ? value->second : defaultRealValue (*parameter));
    }

    if (hooks.applyExtras)
        hooks.applyExtras (data.extras);

    const auto newKey = PresetKey::userFile (juce::File (entry.file));
    setCurrent (newKey, -1, data.name);
    // Taken after the parameters and extras are in place, so the baseline describes the loaded
    // preset and not a mixture with the one before.
    captureBaseline();
    message = joinedLoadNotes();
    if (hooks.afterApply)
        hooks.afterApply();
    return { PresetResult::ok, message, newKey.toString() };
}

// ---- saving

PresetResult PresetManager::saveTo (const PresetInfo& info, const juce::File& file)
{
    // Writes the live state to a file under the given info and makes it the current preset. save
    // and saveAs both end here, so the folder check covers them both.
    if (!isDirectlyInUserFolder (file))
        return failure (PresetResult::invalid, "Invalid preset location.");

    juce::String error;
    // Returns before any state changes when the write fails: the old current preset, the baseline
    // and unsavedEdits all survive.
    if (!writeTextFileAtomically (file, presetToText (stamped (captureCurrent (info))), error))
        return failure (PresetResult::writeFailed, error);

    rescan();
    const auto key = PresetKey::userFile (file);
    setCurrent (key, -1, info.name);
    captureBaseline();
    unsavedEdits.reset();
    return { PresetResult::ok, "Saved \"" + info.name + "\"", key.toString() };
}

PresetResult PresetManager::save()
{
    const auto preset = currentPreset();
    // An empty key means no preset is current. There is no file to write to then, so it gets the
    // same answer as a factory preset.
    if (preset.key.isEmpty() || preset.kind == PresetKind::factory)
        return failure (PresetResult::readOnly, "Factory presets are read-only. Use Save As.");

    const auto* found = findEntry (preset.key);
    if (found == nullptr)
        return failure (PresetResult::notFound, "The preset file no longer exists. Use Save As.");

    const auto entry = *found;
    // The name and other texts come from the list entry and the file stays the same, so only the
    // parameter values and extras are replaced.
    return saveTo ({ entry.name, entry.category, entry.description, entry.intendedUse, entry.author },
                   juce::File (entry.file));
}

PresetResult PresetManager::saveAs (const PresetInfo& info, bool overwrite)
{
    PresetInfo cleaned = info;
    cleaned.name = sanitiseText (info.name);
    cleaned.category = sanitiseText (info.category);
    // The description is cut to its limit and trimmed but not passed through sanitiseText, unlike
    // the name and category.
    cleaned.description = info.description.substring (0, maxDescriptionLength).trim();

    if (cleaned.name.isEmpty())
        return failure (PresetResult::invalid, "Enter a name.");
    if (cleaned.category.isEmpty())
        cleaned.category = "User";

    // Called for its effect, not its result: findUserEntryNamed reads listed directly and needs it
    // filled.
    entries();
    if (const auto* taken = findUserEntryNamed (cleaned.name, {}))
    {
        // nameTaken is a question to the caller, who can call again with overwrite set to true.
        if (!overwrite)
            return failure (PresetResult::nameTaken, nameTakenMessage (cleaned.name));
        const juce::File existing (taken->file);
        // Overwriting reuses the existing file, whose name need not match. Saving "pad" over "Pad"
        // stores the new spelling in the old file and adds no second preset.
        return saveTo (cleaned, existing);
    }

    return saveTo (cleaned, newPresetFile (cleaned.name, {}));
}

// ---- renaming and deleting

PresetResult PresetManager::rename (const juce::String& key, const juce::String& newName)
{
    const auto* found = findEntry (key);
    if (found == nullptr)
        return failure (PresetResult::notFound, notListed);
    if (found->kind == PresetKind::factory)
        return failure (PresetResult::readOnly, "Factory presets cannot be renamed.");
    const auto entry = *found;

    const auto name = sanitiseText (newName);
    if (name.isEmpty())
        return failure (PresetResult::invalid, "Enter a name.");
    // The preset's own key is left out, otherwise changing "pad" to "Pad" would clash with itself.
    if (findUserEntryNamed (name, key) != nullptr)
        return failure (PresetResult::nameTaken, nameTakenMessage (name));

    const juce::File oldFile (entry.file);
    PresetData data;
    juce::String error;
    // The contents come from the file and not from the live parameters, so a rename never stores
    // edits the user hasn't saved.
    if (!readPresetFile (oldFile, expectation(), data, error))
        return failure (PresetResult::invalid, error);
    data.name = name;

    auto target = oldFile;
    // The file is rewritten in place when its name already fits. Going from "pad" to "Pad" does
    // ask for a new file; where case is ignored, newPresetFile finds "Pad.tlpreset" to be the old
    // file and returns it.
    if (safeFileName (name) != oldFile.getFileNameWithoutExtension())
        target = newPresetFile (name, oldFile);

    if (!writeTextFileAtomically (target, presetToText (stamped (std::move (data))), error))
        return failure (PresetResult::writeFailed, error);

    // The old file goes only after the new one is written, so a failed write loses nothing.
    // Without the path test, a rename that differs only in case could delete the file just
    // written.
    if (!samePath (target, oldFile))
        oldFile.deleteFile();

    const auto newKey = PresetKey::userFile (target).toString();
    // Keys are made from the file, so a moved preset gets a new one. The favourite has to be
    // carried over or it would point at a file that is gone.
    if (isFavourite (key))
    {
        favouriteKeys.removeString (key);
        favouriteKeys.addIfNotAlreadyThere (newKey);
        saveFavourites();
    }

    {
        // The lock covers just the compare and update of current, and is released before
        // writeToState and rescan.
        const juce::ScopedLock scope (lock);
        if (current.key == key)
        {
            current.key = newKey;
            current.name = name;
        }
    }
    writeToState();
    rescan();
    return { PresetResult::ok, {}, newKey };
}

PresetResult PresetManager::remove (const juce::String& key)
{
    const auto* found = findEntry (key);
    if (found == nullptr)
        return failure (PresetResult::notFound, notListed);
    if (found->kind == PresetKind::factory)
        return failure (PresetResult::readOnly, "Factory presets cannot be deleted.");

    const juce::File file (found->file);
    // deleteFile also succeeds when the file has already gone, so a preset deleted outside the
    // plugin can still be taken off the list here.
    if (!isDirectlyInUserFolder (file) || !file.deleteFile() || file.exists())
        return failure (PresetResult::writeFailed, "Cannot delete " + file.getFullPathName());

    if (isFavourite (key))
    {
        favouriteKeys.removeString (key);
        saveFavourites();
    }

    {
        const juce::ScopedLock scope (lock);
        // Only the link to the preset is cleared. The parameters aren't touched, so the sound
        // stays as it is.
        if (current.key == key)
            current = CurrentPreset();
    }
    writeToState();
    rescan();
    return { PresetResult::ok, {}, {} };
}

// ---- import and export

PresetResult PresetManager::importPreset (const juce::File& file)
{
    PresetData data;
    juce::String error;
    if (!readPresetFile (file, expectation(), data, error))
        return failure (PresetResult::invalid, error);

    // Done before the preset is written, because it changes data: resource paths now point to
    // local copies and the embedded bytes are dropped.
    if (!extractResources (data, folder.getChildFile ("Resources"), error))
        return failure (PresetResult::writeFailed, error);

    entries();
    // An import never replaces a user preset; a name already taken gets a number instead.
    data.name = uniqueImportName (data.name);
    if (data.category.isEmpty())
        data.category = "User";

    const auto target = newPresetFile (data.name, {});
    // Copied now because data is moved away in the write below.
    const auto name = data.name;
    if (!writeTextFileAtomically (target, presetToText (stamped (std::move (data))), error))
        return failure (PresetResult::writeFailed, error);

    rescan();
    auto result = load (PresetKey::userFile (target).toString());
    if (!result.succeeded())
        return result;

    auto text = "Imported \"" + name + "\"";
    if (result.message.isNotEmpty())
        text << ". " << result.message;
    return { PresetResult::ok, text, result.key };
}

bool PresetManager::getPresetData (const juce::String& key, PresetData& out, juce::String& error)
{
    const auto* found = findEntry (key);
    if (found == nullptr)
    {
        error = notListed;
        return false;
    }

    if (found->kind == PresetKind::user)
        return readPresetFile (juce::File (found->file), expectation(), out, error);

    // The index comes from the list, so it is checked against factory before it is used.
    if (!juce::isPositiveAndBelow (found->factoryIndex, static_cast<int> (factory.size())))
    {
        error = notListed;
        return false;
    }

    const auto& preset = factory[static_cast<size_t> (found->factoryIndex)];
    PresetData data;
    data.name = found->name;
    data.category = found->category;
    data.description = found->description;
    data.intendedUse = found->intendedUse;
    data.author = product.company;
    for (auto* parameter : presetParameters (true))
    {
        const auto value = preset.valueFor (*parameter);
        // A value that isn't finite is left out; on loading, that parameter then gets its default.
        if (!std::isfinite (value))
            continue;
        const auto& range = parameter->getNormalisableRange();
        // Clamped to the parameter's range, so that the exported file passes the range check in
        // readValue.
        data.values[parameter->getParameterID()] = juce::jlimit (range.start, range.end, value);
    }
    out = std::move (data);
    return true;
}

PresetResult PresetManager::exportPreset (const juce::String& key, const juce::File& file)
{
    PresetData data;
    juce::String error;
    if (!getPresetData (key, data, error))
        return failure (PresetResult::notFound, error);

    // Works on the local copy in data, so the listed preset keeps its plain paths. Resources that
    // can't be embedded don't stop the export; they are named in the message.
    const auto notIncluded = embedResources (data);
    const auto target = file.hasFileExtension ("tlpreset") ? file : file.withFileExtension (".tlpreset");

    if (!writeTextFileAtomically (target, presetToText (stamped (std::move (data))), error))
        return failure (PresetResult::writeFailed, error);

    auto text = "Exported to " + target.getFullPathName();
    if (!notIncluded.isEmpty())
        text << ". Not included (missing or too large): " << notIncluded.joinIntoString (", ");
    return { PresetResult::ok, text, key };
}
} // namespace qrl::presets
