#pragma once

// The convolver's inner loops, written once over a vector type and compiled
// once per instruction set: SpectrumMath.cpp (baseline x86-64, four lanes)
// and SpectrumMathAvx2.cpp (AVX2 and FMA, eight lanes). Internal linkage and
// compiler built-ins only, so that no function compiled for AVX2 can be
// merged into the baseline code at link time.
namespace cindral::dsp::spectrum
{
namespace
{
    template <typename Ops>
    struct Kernels
    {
        using F = typename Ops::F;
        static constexpr int lanes = Ops::lanes;

        static F load (const float* p) noexcept
        {
            F v;
            __builtin_memcpy (&v, p, sizeof (v));
            return v;
        }
        static void store (float* p, F v) noexcept { __builtin_memcpy (p, &v, sizeof (v)); }
        static F splat (float v) noexcept { return F{} + v; }

        // One run of four vectors of bins of one tile, over `count` spectra
        // of h and x each read as one contiguous stream: eight sums in
        // flight, enough to cover the multiply-add latency.
        static void tileRun (F* re, F* im, const float* h, const float* x, int count) noexcept
        {
            for (int j = 0; j < count; ++j, h += tileFloats, x += tileFloats)
                for (int u = 0; u < 4; ++u)
                {
                    const F a = load (h + u * lanes), ai = load (h + tileBins + u * lanes);
                    const F c = load (x + u * lanes), ci = load (x + tileBins + u * lanes);
                    re[u] = Ops::madd (a, c, re[u]);
                    im[u] = Ops::madd (a, ci, im[u]);
                    re[u] = Ops::madd (-ai, ci, re[u]);
                    im[u] = Ops::madd (ai, c, im[u]);
                }
        }

        static void multiplyAccumulate (float* yRe, float* yIm, const float* h, int hStride, const float* x,
                                        int xStride, int xFirst, int capacity, int count, int first, int last) noexcept
        {
            constexpr int run = 4 * lanes;
            static_assert (tileBins % run == 0);
            // The ring's entries from xFirst to its end, then from its start.
            const int beforeWrap = count < capacity - xFirst ? count : capacity - xFirst;
            for (int b = first; b < last; b += tileBins)
            {
                const int tile = b / tileBins;
                const float* ht = h + static_cast<long> (tile) * hStride;
                const float* xt = x + static_cast<long> (tile) * xStride;
                for (int r = 0; r < tileBins; r += run)
                {
                    F re[4] = {}, im[4] = {};
                    tileRun (re, im, ht + r, xt + static_cast<long> (xFirst) * tileFloats + r, beforeWrap);
                    tileRun (re, im, ht + static_cast<long> (beforeWrap) * tileFloats + r, xt + r, count - beforeWrap);
                    for (int u = 0; u < 4; ++u)
                    {
                        store (yRe + b + r + u * lanes, re[u]);
                        store (yIm + b + r + u * lanes, im[u]);
                    }
                }
            }
            if (first == 0)
            {
                // Bin 0 holds two real bins, DC and Nyquist, that do not mix.
                float dc = 0.0f, nyquist = 0.0f;
                for (int j = 0; j < count; ++j)
                {
                    const int entry = xFirst + j < capacity ? xFirst + j : xFirst + j - capacity;
                    const float* hj = h + j * tileFloats;
                    const float* xj = x + entry * tileFloats;
                    dc += hj[0] * xj[0];
                    nyquist += hj[tileBins] * xj[tileBins];
                }
                yRe[0] = dc;
                yIm[0] = nyquist;
            }
        }

        // y[t] = sum over i < taps of h[i] x[t - i]; x[-taps + 1 .. n - 1]
        // readable. Even and odd taps go to two sums, added at the end, so
        // that eight sums are in flight; every path adds in that order, so the
        // output does not depend on where a call's samples fall.
        template <int taps>
        static void headFilter (float* y, const float* h, const float* x, int n) noexcept
        {
            static_assert (taps % 2 == 0);
            int t = 0;
            for (; t + 4 * lanes <= n; t += 4 * lanes)
            {
                F even[4] = {}, odd[4] = {};
                for (int i = 0; i < taps; i += 2)
                {
                    const F tapEven = splat (h[i]), tapOdd = splat (h[i + 1]);
                    const float* source = x + t - i;
                    for (int u = 0; u < 4; ++u)
                    {
                        even[u] = Ops::madd (tapEven, load (source + u * lanes), even[u]);
                        odd[u] = Ops::madd (tapOdd, load (source - 1 + u * lanes), odd[u]);
                    }
                }
                for (int u = 0; u < 4; ++u)
                    store (y + t + u * lanes, even[u] + odd[u]);
            }
            for (; t + lanes <= n; t += lanes)
            {
                F even{}, odd{};
                for (int i = 0; i < taps; i += 2)
                {
                    even = Ops::madd (splat (h[i]), load (x + t - i), even);
                    odd = Ops::madd (splat (h[i + 1]), load (x + t - i - 1), odd);
                }
                store (y + t, even + odd);
            }
            for (; t < n; ++t)
            {
                float even = 0.0f, odd = 0.0f;
                for (int i = 0; i < taps; i += 2)
                {
                    even = Ops::madd1 (h[i], x[t - i], even);
                    odd = Ops::madd1 (h[i + 1], x[t - i - 1], odd);
                }
                y[t] = even + odd;
            }
        }
    };

    template <typename Ops>
    constexpr Table tableOf() noexcept
    {
        return { &Kernels<Ops>::multiplyAccumulate, &Kernels<Ops>::template headFilter<headTaps> };
    }
} // namespace
} // namespace cindral::dsp::spectrum
