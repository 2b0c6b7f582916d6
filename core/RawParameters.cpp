/*
 * Reads the parameter tree's atomics and converts them into what the engine and the IR builder
 * need. lookUp fetches one pointer per table row; until it has run the pointers are null and both
 * readers fall back to defaults. snapshot keeps a cached EngineParams and converts again only the
 * rows whose value changed, while irRequest reads its few parameters directly and leaves that
 * cache alone.
 */
#include "core/RawParameters.h"

#include <cmath>
#include <cstring>

namespace cindral
{
namespace convert
{
    // -6 dB gives 10^-0.3, about 0.5. Without the cutoff, -100 dB would leave a gain of 0.00001
    // instead of silence.
    float decibelsToGain (float dB) noexcept { return dB <= -100.0f ? 0.0f : std::pow (10.0f, dB * 0.05f); }
    float percentToUnit (float percent) noexcept { return percent * 0.01f; }
    bool isOn (float value) noexcept { return value >= 0.5f; }

    int choiceIndex (float value, int maxIndex) noexcept
    {
        // lround has no defined result for NaN or infinity, so these become index 0 first. With a
        // maxIndex of 4, 2.6 gives 3, -1 gives 0 and 9 gives 4.
        if (!std::isfinite (value))
            return 0;
        const auto rounded = std::lround (value);
        return static_cast<int> (rounded < 0 ? 0 : (rounded > maxIndex ? maxIndex : rounded));
    }
} // namespace convert

namespace
{
    // The row's feed tells which member pointer of its field to write through; the others are not
    // touched.
    void feed (EngineParams& p, const ParameterRow& row, float value) noexcept
    {
        const auto& field = row.field;
        switch (field.feed)
        {
            case Feed::none:
                break;
            case Feed::asIs:
                p.*field.real = value;
                break;
            case Feed::gain:
                p.*field.real = convert::decibelsToGain (value);
                break;
            case Feed::unit:
                p.*field.real = convert::percentToUnit (value);
                break;
            case Feed::on:
                p.*field.flag = convert::isOn (value);
                break;
            case Feed::index:
                p.*field.index = convert::choiceIndex (value, row.choices.lastIndex());
                break;
        }
    }

    constexpr auto irA = parameterIndex ("irA");
    constexpr auto irB = parameterIndex ("irB");
    constexpr auto irLength = parameterIndex ("irLength");
    constexpr auto irNormaliseIndex = parameterIndex ("irNormalise");
} // namespace

void RawParameters::lookUp (juce::AudioProcessorValueTreeState& tree)
{
    // values[i] belongs to table row i, and is null when the tree has no such ID. The pointers
    // refer into the tree, so it must outlive their use.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = tree.getRawParameterValue (parameterTable[i].id);
    lastValid = false;
}

float RawParameters::read (std::size_t index) const noexcept
{
    const auto* value = values[index];
    return value != nullptr ? value->load (std::memory_order_relaxed) : parameterTable[index].defaultValue;
}

IrRequest RawParameters::irRequest (int slot) const noexcept
{
    const auto choice = slot == 0 ? irA : irB;
    IrRequest request;
    request.irIndex = convert::choiceIndex (read (choice), parameterTable[choice].choices.lastIndex());
    // irLength is in percent, kept to 0.1 % steps.
    const auto length = static_cast<float> (std::round (read (irLength) * 10.0f)) / 1000.0f;
    // 37.46 % becomes round(374.6) / 1000 = 0.375. The result is held between 5 % and the full
    // length, and a value that is not finite means full length.
    request.length = std::isfinite (length) ? juce::jlimit (0.05f, 1.0f, length) : 1.0f;
    request.normaliseMode =
        convert::choiceIndex (read (irNormaliseIndex), parameterTable[irNormaliseIndex].choices.lastIndex());
    return request;
}

EngineParams RawParameters::snapshot() const noexcept
{
    if (!lastValid)
        last = EngineParams();
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] != nullptr)
        {
            const float value = values[i]->load (std::memory_order_relaxed);
            std::uint32_t bits;
            // Bits are compared because NaN never equals itself and would be converted again for
            // each block.
            std::memcpy (&bits, &value, sizeof (bits));
            if (lastValid && bits == lastBits[i])
                continue;
            lastBits[i] = bits;
            feed (last, parameterTable[i], value);
        }
    // Set only after the full pass: lastBits starts as zeros, so a first value of 0.0 would
    // otherwise look unchanged and never be fed.
    lastValid = true;
    return last;
}
} // namespace cindral
