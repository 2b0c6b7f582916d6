#include "dsp/FastMath.h"
#include "dsp/EachSimdLevel.h"
#include "dsp/Shapers.h"
#include "dsp/SimdDispatch.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
namespace fastmath = cindral::dsp::fastmath;
namespace simd = cindral::dsp::simd;
using Kernel = std::function<void (const float*, float*, int)>;

// Dense uniform points over [low, high], both signs of every power of ten
// from 1e-30 up to the bound, the bound itself and random points.
std::vector<float> domain (float low, float high)
{
    std::vector<float> x;
    constexpr int steps = 400000;
    for (int i = 0; i <= steps; ++i)
        x.push_back (low + (high - low) * static_cast<float> (i) / static_cast<float> (steps));
    for (float p = 1.0e-30f; p <= std::max (std::fabs (low), std::fabs (high)); p *= 1.31f)
        for (float v : { p, -p })
            if (v >= low && v <= high)
                x.push_back (v);
    juce::Random random (11);
    for (int i = 0; i < 100000; ++i)
        x.push_back (low + (high - low) * random.nextFloat());
    return x;
}

std::vector<float> run (const Kernel& kernel, const std::vector<float>& x)
{
    // An odd length exercises the padded remainder.
    std::vector<float> y (x.size());
    kernel (x.data(), y.data(), static_cast<int> (x.size()));
    return y;
}

// Largest |fast - exact| / |exact| over the points whose exact float value is a normal number.
double worstRelative (const Kernel& kernel, const std::function<double (float)>& exact, const std::vector<float>& x)
{
    const auto y = run (kernel, x);
    double worst = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const auto reference = static_cast<float> (exact (x[i]));
        if (!std::isnormal (reference))
        {
            // Zero, infinity, or subnormal, where float itself has less than a
            // millionth of relative precision: exact, or off by far less than
            // the smallest normal number.
            if (std::isfinite (reference))
                EXPECT_LE (std::fabs (y[i] - reference), 1.0e-6f * std::numeric_limits<float>::min()) << "at " << x[i];
            else
                EXPECT_EQ (y[i], reference) << "at " << x[i];
            continue;
        }
        worst = std::max (worst, std::fabs (double (y[i]) - double (reference)) / std::fabs (double (reference)));
    }
    return worst;
}

constexpr double bound = 1.0e-6;

// Every check runs on each instruction set the dispatcher can choose, forced in turn.
class FastMath : public cindral::test::EachSimdLevel
{
};

INSTANTIATE_TEST_SUITE_P (EachLevel, FastMath, cindral::test::eachSimdLevel(), cindral::test::simdLevelName);

// Within 1e-6 of the exact value rounded to float (the double-precision
// library), and of the float library function the stages used before.
TEST_P (FastMath, ExpIsWithinAMillionthOverItsWholeRange)
{
    const auto x = domain (-150.0f, 88.0f);
    EXPECT_LT (worstRelative (
                   fastmath::exp, [] (float v) { return std::exp (double (v)); }, x),
               bound);
    EXPECT_LT (worstRelative (
                   fastmath::exp, [] (float v) { return std::exp (v); }, x),
               bound);
}

TEST_P (FastMath, TanhIsWithinAMillionthEverywhere)
{
    const auto x = domain (-30.0f, 30.0f);
    EXPECT_LT (worstRelative (
                   fastmath::tanh, [] (float v) { return std::tanh (double (v)); }, x),
               bound);
    EXPECT_LT (worstRelative (
                   fastmath::tanh, [] (float v) { return std::tanh (v); }, x),
               bound);
}

