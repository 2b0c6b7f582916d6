#pragma once

#include <cstdint>

namespace cindral::ir
{
// Seeded xorshift64* generator: every factory response draws its randomness from
// one of these, so a build is the same every time.
class Xorshift64Star
{
public:
    explicit Xorshift64Star (std::int64_t id) noexcept
        : state (static_cast<std::uint64_t> (id) * 0x9e3779b97f4a7c15ull + 0x2545f4914f6cdd1dull)
    {
        if (state == 0)
            state = 1;
    }

    // Next value in [0, 1).
    double next() noexcept
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<double> ((state * 0x2545f4914f6cdd1dull) >> 11) * 0x1.0p-53;
    }

    std::uint64_t currentState() const noexcept { return state; }

private:
    std::uint64_t state;
};
} // namespace cindral::ir
