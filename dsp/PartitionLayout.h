#pragma once

#include <array>
#include <cstddef>

namespace cindral::dsp::partitions
{
// How a response is cut for zero-latency convolution:
// - its first `headTaps` taps run as a direct filter, sample by sample;
// - partitions come in size classes of 64 << c samples. Class 0 starts at tap
//   64 and is transformed at every 64-sample boundary, in time for the very
//   next 64 samples. Every other class starts at twice its own size, so the
//   work of one of its periods may be spread over the whole period: its
//   earliest output is due one period after its input is in;
// - a response uses class 0 and any increasing choice of further classes:
//   each class runs from its start up to the start of the next one used, the
//   last one up to the end of the response.
// Which classes a response uses follows from a cost model (`layoutFor`): per
// sample and channel, a class in use costs its transforms (growing slowly
// with the size, see `transformCost`) plus one spectrum product per partition.
// A short response is cheapest with few classes and many partitions each; a
// long one needs the large classes, or the products would outgrow the
// transforms they save.
constexpr int headTaps = 64;
constexpr int tick = 64; // the shortest partition, and the step of all scheduling
constexpr int numClasses = 9;
constexpr int size (int sizeClass) noexcept { return tick << sizeClass; }
constexpr int largest = size (numClasses - 1); // 16384
constexpr int start (int sizeClass) noexcept { return sizeClass == 0 ? headTaps : 2 * size (sizeClass); }
constexpr int ticksPerPeriod (int sizeClass) noexcept { return size (sizeClass) / tick; }

// The model, per sample and channel, in units of one spectrum product of a
// small class (a bin's multiply-add per bin and period, two periods' products
// made in one pass), fitted to the whole convolver's time per block on the
// development machine, responses of one, two and three classes run side by
// side in one process:
// - a class's transforms (forward and inverse, channels paired in complex
//   transforms, large ones split into transforms of at most 1024 points),
//   with the steps around them, cost some 20 products at the smallest size
//   and grow with it, to 30 at 512 points and about 45 at the largest;
// - a product costs the same up to 512 points (the spectra stream in tiles
//   from the inner caches) and more in the large classes, whose spectra
//   (several megabytes for a long stereo response) come from the outer ones.
constexpr std::array<double, numClasses> transformCost{ 20.0, 22.0, 25.0, 30.0, 33.0, 36.0, 39.0, 42.0, 45.0 };
constexpr std::array<double, numClasses> productCost{ 1.0, 1.0, 1.0, 1.0, 2.0, 2.5, 3.0, 3.5, 4.0 };

struct Layout
{
    // Partitions per class; 0 where the class is not used.
    std::array<int, numClasses> counts{};
    double cost = 0.0; // per sample and channel, in small products; the head not counted
};

// The cheapest layout for a response of `length` taps.
constexpr Layout layoutFor (int length) noexcept
{
    Layout best;
    if (length <= headTaps)
        return best;
    constexpr std::size_t classes = numClasses;
    const auto sizeOf = [] (std::size_t c) { return size (static_cast<int> (c)); };
    const auto startOf = [] (std::size_t c) { return start (static_cast<int> (c)); };
    // prefix[c]: the cheapest cost of the classes before c that cover taps
    // [headTaps, start (c)), with from[c] the class used just before c.
    std::array<double, classes> prefix{};
    std::array<std::size_t, classes> from{};
    for (std::size_t c = 1; c < classes; ++c)
        for (std::size_t b = 0; b < c; ++b)
        {
            const double cost =
                prefix[b] + transformCost[b] + productCost[b] * ((startOf (c) - startOf (b)) / sizeOf (b));
            if (b == 0 || cost < prefix[c])
                prefix[c] = cost, from[c] = b;
        }
    std::size_t last = 0;
    for (std::size_t c = 0; c < classes && length > startOf (c); ++c)
    {
        const int count = (length - startOf (c) + sizeOf (c) - 1) / sizeOf (c);
        const double cost = prefix[c] + transformCost[c] + productCost[c] * count;
        if (c == 0 || cost < best.cost)
            last = c, best.cost = cost;
    }
    best.counts[last] = (length - startOf (last) + sizeOf (last) - 1) / sizeOf (last);
    for (std::size_t c = last; c > 0; c = from[c])
        best.counts[from[c]] = (startOf (c) - startOf (from[c])) / sizeOf (from[c]);
    return best;
}

// The most partitions of each class any response of up to `maximumLength`
// taps uses: how many input spectra of each class a convolver keeps.
constexpr std::array<int, numClasses> capacityFor (int maximumLength) noexcept
{
    std::array<int, numClasses> most{};
    // Layouts change only where a length crosses a multiple of 64.
    for (int length = tick; length < maximumLength + tick; length += tick)
    {
        const auto layout = layoutFor (length < maximumLength ? length : maximumLength);
        for (std::size_t c = 0; c < most.size(); ++c)
            most[c] = layout.counts[c] > most[c] ? layout.counts[c] : most[c];
    }
    return most;
}
} // namespace cindral::dsp::partitions
