#include "RenderTestSupport.h"

#include "tools/render/DemoPhrase.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
struct Level
{
    int index = 0;
    juce::String name;
    double rmsDb = 0.0, peakDb = 0.0;
    bool finite = true;
};

double toDb (double x) { return 20.0 * std::log10 (std::max (x, 1.0e-12)); }

using FactoryPresetLoudness = rendertest::RenderFixture;

// Every factory preset plays the guitar phrase: finite, audible, and near the
// others in level. The table it prints shows the spread.
TEST_F (FactoryPresetLoudness, EveryPresetPlaysThePhraseAtASimilarLevel)
{
    constexpr double rate = cindral::render::demoSampleRate;
    constexpr int block = 512;
    const auto phrase = cindral::render::synthesiseDemoPhrase (rate);
    const int length = juce::jmin (phrase.getNumSamples(), int (2.5 * rate));
    const int skip = int (0.1 * rate);

    cindral::CindralProcessor processor;
    auto* manager = processor.presetManager();
    ASSERT_NE (manager, nullptr);
    const int count = int (manager->factoryPresets().size());
    ASSERT_EQ (count, 121);

    std::vector<Level> levels;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int index = 0; index < count; ++index)
    {
        manager->loadFactory (index);
        processor.prepareToPlay (rate, block);
        processor.reset();

        Level level{ index, manager->factoryPresets()[size_t (index)].name };
        double energy = 0.0, peak = 0.0;
        for (int start = 0; start < length; start += block)
        {
            const int n = juce::jmin (block, length - start);
            buffer.setSize (2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, phrase, 0, start, n);
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const double x = buffer.getSample (c, i);
                    level.finite = level.finite && std::isfinite (x);
                    peak = std::max (peak, std::abs (x));
                    if (start + i >= skip)
                        energy += x * x;
                }
        }
        level.rmsDb = toDb (std::sqrt (energy / (2.0 * double (length - skip))));
        level.peakDb = toDb (peak);
        levels.push_back (level);
    }

    auto sorted = levels;
    std::sort (sorted.begin(), sorted.end(), [] (const Level& a, const Level& b) { return a.rmsDb < b.rmsDb; });
    const double median = sorted[sorted.size() / 2].rmsDb;

    std::printf ("%4s  %-28s %9s %9s\n", "row", "preset", "RMS dBFS", "peak dBFS");
    for (const auto& level : levels)
        std::printf ("%4d  %-28s %9.1f %9.1f\n", level.index, level.name.toRawUTF8(), level.rmsDb, level.peakDb);
    std::printf ("spread: %.1f dB (quietest %s, loudest %s), median %.1f dBFS\n",
                 sorted.back().rmsDb - sorted.front().rmsDb, sorted.front().name.toRawUTF8(),
                 sorted.back().name.toRawUTF8(), median);

    for (const auto& level : levels)
    {
        EXPECT_TRUE (level.finite) << level.name;
        EXPECT_GT (level.rmsDb, -45.0) << level.name << " is nearly silent";
        EXPECT_NEAR (level.rmsDb, median, 9.0) << level.name << " is far from the other presets' level";
    }
}
} // namespace