TEST_P (FastMath, RootSaturateMatchesTheShaperWithinAMillionth)
{
    auto x = domain (-20.0f, 20.0f);
    for (float p = 20.0f; p < 1.0e9f; p *= 1.07f)
        for (float v : { p, -p })
            x.push_back (v);
    const auto exact = [] (float v)
    {
        const double m = std::fabs (double (v));
        return m > 1.0e6 ? std::copysign (1.0, double (v)) : double (v) / std::pow (1.0 + std::pow (m, 2.5), 0.4);
    };
    EXPECT_LT (worstRelative (fastmath::rootSaturate25, exact, x), bound);
    EXPECT_LT (worstRelative (
                   fastmath::rootSaturate25, [] (float v) { return cindral::dsp::shape::rootSaturate (v, 2.5f); }, x),
               bound);
}

// The general exponent, over the exponents the drive and the amplifier use
// (the drive's texture sweeps 2..6) and a few between.
TEST_P (FastMath, RootSaturateWithAnyExponentMatchesTheShaper)
{
    auto x = domain (-20.0f, 20.0f);
    for (float p = 20.0f; p < 1.0e9f; p *= 1.07f)
        for (float v : { p, -p })
            x.push_back (v);
    for (float p : { 2.0f, 2.5f, 3.0f, 3.8f, 4.0f, 5.3f, 6.0f })
    {
        const Kernel kernel = [p] (const float* in, float* out, int n) { fastmath::rootSaturate (in, out, n, p); };
        const auto exact = [p] (float v)
        {
            const double m = std::fabs (double (v));
            return m > 1.0e6 ? std::copysign (1.0, double (v))
                             : double (v) / std::pow (1.0 + std::pow (m, double (p)), double (1.0f / p));
        };
        EXPECT_LT (worstRelative (kernel, exact, x), bound) << "p " << p;
        EXPECT_LT (worstRelative (
                       kernel, [p] (float v) { return cindral::dsp::shape::rootSaturate (v, p); }, x),
                   bound)
            << "p " << p;
    }
}

// The shaper subtracts the exponential from 1, which no evaluation can make
// more precise than the float exponential it starts from: compared with the
// shaper as it stands, the difference stays within a millionth of the
// curve's full scale (1), and within a millionth relative wherever the
// curve is away from its zero crossing.
TEST_P (FastMath, AsymmetricExpMatchesTheShaper)
{
    const auto x = domain (-60.0f, 60.0f);
    const auto y = run (fastmath::asymmetricExp, x);
    double worstAbsolute = 0.0, worstRelativeAway = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double expected = cindral::dsp::shape::asymmetricExp (x[i]);
        const double difference = std::fabs (double (y[i]) - expected);
        worstAbsolute = std::max (worstAbsolute, difference);
        if (std::fabs (x[i]) >= 0.1f)
            worstRelativeAway = std::max (worstRelativeAway, difference / std::fabs (expected));
    }
    EXPECT_LT (worstAbsolute, bound);
    EXPECT_LT (worstRelativeAway, bound);
}

TEST_P (FastMath, NonFiniteInputsGiveTheLibraryAnswers)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> x = { nan, inf, -inf, 0.0f, -0.0f };
    const auto e = run (fastmath::exp, x);
    const auto t = run (fastmath::tanh, x);
    const auto a = run (fastmath::asymmetricExp, x);
    const auto r = run (fastmath::rootSaturate25, x);
    const auto q = run ([] (const float* in, float* out, int n) { fastmath::rootSaturate (in, out, n, 3.0f); }, x);
    for (const auto* y : { &e, &t, &a, &r, &q })
        EXPECT_TRUE (std::isnan ((*y)[0]));
    EXPECT_EQ (e[1], inf);
    EXPECT_EQ (e[2], 0.0f);
    EXPECT_EQ (e[3], 1.0f);
    EXPECT_EQ (t[1], 1.0f);
    EXPECT_EQ (t[2], -1.0f);
    EXPECT_EQ (t[3], 0.0f);
    EXPECT_EQ (a[1], 1.0f);
    EXPECT_EQ (r[1], 1.0f);
    EXPECT_EQ (r[2], -1.0f);
    EXPECT_EQ (r[3], 0.0f);
    EXPECT_TRUE (std::signbit (r[4]));
    EXPECT_EQ (q[1], 1.0f);
    EXPECT_EQ (q[2], -1.0f);
    EXPECT_EQ (q[3], 0.0f);
    EXPECT_TRUE (std::signbit (q[4]));
}

