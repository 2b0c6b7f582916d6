#pragma once

// The half-band filters' inner sum, written once over a vector type and
// compiled once per instruction set: HalfBandOversampler.cpp (baseline,
// four lanes) and HalfBandAvx2.cpp (AVX2, eight lanes, no fused
// multiply-adds). Lane-wise arithmetic in the same order for every output,
// so both give the same bits. Internal linkage and built-ins only, as in
// FastMathKernels.h.
#include <cstddef>

namespace cindral::dsp::halfband
{
// out[i] = sum over taps t of (line[i + t] + line[i + history - t]) * taps[t], in tap order.
using SumFunction = void (*) (const float* taps, int numTaps, int history, const float* line, float* out,
                              int n) noexcept;

// HalfBandAvx2.cpp: only for a processor that has AVX2.
SumFunction avx2Sum() noexcept;

namespace
{
    template <typename F>
    struct Sum
    {
        static constexpr int width = static_cast<int> (sizeof (F) / sizeof (float));
        // Accumulators side by side: each output's sum is one chain of
        // dependent additions, so a pass runs as many of them at once as it can.
        static constexpr size_t group = 32 / static_cast<size_t> (width); // 32 outputs a pass

        static F load (const float* p) noexcept
        {
            F v;
            __builtin_memcpy (&v, p, sizeof (v));
            return v;
        }

        // g * width outputs from i on.
        template <size_t g>
        static void pass (const float* c, int numTaps, int history, const float* line, float* out, int i) noexcept
        {
            F acc[g] = {};
            const float* near = line + i;
            const float* far = line + i + history;
            for (int t = 0; t < numTaps; ++t)
            {
                const F tap = F{} + c[t];
                for (size_t k = 0; k < g; ++k)
                    acc[k] += (load (near + t + static_cast<int> (k) * width) +
                               load (far - t + static_cast<int> (k) * width)) *
                              tap;
            }
            __builtin_memcpy (out + i, acc, sizeof (acc));
        }

        static void run (const float* c, int numTaps, int history, const float* line, float* out, int n) noexcept
        {
            int i = 0;
            for (; i + 32 <= n; i += 32)
                pass<group> (c, numTaps, history, line, out, i);
            for (; i + width <= n; i += width)
                pass<1> (c, numTaps, history, line, out, i);
            for (; i < n; ++i)
            {
                float acc = 0.0f;
                for (int t = 0; t < numTaps; ++t)
                    acc += (line[i + t] + line[i + history - t]) * c[t];
                out[i] = acc;
            }
        }
    };
} // namespace
} // namespace cindral::dsp::halfband
