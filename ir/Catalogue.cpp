#include "ir/Catalogue.h"

namespace cindral::ir
{
const std::array<CatalogueEntry, catalogueSize>& catalogue() noexcept
{
    static const std::array<CatalogueEntry, catalogueSize> entries{ {
        { "1x12 Open Back", 0, 101 },
        { "2x12 Vintage", 0, 102 },
        { "4x12 Modern", 0, 103 },
        { "Small Combo", 0, 104 },
        { "Dark Cabinet", 0, 105 },
        { "Bright Cabinet", 0, 106 },
        { "Endless Corridor", 1, 201 },
        { "Hollow Metal Chamber", 1, 202 },
        { "Giant Concrete Pipe", 1, 203 },
        { "Underground Reservoir", 1, 204 },
        { "Fractured Tunnel", 1, 205 },
        { "Glass Cathedral", 1, 206 },
        { "Black Star", 2, 301 },
        { "Event Horizon", 2, 302 },
        { "Frozen Signal", 2, 303 },
        { "Lunar Chamber", 2, 304 },
        { "Distant Machinery", 2, 305 },
        { "No Atmosphere", 2, 306 },
        { "Modern 4x12 Tight", 0, 401 },
        { "Modern 4x12 Dark", 0, 402 },
        { "Modern 4x12 Aggressive", 0, 403 },
        { "Vintage Metal 4x12", 0, 404 },
        { "Focused 2x12", 0, 405 },
        { "Extended Range", 0, 406 },
    } };
    return entries;
}

int catalogueIndexForChoice (int choiceIndex) noexcept
{
    if (!isFactoryChoice (choiceIndex))
        return 0;
    return choiceIndex > userChoiceIndex ? choiceIndex - 1 : choiceIndex;
}

bool isFactoryChoice (int choiceIndex) noexcept
{
    return choiceIndex >= 0 && choiceIndex < numChoices && choiceIndex != userChoiceIndex;
}

bool isSpaceEntry (int catalogueIndex) noexcept { return catalogueIndex >= 6 && catalogueIndex <= 17; }

const CatalogueEntry* catalogueEntry (int catalogueIndex) noexcept
{
    if (catalogueIndex < 0 || catalogueIndex >= catalogueSize)
        return nullptr;
    return &catalogue()[static_cast<std::size_t> (catalogueIndex)];
}
} // namespace cindral::ir
