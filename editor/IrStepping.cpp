/*
 * Works out which response comes before or after the current one, for factory choices and for
 * audio files on disk. Both paths find the current entry in an ordered list and move one place,
 * wrapping at either end. The factory order is built once and kept, while a folder is read again
 * for each step, so files added or removed in between are taken into account.
 */
#include "editor/IrStepping.h"

#include "editor/IrChoices.h"
#include "ir/Catalogue.h"

#include <algorithm>
#include <array>

namespace cindral::ui
{
namespace
{
    std::array<int, ir::catalogueSize> factoryOrder() noexcept
    {
        // Needs no more than catalogueSize factory choices within the looped families, since next
        // is not checked against the array's end.
        std::array<int, ir::catalogueSize> order{};
        int next = 0;
        for (int family = realFamily; family < userFamily; ++family)
            for (int choice = 0; choice < ir::numChoices; ++choice)
                if (ir::isFactoryChoice (choice) && irFamilyOfChoice (choice) == family)
                    order[static_cast<size_t> (next++)] = choice;
        return order;
    }

    bool comesBefore (const juce::File& a, const juce::File& b)
    {
        // The natural comparison ignores case and puts "Hall 2" before "Hall 10"; names it finds
        // equal are ordered by plain comparison, so the result doesn't depend on the directory's
        // order.
        const auto byName = a.getFileName().compareNatural (b.getFileName());
        return byName != 0 ? byName < 0 : a.getFileName() < b.getFileName();
    }
} // namespace

int steppedFactoryChoice (int choice, int direction) noexcept
{
    static const auto order = factoryOrder();
    const auto n = static_cast<int> (order.size());
    const auto found = std::find (order.begin(), order.end(), choice);
    if (found == order.end())
        return order[direction < 0 ? static_cast<size_t> (n - 1) : 0];
    const auto position = static_cast<int> (found - order.begin());
    // Adding n keeps the index from going negative: with n = 5, stepping back from 0 gives -1,
    // then 4.
    return order[static_cast<size_t> (((position + (direction < 0 ? -1 : 1)) % n + n) % n)];
}

std::vector<juce::File> steppableFiles (const juce::File& folder)
{
    std::vector<juce::File> files;
    if (!folder.isDirectory())
        return files;
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles))
    {
        const auto& file = entry.getFile();
        if (file.hasFileExtension ("wav;aif;aiff;flac"))
            files.push_back (file);
    }
    std::sort (files.begin(), files.end(), comesBefore);
    return files;
}

juce::File steppedFile (const juce::File& from, int direction)
{
    const auto files = steppableFiles (from.getParentDirectory());
    if (files.empty())
        return {};
    const auto n = static_cast<int> (files.size());

    const auto exact = std::find (files.begin(), files.end(), from);
    if (exact != files.end())
    {
        const auto position = static_cast<int> (exact - files.begin());
        return files[static_cast<size_t> (((position + (direction < 0 ? -1 : 1)) % n + n) % n)];
    }

    // A file that has gone: step from where its name would sort.
    const auto after =
        static_cast<int> (std::upper_bound (files.begin(), files.end(), from, comesBefore) - files.begin());
    // For a missing "b" among a, c, d, after is 1: next gives c, previous gives a.
    return files[static_cast<size_t> (((direction < 0 ? after - 1 : after) % n + n) % n)];
}
} // namespace cindral::ui
