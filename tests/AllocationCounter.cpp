/*
 * Replaces the program's global operator new and delete so that each allocation made through new
 * on a thread is counted while that thread has at least one AllocationCounter alive. A counter
 * stores the thread's running total when it is built and raises the active count; count() returns
 * the growth since then, and the destructor lowers the active count again. Both totals are
 * thread_local, so other threads never change a counter's result.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    // This is the running total for this thread and it only grows, so nested counters each read
    // their own span by subtraction.
    thread_local long allocations = 0;
    // This is the number of live counters on this thread, and allocations are counted only while
    // it is above zero.
    thread_local int activeCounters = 0;

    void* allocate (std::size_t size)
    {
        if (activeCounters > 0)
            ++allocations;
        // A zero-byte request still gets a distinct non-null block, as operator new must return.
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (activeCounters > 0)
            ++allocations;
        const auto align = static_cast<std::size_t> (alignment);
        // The size is rounded up to a multiple of the alignment, as aligned_alloc requires; size
        // 100 with alignment 64 gives 128.
        const std::size_t rounded = (size + align - 1) / align * align;
        if (void* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
            return p;
        throw std::bad_alloc();
    }
} // namespace

namespace halvorin::test
{

AllocationCounter::AllocationCounter() noexcept : startCount (allocations)
{
    ++activeCounters;
}

AllocationCounter::~AllocationCounter()
{
    --activeCounters;
}

long AllocationCounter::count() const noexcept
{
    return allocations - startCount;
}

} // namespace halvorin::test

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow form turns the bad_alloc that allocate throws into nullptr.
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
