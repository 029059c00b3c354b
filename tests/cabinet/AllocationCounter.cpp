/*
 * Replaces every global operator new and delete so that a test can count the heap allocations made
 * on its own thread. A thread_local tally of live AllocationCounter instances switches counting
 * on. Each instance keeps the thread's running total from its construction and reports the
 * difference, so nested counters each see only their own span. All memory comes from malloc or
 * aligned_alloc, and every delete form releases it with free.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local long allocationsOnThisThread = 0;
// Number of live counters on this thread; allocations are counted only while it is above zero.
thread_local int countersOnThisThread = 0;

void* allocate (std::size_t size)
{
    if (countersOnThisThread > 0)
        ++allocationsOnThisThread;
    // Zero becomes one so that each request still gets its own non-null block from malloc.
    return std::malloc (size == 0 ? 1 : size);
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countersOnThisThread > 0)
        ++allocationsOnThisThread;
    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc wants a size that is a whole multiple of the alignment
    const std::size_t rounded = (size + align - 1) / align * align;
    // A 10-byte request at alignment 16 rounds up to 16, and a zero-byte request gets one whole
    // alignment.
    return std::aligned_alloc (align, rounded == 0 ? align : rounded);
}

// Turns a null result into std::bad_alloc for the throwing forms; the nothrow forms hand null back
// as is.
void* orThrow (void* p)
{
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

namespace halvorin::test
{

AllocationCounter::AllocationCounter() noexcept
{
    ++countersOnThisThread;
    countAtStart = allocationsOnThisThread;
}

AllocationCounter::~AllocationCounter() { --countersOnThisThread; }

// With a thread total of 5 at construction and 8 now, the result is 3.
long AllocationCounter::getCount() const noexcept { return allocationsOnThisThread - countAtStart; }

} // namespace halvorin::test

// Replacements of every global allocation function, so that no allocation slips
// past the counter.
void* operator new (std::size_t size) { return orThrow (allocate (size)); }
void* operator new[] (std::size_t size) { return orThrow (allocate (size)); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return orThrow (allocateAligned (size, a)); }
void* operator new[] (std::size_t size, std::align_val_t a) { return orThrow (allocateAligned (size, a)); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
