/*
 * Pins the keys made from lists of numbers to fixed values, and checks which inputs must share a
 * key. The order of the numbers counts, and adding them one by one gives the same key as passing a
 * list.
 */
#include "ui_kit/DisplayContentKey.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using qrl::tarn::DisplayContentKey;
using qrl::tarn::displayContentKey;

// Expected values worked out independently with arbitrary-precision integers.
TEST (DisplayContentKey, MatchesTheReferenceHashes)
{
    EXPECT_EQ (displayContentKey ({}), 1469598103934665603ull);
    EXPECT_EQ (displayContentKey ({ 0.0 }), 4953163356653287321ull);
    EXPECT_EQ (displayContentKey ({ 1.2346, -0.5 }), 6389529246837883444ull);
    EXPECT_EQ (displayContentKey ({ -0.5, 1.2346 }), 7583298708164564266ull);
    EXPECT_EQ (displayContentKey ({ 2.0007 }), 4953390955560326998ull);
    EXPECT_EQ (DisplayContentKey().add (1.2346).add (-0.5).value(), displayContentKey ({ 1.2346, -0.5 }));
}

TEST (DisplayContentKey, ResolvesThousandthsAndSurvivesOddValues)
{
    // Values round to the nearest thousandth: 0.0004 becomes 0 and 0.0006 becomes 0.001.
    EXPECT_EQ (displayContentKey ({ 0.0004 }), displayContentKey ({ 0.0 }));
    EXPECT_NE (displayContentKey ({ 0.0006 }), displayContentKey ({ 0.0 }));
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // NaN never equals itself, yet its key must.
    EXPECT_EQ (displayContentKey ({ nan }), displayContentKey ({ nan }));
    // Huge values share one limit per sign.
    EXPECT_EQ (displayContentKey ({ inf }), displayContentKey ({ 1.0e300 }));
    EXPECT_NE (displayContentKey ({ inf }), displayContentKey ({ -inf }));
}
} // namespace
