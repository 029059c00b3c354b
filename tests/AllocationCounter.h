#pragma once

namespace halvorin::test
{

/** Counts the heap allocations made through operator new on the calling thread
    while an instance lives. Linking AllocationCounter.cpp into a test program
    replaces the global operator new and delete of that program; outside a
    counter's lifetime they behave as usual. */
class AllocationCounter final
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    long count() const noexcept;

private:
    long startCount = 0;
};

} // namespace halvorin::test
