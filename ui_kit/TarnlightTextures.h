#pragma once

#include <juce_graphics/juce_graphics.h>

#include <random>

namespace qrl::tarn::detail
{
// One uniform value in [0, 1) from one 32-bit draw, so that every sequence the
// kit generates is the same on every platform and standard library.
double unitUniform (std::mt19937& generator);

// Standard normal values by the polar method; each generated pair is handed out
// one value after the other.
class PolarNormal
{
public:
    double next (std::mt19937& generator);

private:
    double spare = 0.0;
    bool hasSpare = false;
};

// The 256 x 256 film-grain tile, created once per process on first use.
const juce::Image& grainTile();

// The 64 x 42 mist of soft accent light for one variant.
juce::Image makeMistImage (int variant);
} // namespace qrl::tarn::detail
