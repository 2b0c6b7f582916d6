/*
 * Replaces the C allocator, pthread_mutex_lock and the global operator new and delete, and counts
 * the calls made by an armed thread. ScopedRealtimeCheck arms the thread it is created on; the
 * replacements add to one of three shared totals and pass the call on to the real function. The
 * totals last until they are reset, so a test resets first, runs its armed scopes and reads at the
 * end. In sanitizer builds nothing is replaced and the totals stay at zero.
 */
#include "RealtimeGuard.h"

#include "support/SanitizerBuild.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <pthread.h>

#if CINDRAL_SANITIZER_BUILD
#define CINDRAL_INTERPOSE 0
#else
#define CINDRAL_INTERPOSE 1
#endif

namespace
{
// Each thread has its own flag, so other threads may allocate uncounted while one is armed. It
// needs no initialiser to run on first use, which matters because malloc itself reads it.
thread_local bool armed = false;
std::atomic<std::size_t> allocationCount{ 0 }, freeCount{ 0 }, lockCount{ 0 };

// A place for a debugger breakpoint: every counted call passes here.
[[gnu::noinline]] void realtimeViolation (std::atomic<std::size_t>& counter) noexcept
{
    counter.fetch_add (1, std::memory_order_relaxed);
    asm volatile("");
}

// Unused where a sanitizer keeps the allocator (nothing is interposed).
[[maybe_unused]] inline void count (std::atomic<std::size_t>& counter) noexcept
{
    if (armed)
        realtimeViolation (counter);
}
} // namespace

namespace cindral::test
{
// Scopes must not be nested on one thread: the flag is no depth count, so the end of an inner
// scope disarms the outer one too.
ScopedRealtimeCheck::ScopedRealtimeCheck() noexcept { armed = true; }
ScopedRealtimeCheck::~ScopedRealtimeCheck() { armed = false; }

RealtimeViolations realtimeViolations() noexcept
{
    return { allocationCount.load(), freeCount.load(), lockCount.load() };
}

void resetRealtimeViolations() noexcept
{
    allocationCount = 0;
    freeCount = 0;
    lockCount = 0;
}

bool realtimeCheckAvailable() noexcept { return CINDRAL_INTERPOSE != 0; }
} // namespace cindral::test

#if CINDRAL_INTERPOSE
extern "C"
{
    // glibc's own entry points. Calling malloc from the replacement below would recurse without
    // end.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);
    void* __libc_memalign (std::size_t, std::size_t);

    void* malloc (std::size_t size)
    {
        count (allocationCount);
        return __libc_malloc (size);
    }

    void* calloc (std::size_t n, std::size_t size)
    {
        count (allocationCount);
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        // Counts as one allocation whatever it does; an old block released inside it adds nothing
        // to the frees.
        count (allocationCount);
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        if (p != nullptr)
            count (freeCount);
        __libc_free (p);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        count (allocationCount);
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        count (allocationCount);
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        count (allocationCount);
        return __libc_memalign (alignment, size);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        using Lock = int (*) (pthread_mutex_t*);
        // RTLD_NEXT finds the definition after this one, the real lock. The search is done once
        // and its result kept.
        static const auto next = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        count (lockCount);
        return next (mutex);
    }
}

// operator new and delete go through malloc and free above, but the library's
// own versions may be resolved first, so they are replaced too.
void* operator new (std::size_t size)
{
    // Zero becomes 1 because malloc (0) may return null, which would be taken for a failure here.
    if (void* p = malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (void* p = aligned_alloc (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size, std::align_val_t alignment) { return operator new (size, alignment); }
void operator delete (void* p, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { free (p); }
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, std::size_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t) noexcept { free (p); }
#endif
