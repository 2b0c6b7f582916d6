#pragma once

// The half-band filters' inner sum, written once over a vector type and
// compiled once per instruction set: HalfBandOversampler.cpp (baseline,
// four lanes) and HalfBandAvx2.cpp (AVX2, eight lanes, no fused
// multiply-adds). Lane-wise arithmetic in the same order for every output,
// so both give the same bits. Internal linkage and built-ins only, as in
// FastMathKernels.h.
namespace cindral::dsp::halfband
{
// out[i * stride] = sum over taps t of (line[i + t] + line[i + history - t]) * taps[t], in tap order.
using SumFunction = void (*) (const float* taps, int numTaps, int history, const float* line, float* out, int stride,
                              int n) noexcept;

// HalfBandAvx2.cpp: only for a processor that has AVX2.
SumFunction avx2Sum() noexcept;

namespace
{
    template <typename F>
    struct Sum
    {
        static constexpr int width = static_cast<int> (sizeof (F) / sizeof (float));
        static constexpr int group = 16 / width; // accumulators side by side: 16 outputs per pass

        static F load (const float* p) noexcept
        {
            F v;
            __builtin_memcpy (&v, p, sizeof (v));
            return v;
        }

        static void store (const F& v, float* out, int stride) noexcept
        {
            for (int k = 0; k < width; ++k)
                out[k * stride] = v[k];
        }

        static void run (const float* c, int numTaps, int history, const float* line, float* out, int stride,
                         int n) noexcept
        {
            int i = 0;
            for (; i + group * width <= n; i += group * width)
            {
                F acc[16 / (sizeof (F) / sizeof (float))] = {};
                const float* near = line + i;
                const float* far = line + i + history;
                for (int t = 0; t < numTaps; ++t)
                {
                    const F tap = F{} + c[t];
                    for (int g = 0; g < group; ++g)
                        acc[g] += (load (near + t + g * width) + load (far - t + g * width)) * tap;
                }
                for (int g = 0; g < group; ++g)
                    store (acc[g], out + (i + g * width) * stride, stride);
            }
            for (; i + width <= n; i += width)
            {
                F acc{};
                for (int t = 0; t < numTaps; ++t)
                    acc += (load (line + i + t) + load (line + i + history - t)) * (F{} + c[t]);
                store (acc, out + i * stride, stride);
            }
            for (; i < n; ++i)
            {
                float acc = 0.0f;
                for (int t = 0; t < numTaps; ++t)
                    acc += (line[i + t] + line[i + history - t]) * c[t];
                out[i * stride] = acc;
            }
        }
    };
} // namespace
} // namespace cindral::dsp::halfband
