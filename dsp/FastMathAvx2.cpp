// Compiled with -mavx2 -mfma (cmake/CindralLibrary.cmake) and reached only
// through avx2Table(), which the dispatcher calls after checking the processor.
// It includes nothing but the kernels and the intrinsics, so that no library
// inline function is compiled here for AVX2.
#if defined(__x86_64__) || defined(__i386__)

#include "dsp/FastMathKernels.h"

#include <immintrin.h>

// The kernels pass 32-byte vectors by value between internal, inlined functions.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace cindral::dsp::fastmath
{
namespace
{
    struct Avx2Ops
    {
        using F = float __attribute__ ((vector_size (32)));
        using I = int __attribute__ ((vector_size (32)));
        using U = unsigned __attribute__ ((vector_size (32)));
        static constexpr int lanes = 8;

        static F madd (F a, F b, F c) noexcept { return _mm256_fmadd_ps (a, b, c); }
        static F sqrt (F v) noexcept { return _mm256_sqrt_ps (v); }
    };
} // namespace

const Table& avx2Table() noexcept
{
    static constexpr Table table = tableOf<Avx2Ops>();
    return table;
}
} // namespace cindral::dsp::fastmath

#endif
