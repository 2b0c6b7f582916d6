#pragma once

namespace cindral::enginetest
{
// Counts heap allocations and releases made on the calling thread while an
// instance lives. The test binary replaces the global operator new and delete
// and, outside sanitizer builds, malloc and its relatives.
//
// The FFT library allocates a scratch buffer inside every in-place real
// transform of 256 points or more; those calls are counted apart (only
// outside sanitizer builds, where the C allocator is replaced).
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount();

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

    long allocations() const noexcept;
    long releases() const noexcept;
    long fftScratchAllocations() const noexcept;

private:
    long allocationsAtStart, releasesAtStart, fftAllocationsAtStart;
};
} // namespace cindral::enginetest
