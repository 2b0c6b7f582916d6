/*
 * Generates the kit's grain and mist images from seeded random sequences, so the same seed gives
 * the same picture on each run. unitUniform turns raw generator output into uniform values;
 * PolarNormal builds normal values on it for the grain, and NoiseGrid builds smooth noise on it
 * for the mist. The pictures depend on the order of the draws, so reordering loops or fills
 * changes them.
 */
#include "ui_kit/TarnlightTextures.h"

#include "ui_kit/TarnlightPalette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qrl::tarn::detail
{
// The divisor is 2^32, so the largest draw, 4294967295, still gives a value below 1.
double unitUniform (std::mt19937& generator) { return static_cast<double> (generator()) / 4294967296.0; }

double PolarNormal::next (std::mt19937& generator)
{
    // The spare belongs to the generator passed in the previous call, so keep one object with one
    // generator.
    if (hasSpare)
    {
        hasSpare = false;
        return spare;
    }

    double u = 0.0, v = 0.0, s = 0.0;
    do
    {
        u = 2.0 * unitUniform (generator) - 1.0;
        v = 2.0 * unitUniform (generator) - 1.0;
        // Only points inside the unit circle count, about 79 in 100, so the number of draws per
        // pair varies. Zero is rejected too, as the logarithm and the division below need s > 0.
        s = u * u + v * v;
    } while (s >= 1.0 || s <= 0.0);

    // For u = 0.3 and v = 0.4, s is 0.25 and the factor about 3.33, which gives the pair 1.0 and
    // 1.33.
    const auto factor = std::sqrt (-2.0 * std::log (s) / s);
    spare = v * factor;
    hasSpare = true;
    return u * factor;
}

namespace
{
    constexpr int grainSize = 256;

    juce::Image makeGrainTile()
    {
        juce::Image tile (juce::Image::ARGB, grainSize, grainSize, true);
        std::mt19937 generator (77u);
        PolarNormal normal;
        for (int y = 0; y < grainSize; ++y)
        {
            for (int x = 0; x < grainSize; ++x)
            {
                // The sign picks white or black and the size gives the opacity: a normal value of
                // 1.0 becomes 0.45, a white pixel with alpha 115. Values beyond about 2.2 either
                // way are clamped to full opacity.
                const auto s = std::clamp (0.45 * normal.next (generator), -1.0, 1.0);
                const auto alpha = static_cast<juce::uint8> (std::lround (std::abs (s) * 255.0));
                tile.setPixelAt (x, y, (s > 0.0 ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
            }
        }
        return tile;
    }

    // A grid of uniform values, read back with smoothstep interpolation.
    template <size_t Rows, size_t Columns>
    struct NoiseGrid
    {
        std::array<std::array<double, Columns>, Rows> values{};

        void fill (std::mt19937& generator)
        {
            for (auto& row : values)
                for (auto& value : row)
                    value = unitUniform (generator);
        }

        double at (double px, double py) const
        {
            // Stopping at the last but one column keeps column + 1 in range: with 14 columns, px =
            // 13 uses column 12 with tx = 1, which is exactly the last value. px and py must not
            // be negative, since they are cast to an unsigned type.
            const auto column = std::min (static_cast<size_t> (px), Columns - 2);
            const auto row = std::min (static_cast<size_t> (py), Rows - 2);
            // The curve is flat at 0 and 1, so neighbouring cells meet without a visible crease.
            const auto smooth = [] (double t) { return t * t * (3.0 - 2.0 * t); };
            const auto tx = smooth (px - static_cast<double> (column));
            const auto ty = smooth (py - static_cast<double> (row));
            const auto& upper = values[row];
            const auto& lower = values[row + 1];
            const auto top = upper[column] + (upper[column + 1] - upper[column]) * tx;
            const auto bottom = lower[column] + (lower[column + 1] - lower[column]) * tx;
            return top + (bottom - top) * ty;
        }
    };
} // namespace

const juce::Image& grainTile()
{
    // A function-local static: made once per process, whichever editor asks first.
    static const juce::Image tile = makeGrainTile();
    return tile;
}

juce::Image makeMistImage (int variant)
{
    constexpr int width = 64;
    constexpr int height = 42;

    std::mt19937 generator (static_cast<std::uint32_t> (31 * variant + 11));
    NoiseGrid<9, 14> coarse;
    NoiseGrid<17, 27> fine;
    coarse.fill (generator);
    fine.fill (generator);

    const auto tint = palette::accent.interpolatedWith (palette::accentDeep, 0.4f);
    juce::Image mist (juce::Image::ARGB, width, height, true);
    for (int i = 0; i < height; ++i)
    {
        const auto y = i / static_cast<double> (height - 1);
        for (int j = 0; j < width; ++j)
        {
            const auto x = j / static_cast<double> (width - 1);
            // The factors 26, 16, 13 and 8 are each grid's last indices, so x and y from 0 to 1
            // span both grids. The result lies between 0.35 and 1, so the noise never blacks out
            // the glow.
            const auto base =
                (fine.at (x * 26.0, y * 16.0) * 0.35 + coarse.at (x * 13.0, y * 8.0) * 0.65) * 0.65 + 0.35;
            const auto sq = [] (double v) { return v * v; };
            // Three soft lights: bottom right, bottom left (the strongest) and a weaker one at the
            // top, just right of the middle.
            const auto glow = 0.45 * std::exp (-(6.0 * sq (1.0 - x) + 5.0 * sq (1.0 - y))) +
                              0.6 * std::exp (-(7.0 * sq (x) + 4.0 * sq (1.0 - y))) +
                              0.3 * std::exp (-(4.0 * sq (x - 0.55) + 12.0 * sq (y)));
            // The last factor caps alpha at 22 of 255.
            const auto a = std::clamp (base * glow, 0.0, 1.0) * 0.085;
            mist.setPixelAt (j, i, tint.withAlpha (static_cast<juce::uint8> (std::lround (a * 255.0))));
        }
    }
    return mist;
}
} // namespace qrl::tarn::detail
