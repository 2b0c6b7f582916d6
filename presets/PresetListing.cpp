/*
 * Builds the list of factory and user presets, searches it and keeps the favourites. A rescan puts
 * the factory rows first in table order, then the readable user files sorted by name, and finally
 * reloads the favourites. The list is built on first use; a later refresh compares a fingerprint
 * of the folder before it reads the files again. Search results are indexes into that list, so
 * they and any entry pointers hold only until the next rescan.
 */
#include "presets/PresetManager.h"

#include "presets/AtomicFile.h"
#include "presets/SafeXml.h"

#include <algorithm>

namespace qrl::presets
{
namespace
{
    constexpr juce::int64 maxFavouritesFileBytes = 16 * 1024 * 1024;

    juce::File favouritesFile (const juce::File& folder) { return folder.getChildFile ("favourites.xml"); }

    // Each word may match in a different field, but every word must match somewhere; with no words
    // every entry passes.
    bool matchesEverywhere (const PresetEntry& entry, const juce::StringArray& tokens)
    {
        for (const auto& token : tokens)
        {
            const bool found = entry.name.containsIgnoreCase (token) || entry.category.containsIgnoreCase (token) ||
                               entry.description.containsIgnoreCase (token) ||
                               entry.intendedUse.containsIgnoreCase (token) || entry.author.containsIgnoreCase (token);
            if (!found)
                return false;
        }
        return true;
    }

    // Space-separated words; a stretch in double quotes is one phrase. Only
    // double quotes are taken off: an apostrophe ("'80s") is part of the word.
    juce::StringArray searchTokens (const juce::String& query)
    {
        juce::StringArray tokens;
        // The tokeniser keeps the quotes on a quoted phrase, so they are taken off below: warm
        // "big room" gives the two tokens warm and big room.
        tokens.addTokens (query.trim(), " ", "\"");
        for (auto& token : tokens)
        {
            if (token.startsWithChar ('"'))
                token = token.substring (1);
            if (token.endsWithChar ('"'))
                token = token.dropLastCharacters (1);
        }
        tokens.removeEmptyStrings();
        return tokens;
    }
} // namespace

void PresetManager::refresh()
{
    if (listBuilt && userFolderFingerprint() == listedFingerprint)
    {
        // The favourites file is not part of the fingerprint, so it is read again even when no
        // preset file changed.
        loadFavourites();
        return;
    }
    rescan();
}

// Names, sizes and modification times of the preset files: what refresh
// compares before reading any of them again.
juce::String PresetManager::userFolderFingerprint() const
{
    juce::StringArray lines;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (file.getFileName().endsWithIgnoreCase (".tlpreset"))
            lines.add (file.getFileName() + "|" + juce::String (file.getSize()) + "|" +
                       juce::String (file.getLastModificationTime().toMilliseconds()));
    // The folder may be walked in any order; sorting keeps an unchanged folder from looking
    // changed.
    lines.sort (false);
    return lines.joinIntoString ("\n");
}

void PresetManager::rescan()
{
    listed.clear();
    listBuilt = true;
    // Taken before the files are read, so a change made during the reading shows up as a
    // difference at the next refresh.
    listedFingerprint = userFolderFingerprint();

    for (size_t i = 0; i < factory.size(); ++i)
    {
        const auto& preset = factory[i];
        PresetEntry entry;
        entry.kind = PresetKind::factory;
        entry.factoryIndex = static_cast<int> (i);
        entry.name = preset.name;
        entry.category = preset.category;
        entry.description = preset.description;
        entry.intendedUse = preset.intendedUse;
        entry.author = product.company;
        entry.key = PresetKey::factory (preset.name).toString();
        listed.push_back (std::move (entry));
    }

    std::vector<PresetEntry> users;
    const auto readContext = expectation();
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
    {
        if (!file.getFileName().endsWithIgnoreCase (".tlpreset"))
            continue;

        PresetData data;
        juce::String error;
        // A file that fails validation is left out without a message. It still counts in the
        // fingerprint, so a refresh does not try it again until the folder changes.
        if (!readPresetFile (file, readContext, data, error))
            continue;

        PresetEntry entry;
        entry.kind = PresetKind::user;
        entry.factoryIndex = -1;
        entry.file = file.getFullPathName();
        entry.name = data.name;
        entry.category = data.category;
        entry.description = data.description;
        entry.intendedUse = data.intendedUse;
        entry.author = data.author;
        // The key comes from the file name, not the name inside, so two files holding the same
        // preset name stay distinct.
        entry.key = PresetKey::userFile (file).toString();
        users.push_back (std::move (entry));
    }

    // Natural order ignoring case puts Take 2 before Take 10; equal names keep the order in which
    // the files were found.
    std::stable_sort (users.begin(), users.end(),
                      [] (const PresetEntry& a, const PresetEntry& b)
                      { return a.name.compareNatural (b.name, false) < 0; });
    for (auto& entry : users)
        listed.push_back (std::move (entry));

    loadFavourites();
}

const std::vector<PresetEntry>& PresetManager::entries()
{
    if (!listBuilt)
        refresh();
    return listed;
}

const PresetEntry* PresetManager::findEntry (const juce::String& key)
{
    for (const auto& entry : entries())
        if (entry.key == key)
            return &entry;
    return nullptr;
}

int PresetManager::indexOfKey (const juce::String& key)
{
    const auto& all = entries();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].key == key)
            return static_cast<int> (i);
    return -1;
}

