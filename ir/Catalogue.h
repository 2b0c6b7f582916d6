#pragma once

#include <array>
#include <cstddef>

namespace cindral::ir
{
// The irA / irB choices in host order. Hosts store a choice by its position, so
// a new IR is appended; "User File" plays the slot's loaded file.
namespace choice
{
    enum Index : int
    {
        openBack1x12,
        vintage2x12,
        modern4x12,
        smallCombo,
        darkCabinet,
        brightCabinet,
        endlessCorridor,
        hollowMetalChamber,
        giantConcretePipe,
        undergroundReservoir,
        fracturedTunnel,
        glassCathedral,
        blackStar,
        eventHorizon,
        frozenSignal,
        lunarChamber,
        distantMachinery,
        noAtmosphere,
        userFile,
        modern4x12Tight,
        modern4x12Dark,
        modern4x12Aggressive,
        vintageMetal4x12,
        focused2x12,
        extendedRange
    };
} // namespace choice

constexpr int userChoiceIndex = choice::userFile;
constexpr int numChoices = choice::extendedRange + 1;
constexpr const char* userChoiceName = "User File";

// The families the responses are grouped in, with the user entry's last.
namespace group
{
    enum Index : int
    {
        real,
        impossible,
        otherworld,
        user
    };
    inline constexpr std::array<const char*, 4> names{ "Real", "Impossible", "Otherworld", "User" };
} // namespace group

// One factory impulse response.
struct CatalogueEntry
{
    choice::Index choice;
    const char* name;
    group::Index group;
    int id; // seeds the synthesis
};

// Every choice but the user entry, in choice order: the rows the library synthesises.
inline constexpr std::array<CatalogueEntry, numChoices - 1> catalogueEntries{ {
    { choice::openBack1x12, "1x12 Open Back", group::real, 101 },
    { choice::vintage2x12, "2x12 Vintage", group::real, 102 },
    { choice::modern4x12, "4x12 Modern", group::real, 103 },
    { choice::smallCombo, "Small Combo", group::real, 104 },
    { choice::darkCabinet, "Dark Cabinet", group::real, 105 },
    { choice::brightCabinet, "Bright Cabinet", group::real, 106 },
    { choice::endlessCorridor, "Endless Corridor", group::impossible, 201 },
    { choice::hollowMetalChamber, "Hollow Metal Chamber", group::impossible, 202 },
    { choice::giantConcretePipe, "Giant Concrete Pipe", group::impossible, 203 },
    { choice::undergroundReservoir, "Underground Reservoir", group::impossible, 204 },
    { choice::fracturedTunnel, "Fractured Tunnel", group::impossible, 205 },
    { choice::glassCathedral, "Glass Cathedral", group::impossible, 206 },
    { choice::blackStar, "Black Star", group::otherworld, 301 },
    { choice::eventHorizon, "Event Horizon", group::otherworld, 302 },
    { choice::frozenSignal, "Frozen Signal", group::otherworld, 303 },
    { choice::lunarChamber, "Lunar Chamber", group::otherworld, 304 },
    { choice::distantMachinery, "Distant Machinery", group::otherworld, 305 },
    { choice::noAtmosphere, "No Atmosphere", group::otherworld, 306 },
    { choice::modern4x12Tight, "Modern 4x12 Tight", group::real, 401 },
    { choice::modern4x12Dark, "Modern 4x12 Dark", group::real, 402 },
    { choice::modern4x12Aggressive, "Modern 4x12 Aggressive", group::real, 403 },
    { choice::vintageMetal4x12, "Vintage Metal 4x12", group::real, 404 },
    { choice::focused2x12, "Focused 2x12", group::real, 405 },
    { choice::extendedRange, "Extended Range", group::real, 406 },
} };

constexpr int catalogueSize = static_cast<int> (catalogueEntries.size());
constexpr int userGroup = group::user;

const std::array<CatalogueEntry, catalogueSize>& catalogue() noexcept;

// True for every choice but the user entry.
constexpr bool isFactoryChoice (int choiceIndex) noexcept
{
    return choiceIndex >= 0 && choiceIndex < numChoices && choiceIndex != userChoiceIndex;
}

// Catalogue row of a factory choice index; indices outside the choices (and the
// user entry itself) fall back to row 0.
constexpr int catalogueIndexForChoice (int choiceIndex) noexcept
{
    if (!isFactoryChoice (choiceIndex))
        return 0;
    return choiceIndex > userChoiceIndex ? choiceIndex - 1 : choiceIndex;
}

// The choice of a catalogue row (the inverse of catalogueIndexForChoice); rows
// outside the catalogue give -1.
constexpr int choiceForCatalogueIndex (int catalogueIndex) noexcept
{
    if (catalogueIndex < 0 || catalogueIndex >= static_cast<int> (catalogueEntries.size()))
        return -1;
    return catalogueIndex >= userChoiceIndex ? catalogueIndex + 1 : catalogueIndex;
}

// The text hosts show for a choice: the catalogue name, or "User File".
constexpr const char* choiceName (int choiceIndex) noexcept
{
    return choiceIndex == userChoiceIndex
               ? userChoiceName
               : catalogueEntries[static_cast<std::size_t> (catalogueIndexForChoice (choiceIndex))].name;
}

constexpr bool catalogueFollowsTheChoices()
{
    for (int row = 0; row < catalogueSize; ++row)
    {
        const int choice = catalogueEntries[static_cast<std::size_t> (row)].choice;
        if (!isFactoryChoice (choice) || catalogueIndexForChoice (choice) != row ||
            choiceForCatalogueIndex (row) != choice)
            return false;
    }
    return true;
}
static_assert (catalogueFollowsTheChoices(), "each catalogue row sits at the place of its choice");

// The stereo rooms and otherworld spaces; the other rows are cabinets.
bool isSpaceEntry (int catalogueIndex) noexcept;

// The entry for a catalogue row, or nullptr outside the catalogue.
const CatalogueEntry* catalogueEntry (int catalogueIndex) noexcept;
} // namespace cindral::ir
