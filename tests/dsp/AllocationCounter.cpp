/*
 * Replaces the global allocation functions with versions that count calls and then pass them on to
 * the C library. The counters belong to the calling thread and move only while at least one
 * ScopedAllocationCount is alive there; an instance remembers the totals at its start and reports
 * the difference. Calls into the replaced C allocator are sorted by return address, so that those
 * made from inside the FFT library go to separate counters. The operators pass no address and
 * count as ordinary calls.
 */
#include "AllocationCounter.h"

#include "support/SanitizerBuild.h"

#include <algorithm>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <link.h>
#include <new>

namespace
{
// A depth rather than a flag, so that nested scopes work: the inner one ending leaves the outer
// one counting. Being thread local, it keeps allocations on other threads out of the result.
thread_local int armed = 0;
thread_local long allocationCount = 0;
thread_local long releaseCount = 0;
thread_local long fftAllocationCount = 0;
// Keeps the FFT library's own frees out of releaseCount, and so out of releases().
thread_local long fftReleaseCount = 0;

// Where the FFT library's code is loaded, to tell its calls apart.
std::uintptr_t fftBegin = 0, fftEnd = 0;

void findFftLibrary() noexcept
{
    // A non-zero end means the range is already known. While the library is not loaded the range
    // stays empty and the next scope searches again.
    if (fftEnd != 0)
        return;
    dl_iterate_phdr (
        [] (dl_phdr_info* info, std::size_t, void*)
        {
            if (info->dlpi_name == nullptr || std::strstr (info->dlpi_name, "libfftw3f.so") == nullptr)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i)
                if (info->dlpi_phdr[i].p_type == PT_LOAD)
                {
                    const auto begin = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
                    const auto end = begin + info->dlpi_phdr[i].p_memsz;
                    // The library is mapped as several segments, so the range grows to span them
                    // all: the lowest begin and the highest end. Zero stands for no begin yet, as
                    // a plain minimum would otherwise stay at zero.
                    fftBegin = fftBegin == 0 ? begin : std::min<std::uintptr_t> (fftBegin, begin);
                    fftEnd = std::max<std::uintptr_t> (fftEnd, end);
                }
            // A non-zero result ends the iteration over the loaded objects.
            return 1;
        },
        nullptr);
}

bool calledFromFftLibrary (const void* caller) noexcept
{
    const auto address = reinterpret_cast<std::uintptr_t> (caller);
    // Half open. With no library found both bounds are zero and no address matches, so everything
    // counts as ordinary.
    return address >= fftBegin && address < fftEnd;
}

inline void noteAllocation (const void* caller = nullptr) noexcept
{
    if (armed > 0)
        ++(calledFromFftLibrary (caller) ? fftAllocationCount : allocationCount);
}

inline void noteRelease (const void* caller = nullptr) noexcept
{
    if (armed > 0)
        ++(calledFromFftLibrary (caller) ? fftReleaseCount : releaseCount);
}

void* allocateOrThrow (std::size_t size)
{
    noteAllocation();
    // A request for zero bytes must still give a non-null pointer from operator new, while malloc
    // (0) may return null, so one byte is asked for.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    const auto align = static_cast<std::size_t> (alignment);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc traditionally requires.
    // For 100 bytes at 64 this is 163 / 64 * 64 = 128.
    const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (void* p = std::aligned_alloc (align, rounded))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    if (p != nullptr)
        noteRelease();
    std::free (p);
}
} // namespace

namespace cindral::enginetest
{
ScopedAllocationCount::ScopedAllocationCount() noexcept
    : allocationsAtStart (allocationCount)
    , releasesAtStart (releaseCount)
    , fftAllocationsAtStart (fftAllocationCount)
{
    // The lookup comes before arming, so whatever it allocates itself is not charged to this
    // scope.
    findFftLibrary();
    ++armed;
}

// Must run on the thread that constructed the object, since it lowers that thread's depth.
ScopedAllocationCount::~ScopedAllocationCount() { --armed; }

long ScopedAllocationCount::allocations() const noexcept { return allocationCount - allocationsAtStart; }
long ScopedAllocationCount::releases() const noexcept { return releaseCount - releasesAtStart; }
long ScopedAllocationCount::fftScratchAllocations() const noexcept
{
    return fftAllocationCount - fftAllocationsAtStart;
}
} // namespace cindral::enginetest

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // Cannot share allocateOrThrow: this form reports failure by returning null and is noexcept,
    // so a throw would end the program.
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }

// All the delete forms can share one path, because memory from malloc and from aligned_alloc is
// both given back with free. The size and alignment arguments are not needed.
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

// The C allocator too, so that allocations by C code and by the libraries
// (which do not go through operator new) are seen. Sanitizers bring their own.
#if !CINDRAL_SANITIZER_BUILD
extern "C"
{
    // The C library's own entry points. The replacements have to call these, as calling malloc
    // from inside malloc would recurse without end.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size) noexcept
    {
        // The return address has to be taken here, in the replaced function itself, to point into
        // the code that called malloc. Read inside a helper it could point back into this one.
        noteAllocation (__builtin_return_address (0));
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size) noexcept
    {
        // Counts as one allocation whether or not the block moves, and not as a release.
        noteAllocation (__builtin_return_address (0));
        return __libc_realloc (p, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        // Accepts multiples of the pointer size that are powers of two. With 8-byte pointers 24
        // passes the first test, but 24 & 23 = 16 rejects it. Errors are returned as codes and
        // leave *result untouched.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        noteAllocation (__builtin_return_address (0));
        void* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }

    void free (void* p) noexcept
    {
        if (p != nullptr)
            noteRelease (__builtin_return_address (0));
        __libc_free (p);
    }
}
#endif