juce::StringArray PresetManager::categories()
{
    const auto& all = entries();
    const auto used = [&all] (const juce::String& category)
    { return std::any_of (all.begin(), all.end(), [&] (const PresetEntry& e) { return e.category == category; }); };

    // With an order of Bass, Lead, Pad and entries in Pad, Keys and Bass, the result is Bass, Pad,
    // Keys: known categories in the product's order, then the rest as they are listed.
    juce::StringArray result;
    for (const auto& category : hooks.categoryOrder)
        if (used (category))
            result.addIfNotAlreadyThere (category);

    for (const auto& entry : all)
        if (entry.category.isNotEmpty())
            result.addIfNotAlreadyThere (entry.category);

    return result;
}

std::vector<int> PresetManager::search (const juce::String& query, const juce::String& category, ListFilter filter)
{
    const auto tokens = searchTokens (query);
    const auto order = categories();
    const auto& all = entries();

    std::vector<std::pair<juce::int64, int>> kept;
    for (size_t i = 0; i < all.size(); ++i)
    {
        const auto& entry = all[i];
        const bool admitted = filter == ListFilter::all ||
                              (filter == ListFilter::factory && entry.kind == PresetKind::factory) ||
                              (filter == ListFilter::user && entry.kind == PresetKind::user) ||
                              (filter == ListFilter::favourites && isFavourite (entry.key));
        if (!admitted || (category.isNotEmpty() && entry.category != category) || !matchesEverywhere (entry, tokens))
            continue;

        const auto position = static_cast<juce::int64> (i);
        juce::int64 sortKey = 1000000 + position;
        if (entry.kind == PresetKind::factory)
        {
            const int categoryPosition = order.indexOf (entry.category);
            // The first factory preset leads whatever its category. The others sort by category
            // and then table index: index 7 in category position 2 gives 2007, and 999007 when its
            // category has no position. The groups stay apart, and ahead of the user presets,
            // while table indexes are below 1000 and there are fewer than 1000 categories.
            sortKey = entry.factoryIndex == 0
                          ? -1
                          : 1000 * static_cast<juce::int64> (categoryPosition >= 0 ? categoryPosition : 999) +
                                entry.factoryIndex;
        }
        kept.emplace_back (sortKey, static_cast<int> (i));
    }

    std::stable_sort (kept.begin(), kept.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<int> result;
    result.reserve (kept.size());
    for (const auto& item : kept)
        result.push_back (item.second);
    return result;
}

// ---- favourites

void PresetManager::loadFavourites()
{
    // Cleared first, so a missing file or one with another root tag leaves no favourites.
    favouriteKeys.clear();

    juce::String error;
    const auto root = parseXmlFileSafely (favouritesFile (folder), maxFavouritesFileBytes, error);
    if (root == nullptr || !root->getTagName().equalsIgnoreCase ("Favourites"))
        return;

    for (auto* child : root->getChildIterator())
        if (!child->isTextElement() && child->getTagName().equalsIgnoreCase ("Favourite"))
            if (const auto key = child->getStringAttribute ("key"); key.isNotEmpty())
                favouriteKeys.addIfNotAlreadyThere (key);
}

void PresetManager::saveFavourites()
{
    juce::XmlElement root ("Favourites");
    root.setAttribute ("product", product.id);
    // Keys with no listed preset are written back too; nothing here prunes them.
    for (const auto& key : favouriteKeys)
        root.createNewChildElement ("Favourite")->setAttribute ("key", key);

    juce::String error;
    if (!writeTextFileAtomically (favouritesFile (folder), root.toString(), error))
        message = error;
}

void PresetManager::setFavourite (const juce::String& key, bool on)
{
    // Listing for the first time reloads the favourites from disk, so it has to happen before the
    // change, which it would otherwise overwrite.
    entries();
    if (isFavourite (key) == on)
        return;

    if (on)
        favouriteKeys.add (key);
    else
        favouriteKeys.removeString (key);
    saveFavourites();
}

bool PresetManager::isFavourite (const juce::String& key) const { return favouriteKeys.contains (key); }
} // namespace qrl::presets
