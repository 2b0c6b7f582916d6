#pragma once

// The shapers' arithmetic, written once over a vector type and compiled once
// per instruction set: FastMath.cpp (baseline x86-64, four lanes) and
// FastMathAvx2.cpp (AVX2 and FMA, eight lanes). Everything here has internal
// linkage and uses compiler built-ins only, so no function compiled for AVX2
// can be merged into the baseline code at link time.
//
// Accuracy (tests/dsp/FastMathTest.cpp checks each against the double
// precision library over the whole float range, non-finite inputs included):
// every function is within 1e-6 relative of the exact value. The building
// blocks are float evaluations with errors of a few units in the last place:
//   e^x - 1 and e^x: x = k ln2 + r (Cody-Waite, |r| <= ln2/2), e^r - 1 by its
//   Taylor series to r^8 (truncation below 6e-10 relative), then
//   2^k (e^r - 1) + (2^k - 1), which keeps full relative precision near 0;
//   ln x: x = 2^e f, f in [sqrt 1/2, sqrt 2), ln f = 2 atanh ((f-1)/(f+1)) by
//   its series to u^9 (truncation below 1e-9 absolute).
//   sin x for |x| <= 8192: x = k pi/2 + r (Cody-Waite in three parts, the
//   first two short enough that k times them is exact, |r| <= pi/4), then
//   sin r or cos r by their Taylor series to r^11 and r^10 (truncation below
//   2e-10) as k mod 4 says; the error is absolute, below 1.5e-7.
// The saturator v / (1 + |v|^p)^(1/p) is evaluated as
// (|v| < 1 ? v : sign v) * (1 + t)^(-1/p) with t = min (|v|^p, |v|^-p) <= 1,
// so that the root's argument never exceeds 2 and its rounding cannot grow
// with the size of v.
namespace cindral::dsp::fastmath
{
// One instruction set's entry points, in the order of FastMath.h.
struct Table
{
    void (*exp) (const float*, float*, int) noexcept;
    void (*tanh) (const float*, float*, int) noexcept;
    void (*asymmetricExp) (const float*, float*, int) noexcept;
    void (*rootSaturate25) (const float*, float*, int) noexcept;
    void (*rootSaturate) (const float*, float*, int, float) noexcept;
    void (*sinReduced) (const float*, float*, int) noexcept;
};

// FastMathAvx2.cpp: the AVX2 and FMA build. Only for a processor that has them.
const Table& avx2Table() noexcept;

namespace
{
    template <typename Ops>
    struct Kernels
    {
        using F = typename Ops::F; // float lanes
        using I = typename Ops::I; // signed int lanes, also the comparison masks
        using U = typename Ops::U; // unsigned int lanes for bit arithmetic
        static constexpr int lanes = Ops::lanes;

        static F splat (float v) noexcept { return F{} + v; }
        static U bitsOf (F v) noexcept { return (U) v; }
        static F fromBits (U b) noexcept { return (F) b; }
        static F madd (F a, F b, F c) noexcept { return Ops::madd (a, b, c); }
        static F magnitude (F v) noexcept { return fromBits (bitsOf (v) & 0x7fffffffu); }
        static U signOf (F v) noexcept { return bitsOf (v) & 0x80000000u; }
        // 2^k for k in [-126, 127].
        static F powerOfTwo (I k) noexcept { return fromBits ((U) (k + 127) << 23); }

        // Comparisons with NaN are false, so a NaN passes both bounds unchanged.
        static F clamp (F v, float low, float high) noexcept
        {
            v = v < splat (low) ? splat (low) : v;
            return v > splat (high) ? splat (high) : v;
        }

        // x = k ln2 + r; returns e^r - 1 and k.
        static F reduce (F x, I& k) noexcept
        {
            const F shifter = splat (12582912.0f); // 1.5 * 2^23: adding it rounds to an integer in the low bits
            const F shifted = madd (x, splat (1.44269504088896341f), shifter);
            const F whole = shifted - shifter;
            k = (I) (bitsOf (shifted) - bitsOf (shifter));
            // ln2 in two parts; the first has 9 significant bits, so whole * part is exact.
            F r = madd (whole, splat (-0.693359375f), x);
            r = madd (whole, splat (2.12194440e-4f), r);
            F p = splat (1.0f / 40320.0f);
            p = madd (p, r, splat (1.0f / 5040.0f));
            p = madd (p, r, splat (1.0f / 720.0f));
            p = madd (p, r, splat (1.0f / 120.0f));
            p = madd (p, r, splat (1.0f / 24.0f));
            p = madd (p, r, splat (1.0f / 6.0f));
            p = madd (p, r, splat (0.5f));
            return madd (r * r, p, r);
        }

