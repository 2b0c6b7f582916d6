#pragma once

#include "dsp/EngineTiming.h"

#include <algorithm>
#include <array>
#include <cmath>

// The level measurement that calibrates the drive pedal and the amplifier, and
// the lookup into the resulting tables.
namespace cindral::dsp::calibration
{
constexpr int tableSize = 21;
constexpr double rate = 48000.0;
constexpr int chunk = chunkLength; // the stage updates once a chunk, as in the engine
constexpr int totalSamples = 9600;
constexpr int settleSamples = 4800;

struct Level
{
    double inputEnergy = 0.0;
    double outputEnergy = 0.0;

    // sqrt(in / out) clamped to [0.01, 20]; 1 when the output is silent.
    float compensation() const noexcept
    {
        if (outputEnergy <= 1.0e-12)
            return 1.0f;
        return static_cast<float> (std::clamp (std::sqrt (inputEnergy / outputEnergy), 0.01, 20.0));
    }
};

// Runs a stage (update/reset/process/advance) on a 220 Hz sine of amplitude
// 0.2 at 48 kHz in chunks of chunkLength samples and sums the energies of both sides once
// the start-up has settled. The stage must already be prepared at 48 kHz.
template <typename Stage, typename Parameters>
Level measure (Stage& stage, const Parameters& parameters)
{
    constexpr double twoPi = 6.283185307179586476925;
    stage.update (parameters, chunk);
    stage.reset();

    Level level;
    for (int start = 0; start < totalSamples; start += chunk)
    {
        stage.update (parameters, chunk);
        for (int i = start; i < start + chunk; ++i)
        {
            const auto x = static_cast<float> (0.2 * std::sin (twoPi * 220.0 * i / rate));
            const float y = stage.process (0, x);
            stage.advance();
            if (i >= settleSamples)
            {
                level.inputEnergy += double (x) * double (x);
                level.outputEnergy += double (y) * double (y);
            }
        }
    }
    return level;
}

// Log-linear interpolation of a table row at amount (clamped to 0..1).
inline float lookup (const std::array<float, tableSize>& row, float amount) noexcept
{
    const float a = std::clamp (amount, 0.0f, 1.0f);
    const int k = std::min (static_cast<int> (std::floor (20.0f * a)), tableSize - 2);
    const float f = 20.0f * a - static_cast<float> (k);
    const float low = std::log (row[static_cast<size_t> (k)]);
    const float high = std::log (row[static_cast<size_t> (k + 1)]);
    return std::exp (low + (high - low) * f);
}
} // namespace cindral::dsp::calibration
