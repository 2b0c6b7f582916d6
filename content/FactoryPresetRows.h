#pragma once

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

// IR choice indices of the cabinets and spaces the rows use ("User File", 18, is never chosen here).
namespace ir
{
    inline constexpr int openBack1x12 = 0;
    inline constexpr int vintage2x12 = 1;
    inline constexpr int modern4x12 = 2;
    inline constexpr int smallCombo = 3;
    inline constexpr int darkCabinet = 4;
    inline constexpr int brightCabinet = 5;
    inline constexpr int endlessCorridor = 6;
    inline constexpr int hollowMetalChamber = 7;
    inline constexpr int giantConcretePipe = 8;
    inline constexpr int undergroundReservoir = 9;
    inline constexpr int fracturedTunnel = 10;
    inline constexpr int glassCathedral = 11;
    inline constexpr int blackStar = 12;
    inline constexpr int eventHorizon = 13;
    inline constexpr int frozenSignal = 14;
    inline constexpr int lunarChamber = 15;
    inline constexpr int distantMachinery = 16;
    inline constexpr int noAtmosphere = 17;
    inline constexpr int modern4x12Tight = 19;
    inline constexpr int modern4x12Dark = 20;
    inline constexpr int modern4x12Aggressive = 21;
    inline constexpr int vintageMetal4x12 = 22;
    inline constexpr int focused2x12 = 23;
    inline constexpr int extendedRange = 24;
} // namespace ir

// Drive modes and amp models by their choice index.
namespace drive
{
    inline constexpr int clean = 0;
    inline constexpr int tube = 1;
    inline constexpr int crunch = 2;
    inline constexpr int fuzz = 3;
    inline constexpr int broken = 4;
    inline constexpr int abyss = 5;
} // namespace drive

namespace amp
{
    inline constexpr int glass = 0;
    inline constexpr int velvet = 1;
    inline constexpr int iron = 2;
    inline constexpr int voidModel = 3;
    inline constexpr int titan = 4;
} // namespace amp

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
