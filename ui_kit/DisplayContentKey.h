#pragma once

#include <cstdint>
#include <initializer_list>

namespace qrl::tarn
{
// A 64-bit fingerprint of what a display shows, built from its input values at
// a resolution of 1/1000. A display re-renders only when its key changes.
class DisplayContentKey
{
public:
    static constexpr std::uint64_t initialValue = 1469598103934665603ull;
    static constexpr std::uint64_t multiplier = 1099511628211ull;

    DisplayContentKey& add (double value) noexcept;
    DisplayContentKey& add (std::initializer_list<double> values) noexcept;

    std::uint64_t value() const noexcept { return hash; }

private:
    std::uint64_t hash = initialValue;
};

// The key of a list of values.
std::uint64_t displayContentKey (std::initializer_list<double> values) noexcept;
} // namespace qrl::tarn
