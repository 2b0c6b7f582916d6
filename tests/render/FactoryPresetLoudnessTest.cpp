#include "RenderTestSupport.h"

#include "tools/render/LoudnessMeter.h"
#include "tools/render/Render.h"
#include "tools/render/TestPhrases.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using cindral::render::allTestPhrases;
using cindral::render::Loudness;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr std::array<double, 2> inputPeaks{ -6.0, -12.0 };
constexpr size_t phraseCount = allTestPhrases.size(), levelCount = inputPeaks.size();

// Players switch presets mid-song: at every phrase and input level, each row's
// integrated loudness stays within this many LU of the median row, and at the
// hotter input nothing goes past this true peak.
constexpr double loudnessWindowLu = 3.0;
constexpr double truePeakCeilingDbtp = -1.0;

// Rows whose every value is fixed, output level included: the rules report
// where they fall but do not hold them.
const std::set<int> fixedRows{ 0, 1, 6, 7, 10, 11, 20, 25, 65, 83, 112, 116 };

struct Row
{
    juce::String name;
    std::array<std::array<Loudness, levelCount>, phraseCount> figures{}; // [phrase][level]
    bool finite = true;
};

// Notes whether every sample that passes is finite.
class FiniteCheck : public cindral::render::SampleSink
{
public:
    bool write (const juce::AudioBuffer<float>& block, int start, int n) override
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = start; i < start + n; ++i)
                finite = finite && std::isfinite (block.getSample (c, i));
        return true;
    }

    bool finite = true;
};

// Renders every phrase at every level through one preparation of the preset.
void measure (cindral::CindralProcessor& processor, const std::vector<juce::AudioBuffer<float>>& inputs, Row& row)
{
    juce::String error;
    row.finite = cindral::render::prepareForSource (processor, 1, rate, blockSize, error);
    for (size_t p = 0; p < phraseCount && row.finite; ++p)
        for (size_t l = 0; l < levelCount; ++l)
        {
            cindral::render::BufferSource source (inputs[p * levelCount + l], rate);
            FiniteCheck check;
            cindral::render::LoudnessMeter meter (rate, 2, &check);
            cindral::render::RenderResult result;
            row.finite = row.finite &&
                         cindral::render::renderPrepared (processor, source, blockSize, {}, meter, {}, result, error);
            row.finite = row.finite && check.finite;
            row.figures[p][l] = meter.result();
        }
    processor.releaseResources();
}

