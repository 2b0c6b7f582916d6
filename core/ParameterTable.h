/*
 * Describes the plugin's parameters in one compile-time table and ties most of them to the
 * EngineParams member they feed. The rows helpers build entries whose style and feed belong
 * together, and the ID list, the parameter count and the lookups are derived from the table, so
 * they follow when a row is appended. tablechecks then walks the finished table during compilation
 * and stops the build on a duplicate ID, a shared engine field, a default out of range or a feed
 * that does not suit its style.
 */
#pragma once

#include "content/Choices.h"
#include "dsp/EngineParams.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace cindral
{
// How a parameter's real value becomes its EngineParams field.
enum class Feed
{
    none,  // not in the snapshot (the IR slots read it through their request)
    asIs,  // Hz, dB amounts, ms and Q as they stand
    gain,  // dB to a linear factor, -100 dB and below silent
    unit,  // percent to 0..1
    on,    // a switch
    index, // a choice, clamped to its entries
};

// The link from a row to one engine value. Feed::none leaves the three pointers null; with another
// feed exactly one is set, and its type must suit that feed. fieldFitsStyle enforces this.
struct EngineField
{
    // The helpers fill this struct by position, so the order feed, real, flag, index is part of
    // their contract.
    Feed feed = Feed::none;
    // A pointer to member names a field without needing an EngineParams object, which lets the
    // table be constexpr and serve whichever instance is being filled.
    float EngineParams::*real = nullptr;
    bool EngineParams::*flag = nullptr;
    int EngineParams::*index = nullptr;
};

// The text conversion and step of a parameter.
enum class Style
{
    decibels,      // "+6.0 dB", 0.1 dB steps
    percent,       // "35 %", 0.1 steps from 0
    frequency,     // "70 Hz", "4.00 kHz", "16.0 kHz"; 0.01 Hz steps, skewed
    milliseconds,  // "150 ms", 0.1 ms steps, skewed
    attackTime,    // "1.0 ms" below 10 ms, else up to six digits; 0.01 ms steps, skewed
    quality,       // "Q 1.00", 0.01 steps, skewed
    lengthPercent, // "100 %", 0.1 steps
    // Held as 0 or 1 in the row's float fields.
    toggle,
    // Held as the entry's index, from 0 to the list's last index.
    choice,
};

// One parameter: everything the host sees of it and the engine field it feeds.
struct ParameterRow
{
    // The helpers initialise rows by position. Several neighbouring members are floats, so
    // swapping two of them here would still compile and silently exchange their values. The row
    // keeps only the pointer to the text, so IDs and names must outlive the table, as string
    // literals do.
    const char* id;
    const char* name;
    Style style;
    float min = 0.0f;
    float max = 1.0f;
    // Stays 0 for the styles without skew, where it has no meaning.
    float centre = 0.0f; // the value at mid-travel, for the skewed styles
    float defaultValue = 0.0f;
    // The defaults of this member and the next let a row stop early: "irLength" ends after its
    // default value and so has no choices and feeds no engine field.
    ChoiceList choices{ nullptr, 0 };
    EngineField field{};
};

namespace rows
{
    // For fields that take the parameter's own unit, such as "gateThresh" in dB.
    constexpr EngineField asIs (float EngineParams::*real) { return { Feed::asIs, real, nullptr, nullptr }; }
    // Only valid together with Style::decibels; fieldFitsStyle rejects it on another style.
    constexpr EngineField gain (float EngineParams::*real) { return { Feed::gain, real, nullptr, nullptr }; }

    // The caller passes the field wrapped in asIs or gain, because a decibel row may feed the
    // engine either way: "bass" stays in dB while "output" becomes a factor.
    constexpr ParameterRow decibels (const char* id, const char* name, float min, float max, float defaultValue,
                                     EngineField field)
    {
        return { id, name, Style::decibels, min, max, 0.0f, defaultValue, {}, field };
    }

    // The range starts at 0 and only the top varies, for example 200 for "irWidth". Default and
    // maximum are given in percent, not as fractions: "drive" passes 35, not 0.35.
    constexpr ParameterRow percent (const char* id, const char* name, float max, float defaultValue,
                                    float EngineParams::*real)
    {
        return { id, name, Style::percent, 0.0f, max, 0.0f, defaultValue, {}, { Feed::unit, real, nullptr, nullptr } };
    }

    // Common base of the frequency, time and Q rows. The centre is a real value and not a
    // proportion: "inHpf" runs from 20 to 200 with 70 at mid-travel, where a linear range would
    // have 110.
    constexpr ParameterRow skewed (Style style, const char* id, const char* name, float min, float max, float centre,
                                   float defaultValue, float EngineParams::*real)
    {
        return { id, name, style, min, max, centre, defaultValue, {}, asIs (real) };
    }

    constexpr ParameterRow frequency (const char* id, const char* name, float min, float max, float centre,
                                      float defaultValue, float EngineParams::*real)
    {
        return skewed (Style::frequency, id, name, min, max, centre, defaultValue, real);
    }

    // The minimum may be 0, as in "gateHold" (0..500 with 80 at mid-travel), so the skew has to
    // come from the centre; a purely logarithmic scale could not start there.
    constexpr ParameterRow milliseconds (const char* id, const char* name, float min, float max, float centre,
                                         float defaultValue, float EngineParams::*real)
    {
        return skewed (Style::milliseconds, id, name, min, max, centre, defaultValue, real);
    }

    // Every Q row shares one range, 0.3 to 6 with 1.2 at mid-travel and a default of 1, so a
    // change here alters all of them, including how saved automation maps to values.
    constexpr ParameterRow quality (const char* id, const char* name, float EngineParams::*real)
    {
        return skewed (Style::quality, id, name, 0.3f, 6.0f, 1.2f, 1.0f, real);
    }

    // The default becomes 0 or 1 so that a switch passes the same range check as the other rows.
    constexpr ParameterRow toggle (const char* id, const char* name, bool defaultValue, bool EngineParams::*flag)
    {
        return { id,
                 name,
                 Style::toggle,
                 0.0f,
                 1.0f,
                 0.0f,
                 defaultValue ? 1.0f : 0.0f,
                 {},
                 { Feed::on, nullptr, flag, nullptr } };
    }

    // Without an index pointer the row gets Feed::none, as for "irA", "irB" and "irNormalise".
    // Such a choice is still a full host parameter but has no field in EngineParams.
    constexpr ParameterRow choice (const char* id, const char* name, ChoiceList choices, int defaultIndex,
                                   int EngineParams::*index = nullptr)
    {
        // The maximum comes from the list itself, so a default index past the last entry fails the
        // range check in wellFormed. Adding an entry also widens the range.
        return { id,
                 name,
                 Style::choice,
                 0.0f,
                 static_cast<float> (choices.lastIndex()),
                 0.0f,
                 static_cast<float> (defaultIndex),
                 choices,
                 { index != nullptr ? Feed::index : Feed::none, nullptr, nullptr, index } };
    }
} // namespace rows

// Every parameter in host order. Hosts key automation and saved projects on the
// order and the IDs, and the LV2 ports follow it: append, never insert or rename.
inline constexpr std::array parameterTable{
    rows::decibels ("inGain", "Input Gain", -24.0f, 24.0f, 0.0f, rows::gain (&EngineParams::inGain)),
    rows::frequency ("inHpf", "Input HPF", 20.0f, 200.0f, 70.0f, 70.0f, &EngineParams::inHpf),
    rows::toggle ("gateOn", "Gate", false, &EngineParams::gateOn),
    rows::decibels ("gateThresh", "Gate Threshold", -90.0f, -20.0f, -60.0f, rows::asIs (&EngineParams::gateThresh)),
    rows::milliseconds ("gateRelease", "Gate Release", 10.0f, 1000.0f, 150.0f, 150.0f, &EngineParams::gateRelease),
    rows::skewed (Style::attackTime, "gateAttack", "Gate Attack", 0.1f, 20.0f, 2.0f, 1.0f, &EngineParams::gateAttack),
    rows::milliseconds ("gateHold", "Gate Hold", 0.0f, 500.0f, 80.0f, 40.0f, &EngineParams::gateHold),
    rows::decibels ("gateHyst", "Gate Hysteresis", 0.0f, 20.0f, 4.0f, rows::asIs (&EngineParams::gateHyst)),
    rows::toggle ("gatePost", "Gate After Amp", false, &EngineParams::gatePost),
    rows::decibels ("gateRange", "Gate Range", 6.0f, 80.0f, 80.0f, rows::asIs (&EngineParams::gateRange)),

    rows::toggle ("driveOn", "Drive On", true, &EngineParams::driveOn),
    rows::choice ("driveMode", "Drive Mode", drive::modes, drive::tube, &EngineParams::driveMode),
    rows::percent ("drive", "Drive", 100.0f, 35.0f, &EngineParams::drive),
    rows::percent ("texture", "Texture", 100.0f, 30.0f, &EngineParams::texture),
    rows::percent ("tone", "Tone", 100.0f, 50.0f, &EngineParams::tone),
    rows::percent ("bias", "Bias", 100.0f, 15.0f, &EngineParams::bias),
    rows::percent ("driveMix", "Drive Mix", 100.0f, 100.0f, &EngineParams::driveMix),
    rows::decibels ("driveTrim", "Drive Trim", -18.0f, 12.0f, 0.0f, rows::gain (&EngineParams::driveTrim)),
    rows::choice ("oversampling", "Oversampling", oversampling::factors, oversampling::x2, &EngineParams::oversampling),

    rows::toggle ("boostOn", "Boost On", false, &EngineParams::boostOn),
    rows::percent ("boostDrive", "Boost Drive", 100.0f, 20.0f, &EngineParams::boostDrive),
    rows::decibels ("boostLevel", "Boost Level", -12.0f, 18.0f, 6.0f, rows::asIs (&EngineParams::boostLevel)),
    rows::toggle ("tightOn", "Tight On", false, &EngineParams::tightOn),
    rows::frequency ("tightFreq", "Tight", 70.0f, 180.0f, 110.0f, 110.0f, &EngineParams::tightFreq),

    rows::toggle ("ampOn", "Amp On", true, &EngineParams::ampOn),
    rows::choice ("ampModel", "Amp Model", amp::models, amp::glass, &EngineParams::ampModel),
    rows::percent ("ampGain", "Amp Gain", 100.0f, 35.0f, &EngineParams::ampGain),
    rows::decibels ("bass", "Bass", -12.0f, 12.0f, 0.0f, rows::asIs (&EngineParams::bass)),
    rows::decibels ("mid", "Mid", -12.0f, 12.0f, 0.0f, rows::asIs (&EngineParams::mid)),
    rows::decibels ("treble", "Treble", -12.0f, 12.0f, 0.0f, rows::asIs (&EngineParams::treble)),
    rows::percent ("presence", "Presence", 100.0f, 40.0f, &EngineParams::presence),
    rows::percent ("master", "Master", 100.0f, 50.0f, &EngineParams::master),
    rows::percent ("pickDynamics", "Pick Dynamics", 100.0f, 0.0f, &EngineParams::pickDynamics),

    rows::toggle ("cabOn", "IR On", true, &EngineParams::cabOn),
    rows::choice ("irA", "IR A", irChoice::choices, ir::choice::vintage2x12),
    rows::toggle ("irAOn", "IR A On", true, &EngineParams::irAOn),
    rows::decibels ("irALevel", "IR A Level", -24.0f, 6.0f, 0.0f, rows::gain (&EngineParams::irALevel)),
    rows::choice ("irB", "IR B", irChoice::choices, ir::choice::glassCathedral),
    rows::toggle ("irBOn", "IR B On", true, &EngineParams::irBOn),
    rows::decibels ("irBLevel", "IR B Level", -24.0f, 6.0f, 0.0f, rows::gain (&EngineParams::irBLevel)),
    rows::percent ("morph", "Morph", 100.0f, 0.0f, &EngineParams::morph),
    rows::frequency ("irLowCut", "IR Low Cut", 20.0f, 500.0f, 100.0f, 60.0f, &EngineParams::irLowCut),
    rows::frequency ("irHighCut", "IR High Cut", 1000.0f, 20000.0f, 6000.0f, 16000.0f, &EngineParams::irHighCut),
    rows::percent ("irMix", "IR Mix", 100.0f, 100.0f, &EngineParams::irMix),
    rows::percent ("irWidth", "IR Width", 200.0f, 100.0f, &EngineParams::irWidth),
    ParameterRow{ "irLength", "IR Length", Style::lengthPercent, 5.0f, 100.0f, 0.0f, 100.0f },
    rows::choice ("irNormalise", "IR Normalise", irNormalise::modes, static_cast<int> (ir::Normalise::energy)),

    rows::toggle ("eqOn", "EQ On", true, &EngineParams::eqOn),
    rows::frequency ("eqHpf", "EQ High-Pass", 20.0f, 500.0f, 100.0f, 20.0f, &EngineParams::eqHpf),
    rows::frequency ("eqLowFreq", "EQ Low Freq", 40.0f, 500.0f, 150.0f, 120.0f, &EngineParams::eqLowFreq),
    rows::decibels ("eqLowGain", "EQ Low Gain", -15.0f, 15.0f, 0.0f, rows::asIs (&EngineParams::eqLowGain)),
    rows::frequency ("eqMidFreq", "EQ Mid Freq", 150.0f, 8000.0f, 1100.0f, 900.0f, &EngineParams::eqMidFreq),
    rows::decibels ("eqMidGain", "EQ Mid Gain", -15.0f, 15.0f, 0.0f, rows::asIs (&EngineParams::eqMidGain)),
    rows::quality ("eqMidQ", "EQ Mid Q", &EngineParams::eqMidQ),
    rows::frequency ("eqHighFreq", "EQ High Freq", 1000.0f, 12000.0f, 4000.0f, 4000.0f, &EngineParams::eqHighFreq),
    rows::decibels ("eqHighGain", "EQ High Gain", -15.0f, 15.0f, 0.0f, rows::asIs (&EngineParams::eqHighGain)),
    rows::frequency ("eqLpf", "EQ Low-Pass", 1000.0f, 20000.0f, 6000.0f, 20000.0f, &EngineParams::eqLpf),
    rows::frequency ("eqMid2Freq", "EQ Mid 2 Freq", 150.0f, 8000.0f, 1100.0f, 2500.0f, &EngineParams::eqMid2Freq),
    rows::decibels ("eqMid2Gain", "EQ Mid 2 Gain", -15.0f, 15.0f, 0.0f, rows::asIs (&EngineParams::eqMid2Gain)),
    rows::quality ("eqMid2Q", "EQ Mid 2 Q", &EngineParams::eqMid2Q),

    rows::decibels ("output", "Output", -24.0f, 12.0f, 0.0f, rows::gain (&EngineParams::output)),
    rows::toggle ("bypass", "Bypass", false, &EngineParams::bypass),

    // Appended after the original set.
    rows::toggle ("captureOn", "Capture", false, &EngineParams::captureOn),
    rows::decibels ("captureLevel", "Capture Level", -24.0f, 24.0f, 0.0f, rows::gain (&EngineParams::captureLevel)),
    rows::toggle ("captureNormalise", "Capture Normalise", true, &EngineParams::captureNormalise),
};

// Taken from the table, so appending a row needs no second edit here.
inline constexpr int numParameters = static_cast<int> (parameterTable.size());

constexpr std::array<const char*, numParameters> makeParameterIds()
{
    // The empty braces set every pointer to null first; before C++20 a constexpr function may not
    // leave a local uninitialised.
    std::array<const char*, numParameters> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = parameterTable[i].id;
    return ids;
}

// Every parameter ID in host order.
inline constexpr std::array<const char*, numParameters> parameterIds = makeParameterIds();

// Host-order index of a parameter ID, or -1.
constexpr int findParameter (std::string_view id) noexcept
{
    // Comparing through string_view compares the characters, not the addresses, so an ID from
    // another source file or built at run time is found too. The search is linear, and since
    // wellFormed guarantees unique IDs, the first match is the only one.
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
        if (id == parameterTable[i].id)
            return static_cast<int> (i);
    return -1;
}

// Host-order index of an ID that must exist: an unknown ID in a constant
// expression fails to compile.
constexpr std::size_t parameterIndex (std::string_view id)
{
    const int index = findParameter (id);
    // The throw is evaluated only for a negative index. In a constant expression that makes the
    // program ill-formed, which gives the compile error; in an ordinary call the same line throws
    // std::invalid_argument at run time.
    return index >= 0 ? static_cast<std::size_t> (index) : throw std::invalid_argument ("unknown parameter ID");
}

namespace tablechecks
{
    // Tells whether two rows would write the same engine value, where the later one would
    // overwrite the earlier.
    constexpr bool sameField (const EngineField& a, const EngineField& b)
    {
        // The null tests matter: "irA" and "irB" both have three null pointers and would otherwise
        // count as sharing a field.
        return (a.real != nullptr && a.real == b.real) || (a.flag != nullptr && a.flag == b.flag) ||
               (a.index != nullptr && a.index == b.index);
    }

    // Checks that feed, pointer and style agree. The helpers already produce matching sets, so
    // this mainly guards rows written out by hand, like "irLength", and changes to the helpers.
    constexpr bool fieldFitsStyle (const ParameterRow& row)
    {
        const auto& f = row.field;
        // Each comparison adds 0 or 1. Requiring a total of 1 below also rejects a row that sets
        // the right pointer and a second one besides.
        const int pointers = (f.real != nullptr) + (f.flag != nullptr) + (f.index != nullptr);
        switch (f.feed)
        {
            case Feed::none:
                // A switch must reach the engine; the other styles may go without a field.
                return pointers == 0 && row.style != Style::toggle;
            case Feed::on:
                return f.flag != nullptr && pointers == 1 && row.style == Style::toggle;
            case Feed::index:
                return f.index != nullptr && pointers == 1 && row.style == Style::choice;
            case Feed::unit:
                return f.real != nullptr && pointers == 1 && row.style == Style::percent;
            case Feed::gain:
                return f.real != nullptr && pointers == 1 && row.style == Style::decibels;
            case Feed::asIs:
                // Decibels, the skewed styles and the length percentage may pass unchanged.
                // Percent is excluded because its fields expect a fraction: 35 would arrive
                // instead of 0.35.
                return f.real != nullptr && pointers == 1 && row.style != Style::toggle && row.style != Style::choice &&
                       row.style != Style::percent;
        }
        // Reached only by a feed value outside the enumeration. A new Feed entry without a case
        // also ends here and fails the build.
        return false;
    }

    // Runs over the whole table at compile time and costs nothing when the plugin runs.
    constexpr bool wellFormed()
    {
        for (std::size_t i = 0; i < parameterTable.size(); ++i)
        {
            const auto& row = parameterTable[i];
            // The second test works in both directions: a choice without entries fails, and so
            // does another style that carries a list.
            if (!fieldFitsStyle (row) || (row.style == Style::choice) != (row.choices.size > 0))
                return false;
            // Both ends are allowed, so "morph" at its minimum of 0 and "irMix" at its maximum of
            // 100 pass.
            if (row.defaultValue < row.min || row.defaultValue > row.max)
                return false;
            // Looking only at earlier rows compares each pair once and never a row with itself.
            for (std::size_t j = 0; j < i; ++j)
                if (std::string_view (row.id) == parameterTable[j].id || sameField (row.field, parameterTable[j].field))
                    return false;
        }
        return true;
    }
    // Evaluated wherever this header is included, so a bad row stops the build before a host can
    // see it. The message covers all the checks together and does not name the failing row.
    static_assert (wellFormed(), "each row has a unique ID, a default in range and an engine field of its own kind");
} // namespace tablechecks
} // namespace cindral
