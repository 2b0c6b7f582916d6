#include "dsp/DriveTransfer.h"
#include "dsp/DrivePedal.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The drive curve display's static curves: closed forms where a mode reduces to one.
TEST (DriveTransfer, ModesReduceToTheirClosedForms)
{
    using cindral::dsp::DrivePedal;
    using cindral::dsp::driveTransfer;
    const float g = DrivePedal::preGain (DrivePedal::clean, 0.2f);
    for (const float x : { -0.02f, 0.01f, 0.03f })
    {
        // Clean below its knee: x plus the texture's square term.
        EXPECT_NEAR (driveTransfer (DrivePedal::clean, 0.2f, 0.5f, 0.0f, x), x + 0.06f * g * x * x, 1e-6f);
        // Broken inside its dead zone (no bias) is silent.
        EXPECT_FLOAT_EQ (driveTransfer (DrivePedal::broken, 0.0f, 1.0f, 0.0f, x * 0.1f), 0.0f);
    }
    for (const float x : { -0.4f, -0.1f, 0.1f, 0.4f })
    {
        // Without bias Crunch is odd; without texture or bias Fuzz is too.
        EXPECT_NEAR (driveTransfer (DrivePedal::crunch, 0.5f, 0.3f, 0.0f, -x),
                     -driveTransfer (DrivePedal::crunch, 0.5f, 0.3f, 0.0f, x), 1e-6f);
        EXPECT_NEAR (driveTransfer (DrivePedal::fuzz, 0.5f, 0.0f, 0.0f, -x),
                     -driveTransfer (DrivePedal::fuzz, 0.5f, 0.0f, 0.0f, x), 1e-6f);
        // Abyss without texture or bias: 0.4 tanh (1.5 sqrt G x) + 0.5 sin (G x).
        const float ga = DrivePedal::preGain (DrivePedal::abyss, 0.3f);
        EXPECT_NEAR (driveTransfer (DrivePedal::abyss, 0.3f, 0.0f, 0.0f, x),
                     0.4f * std::tanh (1.5f * std::sqrt (ga) * x) + 0.5f * std::sin (ga * x), 1e-5f);
    }
    // Crunch's negative half is scaled down by bias: k = 1 - 0.45 b.
    const float u = (0.5f * DrivePedal::preGain (DrivePedal::crunch, 1.0f) + 0.6f) * -0.5f;
    EXPECT_NEAR (driveTransfer (DrivePedal::crunch, 1.0f, 0.0f, 1.0f, -0.5f),
                 0.55f * (u / 0.55f) / std::sqrt (1.0f + (u / 0.55f) * (u / 0.55f)), 1e-5f);
    // Tube and Clean pass through the origin; Fuzz's texture lowers its rest point by 0.45 t.
    EXPECT_FLOAT_EQ (driveTransfer (DrivePedal::tube, 0.7f, 0.3f, 0.8f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ (driveTransfer (DrivePedal::clean, 0.7f, 0.3f, 0.8f, 0.0f), 0.0f);
    EXPECT_NEAR (driveTransfer (DrivePedal::fuzz, 0.7f, 1.0f, 0.5f, 0.0f), -0.45f, 1e-6f);
}

TEST (DriveTransfer, FiniteAndBoundedEverywhere)
{
    for (int mode = 0; mode < 6; ++mode)
        for (const float drive : { 0.0f, 0.5f, 1.0f })
            for (const float texture : { 0.0f, 1.0f })
                for (const float bias : { 0.0f, 1.0f })
                    for (const float x : { -0.5f, -0.1f, 0.0f, 0.2f, 0.5f })
                    {
                        const auto y = cindral::dsp::driveTransfer (mode, drive, texture, bias, x);
                        EXPECT_TRUE (std::isfinite (y));
                        EXPECT_LT (std::fabs (y), 2.0f) << mode << " " << x;
                    }
}

} // namespace
