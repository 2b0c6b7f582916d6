/*
 * Forwards each array function to one of two kernel tables, AVX2 or baseline, looked up again on
 * every call from the active SIMD level. Only sin does more, since its kernel holds for a limited
 * range of arguments.
 */
#include "dsp/FastMath.h"

#include "dsp/FastMathKernels.h"
#include "dsp/SimdDispatch.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cindral::dsp::fastmath
{
namespace
{
    // The baseline build: four lanes of the compiler's generic vectors (SSE2 on x86-64).
    struct BaselineOps
    {
        using F = float __attribute__ ((vector_size (16)));
        using I = int __attribute__ ((vector_size (16)));
        using U = unsigned __attribute__ ((vector_size (16)));
        static constexpr int lanes = 4;

        // The product may be rounded before the sum, unlike the fused AVX2 form, so the two tables
        // can differ in the last bits.
        static F madd (F a, F b, F c) noexcept { return a * b + c; }

        static F sqrt (F v) noexcept
        {
#if defined(__SSE2__)
            return _mm_sqrt_ps (v);
#else
            for (int k = 0; k < lanes; ++k)
                v[k] = __builtin_sqrtf (v[k]);
            return v;
#endif
        }
    };

    constexpr Table baselineTable = tableOf<BaselineOps>();

    const Table& table() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        if (simd::active() == simd::Level::avx2)
            return avx2Table();
#endif
        return baselineTable;
    }
} // namespace

void exp (const float* in, float* out, int n) noexcept { table().exp (in, out, n); }
void tanh (const float* in, float* out, int n) noexcept { table().tanh (in, out, n); }
void asymmetricExp (const float* in, float* out, int n) noexcept { table().asymmetricExp (in, out, n); }
void rootSaturate25 (const float* in, float* out, int n) noexcept { table().rootSaturate25 (in, out, n); }
void rootSaturate (const float* in, float* out, int n, float p) noexcept { table().rootSaturate (in, out, n, p); }

void sin (const float* in, float* out, int n) noexcept
{
    constexpr float reducible = 8192.0f;
    bool ordinary = true;
    // NaN compares false, so a single NaN, infinity or oversized sample sends the whole array to
    // the loop below.
    for (int i = 0; i < n; ++i)
        ordinary &= std::fabs (in[i]) <= reducible;
    if (ordinary)
    {
        table().sinReduced (in, out, n);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        // The kernel works lane by lane, so a sample gets the same value here as in the
        // whole-array call. Each input is read before its output is written, which keeps in-place
        // use valid.
        if (std::fabs (in[i]) <= reducible)
            table().sinReduced (in + i, out + i, 1);
        else
            out[i] = std::sin (in[i]);
    }
}
} // namespace cindral::dsp::fastmath
