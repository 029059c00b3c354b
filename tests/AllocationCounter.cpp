#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Per thread, so that a test's helper threads (or gtest's) cannot disturb the count.
thread_local int allocationsOnThisThread = 0;
thread_local int activeCounters = 0;

void* countedAllocation (std::size_t bytes)
{
    if (activeCounters > 0)
        ++allocationsOnThisThread;
    if (void* p = std::malloc (bytes == 0 ? 1 : bytes))
        return p;
    throw std::bad_alloc();
}

void* countedAlignedAllocation (std::size_t bytes, std::align_val_t alignment)
{
    if (activeCounters > 0)
        ++allocationsOnThisThread;
    const auto align = static_cast<std::size_t> (alignment);
    const auto rounded = (bytes + align - 1) / align * align;
    if (void* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace halvorin::test
{

AllocationCounter::AllocationCounter() noexcept : startCount (allocationsOnThisThread)
{
    ++activeCounters;
}

AllocationCounter::~AllocationCounter()
{
    --activeCounters;
}

int AllocationCounter::count() const noexcept
{
    return allocationsOnThisThread - startCount;
}

} // namespace halvorin::test

void* operator new (std::size_t bytes) { return countedAllocation (bytes); }
void* operator new[] (std::size_t bytes) { return countedAllocation (bytes); }
void* operator new (std::size_t bytes, const std::nothrow_t&) noexcept
{
    try { return countedAllocation (bytes); }
    catch (...) { return nullptr; }
}
void* operator new[] (std::size_t bytes, const std::nothrow_t&) noexcept
{
    try { return countedAllocation (bytes); }
    catch (...) { return nullptr; }
}
void* operator new (std::size_t bytes, std::align_val_t alignment) { return countedAlignedAllocation (bytes, alignment); }
void* operator new[] (std::size_t bytes, std::align_val_t alignment) { return countedAlignedAllocation (bytes, alignment); }

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
