#include "dsp/FastMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The helpers below pass 32-byte vectors by value. They are internal and
// inlined, so the note that such arguments would use another calling
// convention with AVX enabled concerns no interface.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace cindral::dsp::fastmath
{
namespace
{
    // The compiler's generic vectors: four lanes, lowered to whatever SIMD the
    // target has. Comparisons give lane masks that select with ?:.
    using Floats = float __attribute__ ((vector_size (16)));
    using Doubles = double __attribute__ ((vector_size (32)));
    using Bits = std::int64_t __attribute__ ((vector_size (32)));
    constexpr int lanes = 4;

    constexpr double ln2 = 0.693147180559945309417232121458;
    constexpr double log2e = 1.442695040888963407359924681002;
    constexpr double sqrtHalf = 0.707106781186547524400844362105;

    inline Doubles splat (double v) noexcept { return Doubles{ v, v, v, v }; }

    inline Doubles toDoubles (Floats v) noexcept { return __builtin_convertvector(v, Doubles); }
    inline Floats toFloats (Doubles v) noexcept { return __builtin_convertvector(v, Floats); }

    inline Bits bitsOf (Doubles v) noexcept
    {
        Bits b;
        std::memcpy (&b, &v, sizeof (b));
        return b;
    }

    inline Doubles fromBits (Bits b) noexcept
    {
        Doubles v;
        std::memcpy (&v, &b, sizeof (v));
        return v;
    }

    // Keeps NaN: a comparison with NaN is false in every lane, so it passes through.
    inline Doubles clamp (Doubles v, double low, double high) noexcept
    {
        v = v < splat (low) ? splat (low) : v;
        return v > splat (high) ? splat (high) : v;
    }

    // e^x for x in [-700, 700] (clamp first): x = k ln2 + r with |r| <= ln2 / 2,
    // e^r by its Taylor series to r^10 / 10! (truncation below 1e-11), times 2^k.
    inline Doubles expCore (Doubles x) noexcept
    {
        // Adding 1.5 * 2^52 rounds to an integer that sits in the low mantissa bits.
        const Doubles shifter = splat (6755399441055744.0);
        const Doubles shifted = x * splat (log2e) + shifter;
        const Doubles k = shifted - shifter;
        const Doubles r = x - k * splat (ln2);
        Doubles p = splat (1.0 / 3628800.0);
        const double inverseFactorials[] = { 1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0,
                                             1.0 / 24.0,     1.0 / 6.0,     0.5,          1.0,         1.0 };
        for (double c : inverseFactorials)
            p = p * r + splat (c);
        const Bits whole = bitsOf (shifted) - bitsOf (shifter);
        const Doubles scale = fromBits ((whole + 1023) << 52);
        return p * scale;
    }

    // ln x for positive finite x: x = 2^e f with f in [sqrt 1/2, sqrt 2),
    // ln f = 2 atanh u with u = (f - 1) / (f + 1), |u| < 0.172, by its series
    // to u^13 (truncation below 2e-11).
    inline Doubles logCore (Doubles x) noexcept
    {
        const Bits bits = bitsOf (x);
        const Bits mantissaMask = Bits{} + 0x000fffffffffffffLL;
        const Bits exponentOfOne = Bits{} + 0x3ff0000000000000LL;
        Doubles f = fromBits ((bits & mantissaMask) | exponentOfOne);
        Bits e = ((bits >> 52) & 0x7ff) - 1023;
        const Bits high = f > splat (2.0 * sqrtHalf);
        f = high ? f * splat (0.5) : f;
        e = high ? e + 1 : e;

        const Doubles u = (f - splat (1.0)) / (f + splat (1.0));
        const Doubles u2 = u * u;
        Doubles s = splat (1.0 / 13.0);
        const double oddInverses[] = { 1.0 / 11.0, 1.0 / 9.0, 1.0 / 7.0, 1.0 / 5.0, 1.0 / 3.0, 1.0 };
        for (double c : oddInverses)
            s = s * u2 + splat (c);
        const Doubles exponent = __builtin_convertvector(e, Doubles);
        return exponent * splat (ln2) + splat (2.0) * u * s;
    }

    inline Doubles squareRoot (Doubles v) noexcept
    {
#if defined(__SSE2__)
        using Pair = double __attribute__ ((vector_size (16)));
        const Pair low = _mm_sqrt_pd (Pair{ v[0], v[1] });
        const Pair high = _mm_sqrt_pd (Pair{ v[2], v[3] });
        return Doubles{ low[0], low[1], high[0], high[1] };
#else
        for (int k = 0; k < lanes; ++k)
            v[k] = std::sqrt (v[k]);
        return v;
#endif
    }

    inline Floats load (const float* p) noexcept
    {
        Floats v;
        std::memcpy (&v, p, sizeof (v));
        return v;
    }

    inline void store (Floats v, float* p) noexcept { std::memcpy (p, &v, sizeof (v)); }

    // Runs kernel over whole groups of four, then over the rest padded with zeros.
    template <typename Kernel>
    void forEach (const float* in, float* out, int n, Kernel&& kernel) noexcept
    {
        int i = 0;
        for (; i + lanes <= n; i += lanes)
            store (kernel (load (in + i)), out + i);
        if (i < n)
        {
            float padded[lanes] = {};
            for (int k = 0; k < n - i; ++k)
                padded[k] = in[i + k];
            store (kernel (load (padded)), padded);
            for (int k = 0; k < n - i; ++k)
                out[i + k] = padded[k];
        }
    }

    inline Floats expLanes (Floats x) noexcept
    {
        // Below -150 the float result is 0, above 100 it is infinite, as the library's.
        return toFloats (expCore (clamp (toDoubles (x), -150.0, 100.0)));
    }
} // namespace

void exp (const float* in, float* out, int n) noexcept { forEach (in, out, n, expLanes); }

void tanh (const float* in, float* out, int n) noexcept
{
    forEach (in, out, n,
             [] (Floats xf)
             {
                 const Doubles x = toDoubles (xf);
                 const Doubles magnitude = x < splat (0.0) ? -x : x;
                 // Near zero the series x - x^3/3 + 2x^5/15 (error below 6e-14
                 // relative); elsewhere (e^2x - 1) / (e^2x + 1), whose
                 // cancellation costs under 1e-14 relative above 0.01. From
                 // 20 on tanh is 1 to double precision.
                 const Doubles x2 = magnitude * magnitude;
                 const Doubles series = magnitude * (splat (1.0) + x2 * (splat (-1.0 / 3.0) + x2 * splat (2.0 / 15.0)));
                 const Doubles e = expCore (splat (2.0) * clamp (magnitude, 0.0, 20.0));
                 const Doubles ratio = (e - splat (1.0)) / (e + splat (1.0));
                 const Doubles t = magnitude < splat (0.01) ? series : ratio;
                 return toFloats (x < splat (0.0) ? -t : t);
             });
}

void asymmetricExp (const float* in, float* out, int n) noexcept
{
    forEach (in, out, n,
             [] (Floats v)
             {
                 const auto positive = v >= Floats{};
                 const Floats argument = positive ? -v : Floats{ 1.8f, 1.8f, 1.8f, 1.8f } * v;
                 const Floats e = expLanes (argument);
                 const Floats one = { 1.0f, 1.0f, 1.0f, 1.0f };
                 return positive ? one - e : (e - one) / Floats{ 1.8f, 1.8f, 1.8f, 1.8f };
             });
}

void rootSaturate25 (const float* in, float* out, int n) noexcept
{
    forEach (in, out, n,
             [] (Floats v)
             {
                 const Floats magnitude = v < Floats{} ? -v : v;
                 // |v|^2.5 = v^2 sqrt|v| (exact steps in double), rounded to float
                 // as the library's power would be, then 1 + that in float.
                 const Doubles m = toDoubles (magnitude);
                 const Doubles root = squareRoot (m);
                 const Floats power = toFloats (m * m * root);
                 const Floats one = { 1.0f, 1.0f, 1.0f, 1.0f };
                 const Floats sum = one + power;
                 // sum^0.4f (the float exponent 1 / 2.5f) as e^(0.4f ln sum).
                 const Doubles s = toDoubles (sum);
                 const Doubles safe = ((s >= splat (1.0)) & (s <= splat (1.0e30))) ? s : splat (1.0);
                 const Floats root04 = toFloats (expCore (splat (double (1.0f / 2.5f)) * logCore (safe)));
                 const Floats saturated = v / root04;
                 // Far above unity the result is +-1 to float precision; infinities land here too.
                 const Floats unit = v < Floats{} ? -one : one;
                 const Floats limit = { 1.0e6f, 1.0e6f, 1.0e6f, 1.0e6f };
                 return magnitude > limit ? unit : saturated;
             });
}

void rootSaturate (const float* in, float* out, int n, float p) noexcept
{
    const double exponent = p;
    const double inverse = double (1.0f / p);
    // The amplifier's whole exponents take products and square roots in place of e^(y ln x).
    const bool cube = p == 3.0f, fourth = p == 4.0f;
    forEach (in, out, n,
             [exponent, inverse, cube, fourth] (Floats v)
             {
                 const Floats magnitude = v < Floats{} ? -v : v;
                 // |v|^p rounded to float as the library's power would be; 0 stays 0.
                 const Doubles m = toDoubles (magnitude);
                 const Bits inRange = (m > splat (0.0)) & (m <= splat (1.0e6));
                 Doubles raised;
                 if (cube)
                     raised = m * m * m;
                 else if (fourth)
                     raised = (m * m) * (m * m);
                 else
                     raised = expCore (clamp (splat (exponent) * logCore (inRange ? m : splat (1.0)), -700.0, 700.0));
                 const Floats power = toFloats (inRange ? raised : splat (0.0));
                 const Floats one = { 1.0f, 1.0f, 1.0f, 1.0f };
                 const Floats sum = one + power;
                 // sum^(1/p) in double from the float sum; an infinite sum divides v down to 0 as the library's would.
                 const Doubles s = toDoubles (sum);
                 const Bits finite = (s >= splat (1.0)) & (s <= splat (3.5e38));
                 const Doubles safe = finite ? s : splat (1.0);
                 const Doubles root =
                     fourth ? squareRoot (squareRoot (safe)) : expCore (splat (inverse) * logCore (safe));
                 const Doubles infinity = splat (__builtin_inf());
                 const Floats divisor = toFloats (finite ? root : infinity);
                 const Floats saturated = v / divisor;
                 const Floats unit = v < Floats{} ? -one : one;
                 const Floats limit = { 1.0e6f, 1.0e6f, 1.0e6f, 1.0e6f };
                 return magnitude > limit ? unit : saturated;
             });
}
} // namespace cindral::dsp::fastmath
