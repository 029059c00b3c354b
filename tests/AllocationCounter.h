#pragma once

namespace halvorin::test
{

/** Counts calls of the global operator new (every form) made on the calling thread
    while an instance lives, for tests that code meant for real-time use never
    allocates. The replacement operators are in AllocationCounter.cpp, which the test
    program must list among its sources. */
class AllocationCounter final
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    int count() const noexcept;

private:
    int startCount = 0;
};

} // namespace halvorin::test