// Full scale is 1, so the bound is absolute over the reduced range (relative
// near 0, where no reduction happens); beyond it, and for non-finite input,
// the answer is the float library's own. The inputs mix both kinds in one
// array, in place.
TEST_P (FastMath, SinIsWithinItsAbsoluteBoundAndTheLibraryBeyond)
{
    auto x = domain (-8192.0f, 8192.0f);
    const auto reduced = x.size();
    const auto small = domain (-0.78f, 0.78f);
    x.insert (x.end(), small.begin(), small.end());
    const auto smallEnd = x.size();
    for (float v = 8192.5f; v < 1.0e30f; v *= 1.9f)
        for (float s : { v, -v })
            x.push_back (s);
    x.insert (x.end(), { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() });
    auto y = x;
    fastmath::sin (y.data(), y.data(), static_cast<int> (y.size()));
    double worstAbsolute = 0.0, worstSmall = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double exact = std::sin (double (x[i]));
        if (i < reduced)
            worstAbsolute = std::max (worstAbsolute, std::fabs (double (y[i]) - exact));
        else if (i < smallEnd && exact != 0.0)
            worstSmall = std::max (worstSmall, std::fabs (double (y[i]) - exact) / std::fabs (exact));
        else if (i >= smallEnd)
        {
            EXPECT_TRUE (y[i] == std::sin (x[i]) || (std::isnan (y[i]) && std::isnan (std::sin (x[i])))) << x[i];
        }
    }
    EXPECT_LT (worstAbsolute, 1.5e-7);
    EXPECT_LT (worstSmall, bound);
}

TEST_P (FastMath, InPlaceAndEveryRemainderLength)
{
    for (int n = 1; n <= 9; ++n)
    {
        std::vector<float> x (static_cast<size_t> (n));
        for (int i = 0; i < n; ++i)
            x[static_cast<size_t> (i)] = 0.3f * static_cast<float> (i) - 1.0f;
        auto y = x;
        fastmath::tanh (y.data(), y.data(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR (y[static_cast<size_t> (i)], std::tanh (x[static_cast<size_t> (i)]), 1.0e-6f) << n;
    }
}
} // namespace

namespace
{
// The two builds differ only by rounding (fused multiply-adds, lane order):
// over the shapers' working range they agree within twice the bound each
// keeps to the library.
TEST (FastMathLevels, BaselineAndAvx2AgreeWithEachOther)
{
    if (!simd::available (simd::Level::avx2))
        GTEST_SKIP() << "AVX2 is not available on this processor";
    const auto x = domain (-40.0f, 40.0f);
    const std::vector<std::pair<const char*, Kernel>> kernels = {
        { "tanh", fastmath::tanh },
        { "asymmetricExp", fastmath::asymmetricExp },
        { "rootSaturate25", fastmath::rootSaturate25 },
        { "rootSaturate 3.8", [] (const float* in, float* out, int n) { fastmath::rootSaturate (in, out, n, 3.8f); } },
    };
    const auto before = simd::active();
    for (const auto& [name, kernel] : kernels)
    {
        simd::force (simd::Level::baseline);
        const auto baseline = run (kernel, x);
        simd::force (simd::Level::avx2);
        const auto avx2 = run (kernel, x);
        double worst = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
            if (baseline[i] != 0.0f)
                worst = std::max (worst, std::fabs (double (avx2[i]) - double (baseline[i])) /
                                             std::fabs (double (baseline[i])));
        EXPECT_LT (worst, 2.0 * bound) << name;
    }
    simd::force (before);
}
} // namespace
