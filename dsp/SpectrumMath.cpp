/*
 * Supplies the four-lane table, built at compile time, and has active() choose between it and the
 * eight-lane one from avx2Table() on each call.
 */
#include "dsp/SpectrumMath.h"

#include "dsp/PartitionLayout.h"
#include "dsp/SimdDispatch.h"

namespace cindral::dsp::spectrum
{
const Table& avx2Table() noexcept;
} // namespace cindral::dsp::spectrum

#include "dsp/SpectrumKernels.h"

namespace cindral::dsp::spectrum
{
static_assert (headTaps == partitions::headTaps);

namespace
{
    struct BaselineOps
    {
        using F = float __attribute__ ((vector_size (16)));
        static constexpr int lanes = 4;
        // May round twice where the AVX2 version fuses, so the two tables need not agree to the
        // last bit.
        static F madd (F a, F b, F c) noexcept { return a * b + c; }
    };

    constexpr Table baselineTable = tableOf<BaselineOps>();
} // namespace

const Table& baseline() noexcept { return baselineTable; }

const Table& active() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (simd::active() == simd::Level::avx2)
        return avx2Table();
#endif
    return baselineTable;
}
} // namespace cindral::dsp::spectrum
