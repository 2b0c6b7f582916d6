/*
 * Run-time access to the constant catalogue table, with range checks on the row.
 */
#include "ir/Catalogue.h"

namespace cindral::ir
{
const std::array<CatalogueEntry, catalogueSize>& catalogue() noexcept { return catalogueEntries; }

bool isSpaceEntry (int catalogueIndex) noexcept
{
    const int choice = choiceForCatalogueIndex (catalogueIndex);
    // A row outside the catalogue has become -1 here, so it does not count as a space.
    return choice >= choice::endlessCorridor && choice <= choice::noAtmosphere;
}

const CatalogueEntry* catalogueEntry (int catalogueIndex) noexcept
{
    if (catalogueIndex < 0 || catalogueIndex >= catalogueSize)
        return nullptr;
    return &catalogue()[static_cast<std::size_t> (catalogueIndex)];
}
} // namespace cindral::ir
