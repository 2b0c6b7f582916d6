/*
 * Assembles the factory table on first use and serves it, with the category list, as shared
 * read-only data. Eight append calls fill one vector, and a row's position there becomes its
 * index.
 */
#include "content/FactoryPresets.h"

#include "content/FactoryPresetRows.h"

namespace cindral
{
namespace
{
    std::vector<qrl::presets::FactoryPreset> buildFactoryPresets()
    {
        factory::Rows rows;
        // Indices 0 to 120 make 121 rows. This is only a capacity hint, so a different count
        // changes allocations, not results.
        rows.reserve (121);
        // A row added to an early group renumbers everything behind it.
        factory::addSignatureRows (rows);
        factory::addCleanRows (rows);
        factory::addBluesAndIndieRows (rows);
        factory::addDreamRows (rows);
        factory::addRockRows (rows);
        factory::addMetalRows (rows);
        factory::addOtherworldRows (rows);
        factory::addMetalExpansionRows (rows);
        return rows;
    }
} // namespace

const std::vector<qrl::presets::FactoryPreset>& factoryPresets()
{
    // Concurrent first callers wait here until one build has finished.
    static const std::vector<qrl::presets::FactoryPreset> presets = buildFactoryPresets();
    return presets;
}

const juce::StringArray& factoryCategoryOrder()
{
    namespace cat = factory::category;
    // Uses the same constants as the rows, so the strings match exactly.
    static const juce::StringArray order{ cat::cleanAndEdge,
                                          cat::bluesAndClassicRock,
                                          cat::indieAndAlternative,
                                          cat::shoegazeAndDreamPop,
                                          cat::postRockAndAmbient,
                                          cat::grungeAndFuzz,
                                          cat::hardRock,
                                          cat::metalAndHighGain,
                                          cat::metalExpansion,
                                          cat::experimental };
    return order;
}
} // namespace cindral
