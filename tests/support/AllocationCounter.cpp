/*
 * Replaces the C heap functions and the operator new and delete forms so that each call a thread
 * makes while one of its ScopedAllocationCount objects is alive raises that thread's counter. A
 * scope remembers the counter when it opens and count() subtracts that, so nested scopes each see
 * only the calls made since they opened. In counting builds everything forwards to glibc's __libc_
 * functions, so the operators never pass through the replaced malloc and free and each call is
 * counted once. Under a sanitizer the C functions are left to its runtime and only the operators
 * count.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // Sanitizer builds found through the GCC macros leave malloc and free unreplaced.
  #define HALVORIN_COUNT_C_HEAP 0
#elif defined(__has_feature)
  #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    #define HALVORIN_COUNT_C_HEAP 0
  #endif
#endif
#ifndef HALVORIN_COUNT_C_HEAP
  // With no sanitizer found, the C heap functions are replaced and counted.
  #define HALVORIN_COUNT_C_HEAP 1
#endif

#if HALVORIN_COUNT_C_HEAP
// glibc's own allocator under its second names: the replacements below forward to
// them, so every block still lives on the one heap whoever frees it.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}
#endif

namespace
{
// Plain thread-locals of the program itself live in its static TLS block: reading
// them allocates nothing, so the heap functions may use them.
thread_local int openScopes = 0;
// Never reset: each scope subtracts its own starting value instead.
thread_local long heapCalls = 0;

inline void noteHeapCall() noexcept
{
    // A count of open scopes rather than a flag, so closing an inner scope leaves an outer one
    // counting.
    if (openScopes > 0)
        ++heapCalls;
}

#if HALVORIN_COUNT_C_HEAP
void* rawAllocate (std::size_t size) noexcept { return __libc_malloc (size); }
void* rawAllocateAligned (std::size_t alignment, std::size_t size) noexcept { return __libc_memalign (alignment, size); }
void rawRelease (void* p) noexcept { __libc_free (p); }
#else
// Here malloc is not replaced, so an operator new is counted once, by allocate, and not again
// inside std::malloc.
void* rawAllocate (std::size_t size) noexcept { return std::malloc (size); }
void* rawAllocateAligned (std::size_t alignment, std::size_t size) noexcept
{
    // aligned_alloc wants a size that is a whole multiple of the alignment
    return std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
}
void rawRelease (void* p) noexcept { std::free (p); }
#endif

void* allocate (std::size_t size) noexcept
{
    noteHeapCall();
    // A zero-byte new must still return a distinct non-null pointer, so at least one byte is asked
    // for.
    return rawAllocate (size == 0 ? 1 : size);
}

void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    noteHeapCall();
    return rawAllocateAligned (static_cast<std::size_t> (alignment), size == 0 ? 1 : size);
}

void release (void* p) noexcept
{
    // Deleting a null pointer touches no heap and is not counted.
    if (p == nullptr)
        return;
    noteHeapCall();
    rawRelease (p);
}

// Turns a failed allocation into bad_alloc for the throwing forms; the nothrow forms skip this and
// return null.
void* orThrow (void* p)
{
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

namespace halvorin::test
{
ScopedAllocationCount::ScopedAllocationCount() noexcept : startCount (heapCalls) { ++openScopes; }
ScopedAllocationCount::~ScopedAllocationCount() noexcept { --openScopes; }
long ScopedAllocationCount::count() const noexcept { return heapCalls - startCount; }
bool ScopedAllocationCount::countsCHeapCalls() noexcept { return HALVORIN_COUNT_C_HEAP != 0; }
} // namespace halvorin::test

#if HALVORIN_COUNT_C_HEAP
extern "C"
{
// Unlike allocate, a zero size is passed on unchanged to glibc.
void* malloc (std::size_t size)
{
    noteHeapCall();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    noteHeapCall();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    noteHeapCall();
    return __libc_realloc (p, size);
}

void free (void* p)
{
    // Matches release: free of null is not counted.
    if (p == nullptr)
        return;
    noteHeapCall();
    __libc_free (p);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    noteHeapCall();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteHeapCall();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    // Rejects an alignment that is zero, not a power of two, or not a multiple of the pointer
    // size, e.g. 24 on a 64-bit build, before anything is counted.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0)
        return EINVAL;
    noteHeapCall();
    void* p = __libc_memalign (alignment, size);
    // A zero-size request may yield null and still reports success.
    if (p == nullptr && size != 0)
        return ENOMEM;
    *result = p;
    return 0;
}
}
#endif

// Each throwing form shares its nothrow twin's counting path and adds only the bad_alloc check.
void* operator new (std::size_t size) { return orThrow (allocate (size)); }
void* operator new[] (std::size_t size) { return orThrow (allocate (size)); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return orThrow (allocateAligned (size, a)); }
void* operator new[] (std::size_t size, std::align_val_t a) { return orThrow (allocateAligned (size, a)); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }

// Size and alignment hints are ignored: every block, aligned or not, is released with the same
// function.
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
