#pragma once

namespace halvorin::test
{

/** Counts the heap allocations made through operator new on the calling thread
    while an instance is alive. The test program replaces the global allocation
    functions to do the counting. */
class AllocationCounter final
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    long getCount() const noexcept;

private:
    long countAtStart = 0;
};

} // namespace halvorin::test
