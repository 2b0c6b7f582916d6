#pragma once

#include <cstddef>

namespace cindral::test
{
// Counts heap allocations, frees and blocking mutex locks made by the calling
// thread while armed. The test binary replaces malloc, free, calloc, realloc,
// operator new/delete and pthread_mutex_lock to do the counting.
class ScopedRealtimeCheck
{
public:
    ScopedRealtimeCheck() noexcept;
    ~ScopedRealtimeCheck();

    ScopedRealtimeCheck (const ScopedRealtimeCheck&) = delete;
    ScopedRealtimeCheck& operator= (const ScopedRealtimeCheck&) = delete;
};

struct RealtimeViolations
{
    std::size_t allocations = 0, frees = 0, locks = 0;
    std::size_t total() const noexcept { return allocations + frees + locks; }
};

RealtimeViolations realtimeViolations() noexcept;
void resetRealtimeViolations() noexcept;

// False in builds whose sanitizers own the allocator.
bool realtimeCheckAvailable() noexcept;
} // namespace cindral::test
