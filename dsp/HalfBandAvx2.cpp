// Compiled with -mavx2 -ffp-contract=off (cmake/CindralLibrary.cmake): eight
// lanes of the same sums, without fused multiply-adds, so the bits stay those
// of the baseline build. Reached only through avx2Sum(), after the processor check.
#if defined(__x86_64__) || defined(__i386__)

#include "dsp/HalfBandSum.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace cindral::dsp::halfband
{
SumFunction avx2Sum() noexcept
{
    using Lanes = float __attribute__ ((vector_size (32)));
    return Sum<Lanes>::run;
}
} // namespace cindral::dsp::halfband

#endif
