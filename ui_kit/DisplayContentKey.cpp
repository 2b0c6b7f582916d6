#include "ui_kit/DisplayContentKey.h"

#include <cmath>

namespace qrl::tarn
{
namespace
{
    // v * 1000 rounded to the nearest integer. Values beyond the 64-bit range
    // saturate and NaN counts as 0, so that no input makes the key undefined.
    std::int64_t quantise (double value) noexcept
    {
        const auto scaled = value * 1000.0;
        if (std::isnan (scaled))
            return 0;
        constexpr double limit = 9.2e18;
        if (scaled >= limit)
            return static_cast<std::int64_t> (limit);
        if (scaled <= -limit)
            return -static_cast<std::int64_t> (limit);
        return std::llround (scaled);
    }
} // namespace

DisplayContentKey& DisplayContentKey::add (double value) noexcept
{
    hash = (hash ^ static_cast<std::uint64_t> (quantise (value))) * multiplier;
    return *this;
}

DisplayContentKey& DisplayContentKey::add (std::initializer_list<double> values) noexcept
{
    for (const auto value : values)
        add (value);
    return *this;
}

std::uint64_t displayContentKey (std::initializer_list<double> values) noexcept
{
    return DisplayContentKey().add (values).value();
}
} // namespace qrl::tarn
