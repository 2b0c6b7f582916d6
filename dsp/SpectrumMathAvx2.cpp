// Compiled with -mavx2 -mfma (cmake/CindralLibrary.cmake) and reached only
// through avx2Table(), which the dispatcher calls after checking the processor.
// It includes nothing but the kernels, the table and the intrinsics, so that
// no library inline function is compiled here for AVX2.
#if defined(__x86_64__) || defined(__i386__)

#include "dsp/SpectrumMath.h"

#include <immintrin.h>

namespace cindral::dsp::spectrum
{
const Table& avx2Table() noexcept;
} // namespace cindral::dsp::spectrum

#include "dsp/SpectrumKernels.h"

// The kernels pass 32-byte vectors by value between internal, inlined functions.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace cindral::dsp::spectrum
{
namespace
{
    struct Avx2Ops
    {
        using F = float __attribute__ ((vector_size (32)));
        static constexpr int lanes = 8;
        static F madd (F a, F b, F c) noexcept { return _mm256_fmadd_ps (a, b, c); }
    };
} // namespace

const Table& avx2Table() noexcept
{
    static constexpr Table table = tableOf<Avx2Ops>();
    return table;
}
} // namespace cindral::dsp::spectrum

#endif
