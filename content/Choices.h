#pragma once

#include "ir/Catalogue.h"
#include "ir/IrShaping.h"

#include <array>
#include <cstddef>

namespace cindral
{
// One entry of a choice parameter: the index hosts store and the text they show.
struct NamedChoice
{
    int value;
    const char* name;
};

// The entries of one choice parameter in host order. Hosts store a choice by
// its position, so new entries are appended.
struct ChoiceList
{
    const NamedChoice* entries;
    int size;

    constexpr int lastIndex() const noexcept { return size - 1; }
    constexpr const char* name (int index) const noexcept { return entries[index].name; }
};

template <std::size_t size>
constexpr bool inHostOrder (const std::array<NamedChoice, size>& entries)
{
    for (std::size_t i = 0; i < size; ++i)
        if (entries[i].value != static_cast<int> (i))
            return false;
    return true;
}

template <std::size_t size>
constexpr ChoiceList listOf (const std::array<NamedChoice, size>& entries)
{
    return { entries.data(), static_cast<int> (size) };
}

namespace drive
{
    enum Mode : int
    {
        clean,
        tube,
        crunch,
        fuzz,
        broken,
        abyss
    };
    inline constexpr std::array<NamedChoice, 6> modeNames{ { { clean, "Clean" },
                                                             { tube, "Tube" },
                                                             { crunch, "Crunch" },
                                                             { fuzz, "Fuzz" },
                                                             { broken, "Broken" },
                                                             { abyss, "Abyss" } } };
    static_assert (inHostOrder (modeNames));
    inline constexpr ChoiceList modes = listOf (modeNames);
} // namespace drive

namespace amp
{
    enum Model : int
    {
        glass,
        velvet,
        iron,
        voidModel,
        titan
    };
    inline constexpr std::array<NamedChoice, 5> modelNames{
        { { glass, "Glass" }, { velvet, "Velvet" }, { iron, "Iron" }, { voidModel, "Void" }, { titan, "Titan" } }
    };
    static_assert (inHostOrder (modelNames));
    inline constexpr ChoiceList models = listOf (modelNames);
} // namespace amp

namespace oversampling
{
    enum Factor : int
    {
        x1,
        x2,
        x4
    };
    inline constexpr std::array<NamedChoice, 3> factorNames{ { { x1, "1x" }, { x2, "2x" }, { x4, "4x" } } };
    static_assert (inHostOrder (factorNames));
    inline constexpr ChoiceList factors = listOf (factorNames);
} // namespace oversampling

// How a slot's IR is levelled.
namespace irNormalise
{
    inline constexpr std::array<NamedChoice, 3> modeNames{ { { static_cast<int> (ir::Normalise::energy), "Energy" },
                                                             { static_cast<int> (ir::Normalise::peak), "Peak" },
                                                             { static_cast<int> (ir::Normalise::off), "Off" } } };
    static_assert (inHostOrder (modeNames));
    inline constexpr ChoiceList modes = listOf (modeNames);
} // namespace irNormalise

// IR A and IR B: the catalogue's names with the user entry among them.
namespace irChoice
{
    constexpr std::array<NamedChoice, ir::numChoices> makeNames()
    {
        std::array<NamedChoice, ir::numChoices> names{};
        for (int c = 0; c < ir::numChoices; ++c)
            names[static_cast<std::size_t> (c)] = { c, ir::choiceName (c) };
        return names;
    }
    inline constexpr std::array<NamedChoice, ir::numChoices> names = makeNames();
    inline constexpr ChoiceList choices = listOf (names);
} // namespace irChoice
} // namespace cindral
