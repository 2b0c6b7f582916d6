/*
 * Holds the capture kernels to double-precision formulas, once for each instruction set the
 * machine offers. tanh and sigmoid overwrite a buffer in place, while multiplyAdd adds a matrix
 * product onto an output that already holds values. Each test asks kernelsOf() for a named set, so
 * it does not depend on which one is active.
 */
#include "dsp/capture/CaptureKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace cindral::dsp::capture;

namespace
{
using cindral::dsp::simd::Level;

// Without AVX2 the tests still pass, but then they cover the baseline kernels alone.
std::vector<Level> availableSets()
{
    std::vector<Level> sets{ Level::baseline };
    if (cindral::dsp::simd::available (Level::avx2))
        sets.push_back (Level::avx2);
    return sets;
}

std::vector<float> probeValues()
{
    std::vector<float> v;
    for (double x = -20.0; x <= 20.0; x += 0.001)
        v.push_back (static_cast<float> (x));
    // 1e-38 and 1e-44 lie below the smallest normal float, about 1.18e-38, so they probe subnormal
    // input.
    for (float tiny : { 1e-30f, 1e-20f, 1e-10f, 1e-5f, 1e-38f, 1e-44f })
    {
        v.push_back (tiny);
        v.push_back (-tiny);
    }
    for (float big : { 1e3f, 1e10f, 1e30f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity() })
    {
        v.push_back (big);
        v.push_back (-big);
    }
    return v;
}

TEST (CaptureKernels, TanhAndSigmoidFollowTheLibraryFormulas)
{
    const auto probes = probeValues();
    for (auto set : availableSets())
    {
        auto t = probes, s = probes;
        kernelsOf (set).tanh (t.data(), static_cast<int> (t.size()));
        kernelsOf (set).sigmoid (s.data(), static_cast<int> (s.size()));
        for (size_t i = 0; i < probes.size(); ++i)
        {
            const double x = probes[i];
            const double tanhTruth = std::tanh (x);
            const double sigmoidTruth = 1.0 / (1.0 + std::exp (-x));
            // Relative error, so tiny inputs may not collapse to zero: at 1e-30 the allowance is
            // about 1e-36. The 1e-45 is less than one subnormal step, 1.4e-45, so it only absorbs
            // rounding of the bound.
            ASSERT_LE (std::abs (static_cast<double> (t[i]) - tanhTruth), 1e-6 * std::abs (tanhTruth) + 1e-45)
                << "tanh " << x;
            // Below a truth of 0.1 the fixed 1e-7 takes over; at x = -20 the truth is about 2e-9,
            // so zero passes there.
            ASSERT_LE (std::abs (static_cast<double> (s[i]) - sigmoidTruth), std::max (1e-6 * sigmoidTruth, 1e-7))
                << "sigmoid " << x;
        }
        // NaN needs its own check, because every comparison in the loop above would fail on it.
        float nan[2] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN() };
        kernelsOf (set).tanh (nan, 1);
        kernelsOf (set).sigmoid (nan + 1, 1);
        EXPECT_TRUE (std::isnan (nan[0]) && std::isnan (nan[1]));
    }
}

TEST (CaptureKernels, MultiplyAddEqualsTheDoublePrecisionSum)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    for (auto set : availableSets())
        for (auto [rows, cols, n] :
             { std::tuple{ 16, 16, 128 }, { 1, 48, 31 }, { 7, 3, 17 }, { 32, 16, 100 }, { 5, 1, 1 } })
        {
            // Strides longer than `n` leave a gap after each row. For t >= n the expected value
            // stays the old output, so a kernel that writes past its `n` frames is caught.
            const int inStride = n + 5, outStride = n + 3;
            std::vector<float> w (static_cast<size_t> (rows * cols)), in (static_cast<size_t> (cols * inStride)),
                out (static_cast<size_t> (rows * outStride));
            for (auto* v : { &w, &in, &out })
                for (auto& x : *v)
                    x = value (random);
            const auto before = out;
            kernelsOf (set).multiplyAdd (out.data(), outStride, w.data(), rows, cols, in.data(), inStride, n);
            for (int r = 0; r < rows; ++r)
                for (int t = 0; t < outStride; ++t)
                {
                    double truth = static_cast<double> (before[static_cast<size_t> (r * outStride + t)]);
                    if (t < n)
                        for (int c = 0; c < cols; ++c)
                            truth += static_cast<double> (w[static_cast<size_t> (r * cols + c)]) *
                                     static_cast<double> (in[static_cast<size_t> (c * inStride + t)]);
                    ASSERT_NEAR (out[static_cast<size_t> (r * outStride + t)], truth, 1e-5)
                        << rows << "x" << cols << " n " << n << " at " << r << "," << t;
                }
        }
}
} // namespace