// Every factory row through every phrase. One processor per hardware thread;
// presets are loaded on this (the message) thread, the renders run on workers.
std::vector<Row> measureAllRows()
{
    std::vector<juce::AudioBuffer<float>> inputs;
    for (const auto phrase : allTestPhrases)
        for (const double peak : inputPeaks)
            inputs.push_back (cindral::render::synthesiseTestPhrase (phrase, rate, peak));

    const size_t workers = std::max (1u, std::thread::hardware_concurrency());
    std::vector<std::unique_ptr<cindral::CindralProcessor>> processors;
    std::vector<std::future<void>> busy (workers);
    for (size_t w = 0; w < workers; ++w)
        processors.push_back (std::make_unique<cindral::CindralProcessor>());

    const auto& table = processors[0]->presetManager()->factoryPresets();
    std::vector<Row> rows (table.size());
    for (size_t index = 0; index < table.size(); ++index)
    {
        rows[index].name = table[index].name;
        for (size_t w = 0;; w = (w + 1) % workers)
        {
            if (busy[w].valid() && busy[w].wait_for (std::chrono::milliseconds (1)) != std::future_status::ready)
                continue;
            if (busy[w].valid())
                busy[w].get();
            processors[w]->presetManager()->loadFactory (int (index));
            busy[w] = std::async (std::launch::async, [&inputs, &rows, index, processor = processors[w].get()]
                                  { measure (*processor, inputs, rows[index]); });
            break;
        }
    }
    for (auto& job : busy)
        if (job.valid())
            job.get();
    return rows;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

using FactoryPresetLoudness = rendertest::RenderFixture;

// The table of every row's integrated loudness (LUFS) and true peak (dBTP) per
// phrase and input level; open rows must sit near the median and below the
// ceiling. A failing row's message says how far its output level may move.
TEST_F (FactoryPresetLoudness, EveryOpenRowSitsNearTheMedianWithoutClipping)
{
    const auto rows = measureAllRows();
    ASSERT_EQ (rows.size(), 121u);

    std::array<std::array<double, levelCount>, phraseCount> medians{};
    for (size_t p = 0; p < phraseCount; ++p)
        for (size_t l = 0; l < levelCount; ++l)
        {
            std::vector<double> values;
            for (const auto& row : rows)
                values.push_back (row.figures[p][l].integratedLufs);
            medians[p][l] = median (values);
        }

    std::printf ("LUFS at -6 / -12 dBFS peak input, dBTP at -6; * = fixed row (not held to the rules)\n");
    std::printf ("%4s  %-22s", "row", "preset");
    for (const auto phrase : allTestPhrases)
        std::printf (" | %-6s %6s %6s %6s", cindral::render::testPhraseName (phrase), "-6", "-12", "TP");
    std::printf ("\n");
    for (size_t index = 0; index < rows.size(); ++index)
    {
        const auto& row = rows[index];
        std::printf ("%3zu%c  %-22.22s", index, fixedRows.count (int (index)) > 0 ? '*' : ' ', row.name.toRawUTF8());
        for (const auto& phrase : row.figures)
            std::printf (" | %6s %6.1f %6.1f %6.1f", "", phrase[0].integratedLufs, phrase[1].integratedLufs,
                         phrase[0].truePeakDbtp);
        std::printf ("\n");
    }
    std::printf ("%4s  %-22s", "", "median");
    for (const auto& phrase : medians)
        std::printf (" | %6s %6.1f %6.1f %6s", "", phrase[0], phrase[1], "");
    std::printf ("\n");

    for (size_t p = 0; p < phraseCount; ++p)
        for (size_t l = 0; l < levelCount; ++l)
        {
            double lowest = 1.0e9, highest = -1.0e9;
            for (const auto& row : rows)
            {
                lowest = std::min (lowest, row.figures[p][l].integratedLufs);
                highest = std::max (highest, row.figures[p][l].integratedLufs);
            }
            std::printf ("%s at %.0f dBFS: spread %.1f LU (%.1f .. %.1f LUFS)\n",
                         cindral::render::testPhraseName (allTestPhrases[p]), inputPeaks[l], highest - lowest, lowest,
                         highest);
        }

    // Where the rows given in full fall: their worst distance from the median
    // and their highest true peak at the hotter input.
    const auto worstDistance = [&] (const Row& row)
    {
        double worst = 0.0;
        for (size_t p = 0; p < phraseCount; ++p)
            for (size_t l = 0; l < levelCount; ++l)
                worst = std::max (worst, std::abs (row.figures[p][l].integratedLufs - medians[p][l]));
        return worst;
    };
    const auto highestPeak = [] (const Row& row)
    {
        double peak = -1.0e9;
        for (const auto& phrase : row.figures)
            peak = std::max (peak, phrase[0].truePeakDbtp);
        return peak;
    };
    for (const int index : fixedRows)
        std::printf ("%3d*  %-22s fixed: %.1f LU from the median at worst, %.1f dBTP\n", index,
                     rows[size_t (index)].name.toRawUTF8(), worstDistance (rows[size_t (index)]),
                     highestPeak (rows[size_t (index)]));

    for (size_t index = 0; index < rows.size(); ++index)
    {
        const auto& row = rows[index];
        ASSERT_TRUE (row.finite) << row.name;
        if (fixedRows.count (int (index)) > 0)
            continue;

        // Moving the output level by x moves every figure of the row by x. The
        // window holds for x within [most - window, least + window] of the moves
        // that would put each figure on its median, and the ceiling for x below
        // peakRoom; the message names that range, or says that none exists and
        // the row's sound has to change (a clean row that follows the input 1:1
        // falls 6 LU at the quieter input while the compressed majority hardly
        // moves).
        std::vector<double> moves;
        double peakRoom = 1.0e9;
        for (size_t p = 0; p < phraseCount; ++p)
        {
            for (size_t l = 0; l < levelCount; ++l)
                moves.push_back (medians[p][l] - row.figures[p][l].integratedLufs);
            peakRoom = std::min (peakRoom, truePeakCeilingDbtp - row.figures[p][0].truePeakDbtp);
        }
        const double down = *std::max_element (moves.begin(), moves.end()) - loudnessWindowLu;
        const double up = std::min (*std::min_element (moves.begin(), moves.end()) + loudnessWindowLu, peakRoom);
        const auto advice = down <= up
                                ? "move its output by " + std::to_string (down) + " to " + std::to_string (up) + " dB"
                                : std::string ("no output level serves: change its sound");

        for (size_t p = 0; p < phraseCount; ++p)
        {
            EXPECT_LE (row.figures[p][0].truePeakDbtp, truePeakCeilingDbtp)
                << index << " " << row.name << ", " << cindral::render::testPhraseName (allTestPhrases[p]) << ": "
                << advice;
            for (size_t l = 0; l < levelCount; ++l)
                EXPECT_NEAR (row.figures[p][l].integratedLufs, medians[p][l], loudnessWindowLu)
                    << index << " " << row.name << ", " << cindral::render::testPhraseName (allTestPhrases[p]) << " at "
                    << inputPeaks[l] << " dBFS: " << advice;
        }
    }
}
} // namespace
