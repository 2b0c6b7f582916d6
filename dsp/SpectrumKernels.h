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

        // Four vectors of bins at a time keep eight sums in flight, enough to
        // cover the multiply-add latency; every partition's four arrays are
        // read once per bin.
        static void multiplyAccumulate (float* yRe, float* yIm, const float* const* h, const float* const* x, int count,
                                        int imOffset, int first, int last, bool add) noexcept
        {
            constexpr int block = 4 * lanes;
            const float dcBefore = add ? yRe[0] : 0.0f, nyquistBefore = add ? yIm[0] : 0.0f;
            for (int b = first; b < last; b += block)
            {
                F re[4] = {}, im[4] = {};
                if (add)
                    for (int u = 0; u < 4; ++u)
                    {
                        re[u] = load (yRe + b + u * lanes);
                        im[u] = load (yIm + b + u * lanes);
                    }
                for (int k = 0; k < count; ++k)
                {
                    const float* hr = h[k] + b;
                    const float* xr = x[k] + b;
                    for (int u = 0; u < 4; ++u)
                    {
                        const F a = load (hr + u * lanes), ai = load (hr + imOffset + u * lanes);
                        const F c = load (xr + u * lanes), ci = load (xr + imOffset + u * lanes);
                        re[u] = Ops::madd (a, c, re[u]);
                        re[u] = Ops::madd (-ai, ci, re[u]);
                        im[u] = Ops::madd (a, ci, im[u]);
                        im[u] = Ops::madd (ai, c, im[u]);
                    }
                }
                for (int u = 0; u < 4; ++u)
                {
                    store (yRe + b + u * lanes, re[u]);
                    store (yIm + b + u * lanes, im[u]);
                }
            }
            if (first == 0)
            {
                // Bin 0 holds two real bins, DC and Nyquist, that do not mix.
                float dc = dcBefore, nyquist = nyquistBefore;
                for (int k = 0; k < count; ++k)
                {
                    dc += h[k][0] * x[k][0];
                    nyquist += h[k][imOffset] * x[k][imOffset];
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
