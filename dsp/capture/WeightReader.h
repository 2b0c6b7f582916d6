#pragma once

#include <cstddef>
#include <vector>

namespace cindral::dsp::capture
{
// Hands out a checked spec's weights in file order. The spec's weight count
// was checked against its shape, so every take is in range.
class WeightReader
{
public:
    explicit WeightReader (const std::vector<float>& allWeights)
        : weights (allWeights)
    {
    }

    std::vector<float> take (size_t count)
    {
        const auto first = weights.begin() + static_cast<std::ptrdiff_t> (next);
        next += count;
        return { first, first + static_cast<std::ptrdiff_t> (count) };
    }

private:
    const std::vector<float>& weights;
    size_t next = 0;
};
} // namespace cindral::dsp::capture
