/*
 * Picks the kernel table for a processor level; whatever is not AVX2 gets the baseline one.
 */
#include "dsp/capture/CaptureKernels.h"

#include "dsp/capture/CaptureKernelSets.h"

namespace cindral::dsp::capture
{
const Kernels& kernelsOf (simd::Level level) noexcept
{
    return level == simd::Level::avx2 ? avx2::kernels : baseline::kernels;
}

const Kernels& kernels() noexcept { return kernelsOf (simd::active()); }
} // namespace cindral::dsp::capture
