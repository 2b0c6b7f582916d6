// Prints how long the IR builder's heavy work takes: factory synthesis per entry
// and per catalogue, and user-IR resampling.
#include "ir/Cabinet.h"
#include "ir/Catalogue.h"
#include "ir/IrShaping.h"
#include "ir/Resampler.h"
#include "ir/Space.h"
#include "ir/Xorshift64Star.h"

#include <chrono>
#include <cstdio>

namespace
{
using namespace cindral::ir;
using Clock = std::chrono::steady_clock;

// The clock is monotonic, so a change of system time cannot distort a measurement. The
// double-based duration keeps fractions of a millisecond.
double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// What a factory cache miss costs the builder.
juce::AudioBuffer<float> synthesise (int catalogueIndex, double rate)
{
    // The index alone selects the generator, and both kinds then pass through the same
    // preparation, so the timings of spaces and cabinets cover the same stages.
    auto response =
        isSpaceEntry (catalogueIndex) ? makeSpace (catalogueIndex, rate) : makeCabinet (catalogueIndex, rate);
    prepareFactoryResponse (response, rate);
    return response;
}

void benchEntries()
{
    std::printf ("Factory entries at 48000 Hz\n");
    for (int i = 0; i < catalogueSize; ++i)
    {
        const auto start = Clock::now();
        // Kept in a named local so that its dimensions can be printed. The elapsed time is taken
        // while the arguments are evaluated, so writing the row is not counted in it.
        const auto response = synthesise (i, 48000.0);
        std::printf ("  %2d %-24s %8.1f ms  %d ch x %d samples\n", i, catalogue()[static_cast<size_t> (i)].name,
                     millisecondsSince (start), response.getNumChannels(), response.getNumSamples());
    }
}

void benchCatalogues()
{
    std::printf ("Whole catalogue\n");
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // One timer spans all entries at this rate, so the figure is a total, not a mean per
        // entry.
        const auto start = Clock::now();
        for (int i = 0; i < catalogueSize; ++i)
            synthesise (i, rate);
        std::printf ("  %6.0f Hz %9.1f ms\n", rate, millisecondsSince (start));
    }
}

void benchResampling()
{
    std::printf ("Resampling 10 s stereo user IRs\n");
    const std::pair<double, double> conversions[] = { { 44100.0, 48000.0 },
                                                      { 48000.0, 44100.0 },
                                                      { 96000.0, 48000.0 },
                                                      { 384000.0, 48000.0 },
                                                      { 8000.0, 384000.0 } };
    for (const auto& [from, to] : conversions)
    {
        const int n = static_cast<int> (from * 10.0);
        juce::AudioBuffer<float> input (2, n);
        // The fixed seed gives every conversion the same noise sequence. Scaling spreads it around
        // zero: a draw of 0.25 becomes -0.5.
        Xorshift64Star rng (1);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                input.setSample (ch, i, static_cast<float> (2.0 * rng.next() - 1.0));

        const auto start = Clock::now();
        const auto output = resample (input, from, to);
        const double ms = millisecondsSince (start);
        // Both channels count as work. With 480000 output samples per channel, 960000 are
        // produced; in 100 ms that is 960000 / (100 * 1000) = 9.6 million per second.
        const double outputSamples = 2.0 * output.getNumSamples();
        std::printf ("  %6.0f -> %6.0f Hz %9.1f ms  %6.2f M output samples/s\n", from, to, ms,
                     outputSamples / (ms * 1000.0));
    }
}
} // namespace

int main()
{
    benchEntries();
    benchCatalogues();
    benchResampling();
    return 0;
}