        // e^x - 1 for x in [-30, 30] (clamp first).
        static F expm1 (F x) noexcept
        {
            I k;
            const F q = reduce (x, k);
            const F scale = powerOfTwo (k);
            return madd (q, scale, scale - splat (1.0f));
        }

        // e^x over the whole float range: 0 below the smallest subnormal,
        // subnormals rounded once, infinity above the largest float.
        static F exp (F x) noexcept
        {
            I k;
            const F q = reduce (clamp (x, -105.0f, 89.0f), k);
            // Two factors, so that 2^k may leave the normal range by rounding only once.
            const I half = k >> 1;
            return ((q + splat (1.0f)) * powerOfTwo (half)) * powerOfTwo (k - half);
        }

        // e^x for x in [-87, 88], where 2^k stays normal.
        static F expNormal (F x) noexcept
        {
            I k;
            const F q = reduce (x, k);
            return (q + splat (1.0f)) * powerOfTwo (k);
        }

        // ln x for positive normal x.
        static F log (F x) noexcept
        {
            const U bits = bitsOf (x);
            F f = fromBits ((bits & 0x007fffffu) | 0x3f800000u);
            F e = __builtin_convertvector((I) (bits >> 23) - 127, F);
            const I high = f > splat (1.41421356f);
            f = high ? f * splat (0.5f) : f;
            e = high ? e + splat (1.0f) : e;
            const F u = (f - splat (1.0f)) / (f + splat (1.0f));
            const F u2 = u * u;
            F s = splat (2.0f / 9.0f);
            s = madd (s, u2, splat (2.0f / 7.0f));
            s = madd (s, u2, splat (2.0f / 5.0f));
            s = madd (s, u2, splat (2.0f / 3.0f));
            s = madd (s, u2, splat (2.0f));
            return madd (e, splat (0.693147180559945309f), u * s);
        }

        static F tanh (F x) noexcept
        {
            // tanh |x| = (e^2|x| - 1) / (e^2|x| + 1), exact in relative terms
            // near zero; from 10 on it is 1 in float.
            const F a = clamp (magnitude (x), 0.0f, 10.0f);
            const F e = expm1 (a + a);
            const F t = e / (e + splat (2.0f));
            return fromBits (bitsOf (t) | signOf (x));
        }

        // 1 - e^-v for v >= 0, (e^1.8v - 1) / 1.8 below.
        static F asymmetricExp (F v) noexcept
        {
            const I positive = v >= F{};
            const F argument = clamp (positive ? -v : splat (1.8f) * v, -30.0f, 0.0f);
            const F e = expm1 (argument);
            return positive ? F{} - e : e * splat (1.0f / 1.8f);
        }

        // v / (1 + |v|^p)^(1/p) from m = |v| and the root (1 + t)^(-1/p), t = min (|v|^p, |v|^-p).
        static F saturate (F v, F m, F root) noexcept
        {
            const F unit = fromBits (bitsOf (splat (1.0f)) | signOf (v));
            const F y = m >= splat (1.0f) ? unit * root : v * root;
            // Far above unity the result is +-1 to float precision; infinities land here too.
            return m > splat (1.0e6f) ? unit : y;
        }

        // (1 + t)^(-1/p) for t in [0, 1].
        static F inverseRoot (F t, float inverseP) noexcept
        {
            return expNormal (splat (-inverseP) * log (t + splat (1.0f)));
        }

        // min (m^p, m^-p) from m^p, for m in [0, 1e6] (the power is finite).
        static F smallerPower (F m, F power) noexcept { return m < splat (1.0f) ? power : splat (1.0f) / power; }

        static F rootSaturate25 (F v) noexcept
        {
            const F m = clamp (magnitude (v), 0.0f, 1.0e6f);
            const F power = m * m * Ops::sqrt (m); // |v|^2.5 without a logarithm
            return saturate (v, magnitude (v), inverseRoot (smallerPower (m, power), 0.4f));
        }

        static F rootSaturate3 (F v, float inverseP) noexcept
        {
            const F m = clamp (magnitude (v), 0.0f, 1.0e6f);
            const F t = smallerPower (m, m * m * m);
            return saturate (v, magnitude (v), inverseRoot (t, inverseP));
        }

        static F rootSaturate4 (F v) noexcept
        {
            const F m = clamp (magnitude (v), 0.0f, 1.0e6f);
            const F m2 = m * m;
            const F t = smallerPower (m, m2 * m2);
            return saturate (v, magnitude (v), splat (1.0f) / Ops::sqrt (Ops::sqrt (t + splat (1.0f))));
        }

