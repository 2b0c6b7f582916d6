#pragma once

#include <array>
#include <cstddef>

namespace cindral::ir
{
// One factory impulse response.
struct CatalogueEntry
{
    const char* name;
    int group; // 0 "Real", 1 "Impossible", 2 "Otherworld"
    int id;    // seeds the synthesis
};

constexpr int catalogueSize = 24;

// Choice index of the user entry in the irA / irB choice lists.
constexpr int userChoiceIndex = 18;
constexpr int numChoices = 25;
constexpr int userGroup = 3;

const std::array<CatalogueEntry, catalogueSize>& catalogue() noexcept;

// Catalogue row of a factory choice index; indices outside 0..24 (and the user
// entry itself) fall back to row 0.
int catalogueIndexForChoice (int choiceIndex) noexcept;

// True for choices 0..17 and 19..24.
bool isFactoryChoice (int choiceIndex) noexcept;

// Rows 6 to 17 are spaces, the others cabinets.
bool isSpaceEntry (int catalogueIndex) noexcept;

// The entry for a catalogue row, or nullptr outside 0..23.
const CatalogueEntry* catalogueEntry (int catalogueIndex) noexcept;
} // namespace cindral::ir
