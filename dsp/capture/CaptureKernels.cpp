#include "dsp/capture/CaptureKernels.h"

#include "dsp/capture/CaptureKernelSets.h"

#include <atomic>

namespace cindral::dsp::capture
{
namespace
{
    bool processorHasAvx2Fma() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }

    std::atomic<int> chosen{ -1 };
    static_assert (std::atomic<int>::is_always_lock_free);
} // namespace

KernelSet activeKernelSet() noexcept
{
    auto set = chosen.load (std::memory_order_acquire);
    if (set < 0)
    {
        set = static_cast<int> (processorHasAvx2Fma() ? KernelSet::avx2 : KernelSet::baseline);
        chosen.store (set, std::memory_order_release);
    }
    return static_cast<KernelSet> (set);
}

bool forceKernelSet (KernelSet set) noexcept
{
    if (set == KernelSet::avx2 && !processorHasAvx2Fma())
        return false;
    chosen.store (static_cast<int> (set), std::memory_order_release);
    return true;
}

const Kernels& kernelsOf (KernelSet set) noexcept { return set == KernelSet::avx2 ? avx2::kernels : baseline::kernels; }

const Kernels& kernels() noexcept { return kernelsOf (activeKernelSet()); }
} // namespace cindral::dsp::capture
