#include "dsp/SimdDispatch.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace cindral::dsp::simd
{
namespace
{
    // -1 until detected; a level as an int afterwards. Detection is
    // idempotent, so two threads racing through it store the same value.
    std::atomic<int> chosen{ -1 };
    static_assert (std::atomic<int>::is_always_lock_free);

    int detect() noexcept
    {
        const char* request = std::getenv ("CINDRAL_SIMD");
        if (request != nullptr && std::strcmp (request, "baseline") == 0)
            return static_cast<int> (Level::baseline);
        return static_cast<int> (available (Level::avx2) ? Level::avx2 : Level::baseline);
    }
} // namespace

bool available (Level level) noexcept
{
    if (level == Level::baseline)
        return true;
#if defined(__x86_64__) || defined(__i386__)
    // libgcc's check includes the operating system's saving of the 256-bit registers (XGETBV).
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

Level active() noexcept
{
    int level = chosen.load (std::memory_order_relaxed);
    if (level < 0)
    {
        level = detect();
        chosen.store (level, std::memory_order_relaxed);
    }
    return static_cast<Level> (level);
}

Level force (Level level) noexcept
{
    const Level used = available (level) ? level : Level::baseline;
    chosen.store (static_cast<int> (used), std::memory_order_relaxed);
    return used;
}

const char* name (Level level) noexcept { return level == Level::avx2 ? "AVX2+FMA" : "baseline x86-64"; }
} // namespace cindral::dsp::simd
