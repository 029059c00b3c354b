#pragma once

namespace halvorin::test
{

/** Counts the heap calls made by the current thread while a scope is open: every
    malloc, calloc, realloc, aligned allocation and free (the framework's heap
    blocks go through malloc) and every operator new and delete. A real-time
    path may make none of them, not even a release.

    Every test program links AllocationCounter.cpp, which replaces those functions
    for the whole program; outside an open scope they only forward. Under a
    sanitizer, whose runtime owns malloc and free, only operator new and delete are
    counted. */
class ScopedAllocationCount final
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount() noexcept;

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

    long count() const noexcept;

    /** False in sanitizer builds, where the C heap functions are not counted. */
    static bool countsCHeapCalls() noexcept;

private:
    long startCount;
};

} // namespace halvorin::test
