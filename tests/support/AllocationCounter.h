#pragma once

#include <atomic>

namespace halvorin::test
{

/** Counts heap allocations made by the current thread while a scope is open.
    The test program that includes AllocationCounter.cpp replaces the global
    allocation functions; everything else allocates as usual. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount() noexcept;

    long count() const noexcept;

private:
    long startCount;
};

} // namespace halvorin::test