        static F rootSaturateAny (F v, float p, float inverseP) noexcept
        {
            const F m = magnitude (v);
            // |v|^-p or |v|^p, whichever is at most 1, as e^(-p |ln |v||); below
            // 1e-18 it adds nothing to 1 in float for any p >= 1.
            const I usable = (m >= splat (1.0e-18f)) & (m <= splat (1.0e6f));
            const F logarithm = log (usable ? m : splat (1.0f));
            const F exponent = clamp (splat (-p) * magnitude (logarithm), -87.0f, 0.0f);
            const F t = m < splat (1.0e-18f) ? F{} : expNormal (exponent);
            return saturate (v, m, inverseRoot (t, inverseP));
        }

        // sin x for |x| <= 8192 (see the note at the top); other x give no meaningful value.
        static F sinReduced (F x) noexcept
        {
            const F shifter = splat (12582912.0f);
            const F shifted = madd (x, splat (0.636619772f), shifter);
            const F whole = shifted - shifter;
            const U quadrant = bitsOf (shifted) - bitsOf (shifter);
            F r = madd (whole, splat (-1.5703125f), x);
            r = madd (whole, splat (-4.837512969970703e-4f), r);
            r = madd (whole, splat (-7.549790126404332e-8f), r);
            const F r2 = r * r;
            F s = splat (-1.0f / 39916800.0f);
            s = madd (s, r2, splat (1.0f / 362880.0f));
            s = madd (s, r2, splat (-1.0f / 5040.0f));
            s = madd (s, r2, splat (1.0f / 120.0f));
            s = madd (s, r2, splat (-1.0f / 6.0f));
            s = madd (s * r2, r, r);
            F c = splat (-1.0f / 3628800.0f);
            c = madd (c, r2, splat (1.0f / 40320.0f));
            c = madd (c, r2, splat (-1.0f / 720.0f));
            c = madd (c, r2, splat (1.0f / 24.0f));
            c = madd (c, r2, splat (-0.5f));
            c = madd (c, r2, splat (1.0f));
            const I odd = (quadrant & 1u) != 0u;
            const F y = odd ? c : s;
            return fromBits (bitsOf (y) ^ ((quadrant & 2u) << 30));
        }

        static F load (const float* p) noexcept
        {
            F v;
            __builtin_memcpy (&v, p, sizeof (v));
            return v;
        }

        static void store (F v, float* p) noexcept { __builtin_memcpy (p, &v, sizeof (v)); }

        // Runs kernel over whole groups of lanes, then over the rest padded with zeros.
        template <typename Kernel>
        static void forEach (const float* in, float* out, int n, Kernel&& kernel) noexcept
        {
            int i = 0;
            for (; i + lanes <= n; i += lanes)
                store (kernel (load (in + i)), out + i);
            if (i < n)
            {
                float padded[sizeof (F) / sizeof (float)] = {};
                const int rest = n - i;
                __builtin_memcpy (padded, in + i, sizeof (float) * static_cast<decltype (sizeof (float))> (rest));
                store (kernel (load (padded)), padded);
                __builtin_memcpy (out + i, padded, sizeof (float) * static_cast<decltype (sizeof (float))> (rest));
            }
        }
    };

    template <typename Ops>
    constexpr Table tableOf() noexcept
    {
        using K = Kernels<Ops>;
        return {
            [] (const float* in, float* out, int n) noexcept { K::forEach (in, out, n, K::exp); },
            [] (const float* in, float* out, int n) noexcept { K::forEach (in, out, n, K::tanh); },
            [] (const float* in, float* out, int n) noexcept { K::forEach (in, out, n, K::asymmetricExp); },
            [] (const float* in, float* out, int n) noexcept { K::forEach (in, out, n, K::rootSaturate25); },
            [] (const float* in, float* out, int n, float p) noexcept
            {
                const float inverse = 1.0f / p;
                if (p == 2.5f)
                    K::forEach (in, out, n, K::rootSaturate25);
                else if (p == 3.0f)
                    K::forEach (in, out, n, [inverse] (typename K::F v) { return K::rootSaturate3 (v, inverse); });
                else if (p == 4.0f)
                    K::forEach (in, out, n, K::rootSaturate4);
                else
                    K::forEach (in, out, n,
                                [p, inverse] (typename K::F v) { return K::rootSaturateAny (v, p, inverse); });
            },
            [] (const float* in, float* out, int n) noexcept { K::forEach (in, out, n, K::sinReduced); },
        };
    }
} // namespace
} // namespace cindral::dsp::fastmath
