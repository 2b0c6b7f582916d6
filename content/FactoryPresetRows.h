#pragma once

#include "content/Choices.h"
#include "content/FactoryPresetBuilder.h"
#include "presets/PresetTypes.h"

#include <initializer_list>
#include <utility>
#include <vector>

// Pieces of the factory table, one per group of categories. Each appends its rows in table order;
// FactoryPresets.cpp calls them in sequence, so the order of the calls fixes the factory indices.
namespace cindral::factory
{
using Rows = std::vector<qrl::presets::FactoryPreset>;

namespace category
{
    inline constexpr const char* cleanAndEdge = "Clean & Edge";
    inline constexpr const char* bluesAndClassicRock = "Blues & Classic Rock";
    inline constexpr const char* indieAndAlternative = "Indie & Alternative";
    inline constexpr const char* shoegazeAndDreamPop = "Shoegaze & Dream Pop";
    inline constexpr const char* postRockAndAmbient = "Post-Rock & Ambient";
    inline constexpr const char* grungeAndFuzz = "Grunge & Fuzz";
    inline constexpr const char* hardRock = "Hard Rock";
    inline constexpr const char* metalAndHighGain = "Metal & High Gain";
    inline constexpr const char* metalExpansion = "Metal Expansion";
    inline constexpr const char* experimental = "Experimental & Otherworld";
} // namespace category

// The rows name IRs, drive modes and amp models by the choice enumerators: ir::blackStar, drive::tube,
// amp::glass ("User File" is never chosen here).
namespace ir
{
    using namespace cindral::ir::choice;
} // namespace ir

// A row written as a plain record: metadata and its (parameter ID, value) pairs in order.
inline qrl::presets::FactoryPreset record (const char* name, const char* categoryName, const char* description,
                                           const char* intendedUse,
                                           std::initializer_list<std::pair<const char*, float>> values)
{
    qrl::presets::FactoryPreset row (name, categoryName, description, intendedUse);
    for (const auto& [id, value] : values)
        row.values.emplace_back (id, value);
    return row;
}

void addSignatureRows (Rows& rows);      // 0 to 20: the default and the signature sounds
void addCleanRows (Rows& rows);          // 21 to 32
void addBluesAndIndieRows (Rows& rows);  // 33 to 47
void addDreamRows (Rows& rows);          // 48 to 66: shoegaze, dream pop, post-rock, ambient
void addRockRows (Rows& rows);           // 67 to 80: grunge, fuzz, hard rock
void addMetalRows (Rows& rows);          // 81 to 97
void addOtherworldRows (Rows& rows);     // 98 to 100
void addMetalExpansionRows (Rows& rows); // 101 to 120
} // namespace cindral::factory
