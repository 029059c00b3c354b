// Guards the real-time rule: nothing an amp does on the audio thread may touch the
// heap. This program replaces the global operator new, so every allocation made
// while a check is armed is counted, wherever in the call tree it hides.

#include "AmpTestSignals.h"

#include "amp/HalvorinAmp1.h"
#include "amp/HalvorinAmp2.h"
#include "amp/HalvorinAmp3.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{
std::atomic<bool> countingArmed { false };
std::atomic<int> allocationsWhileArmed { 0 };

void* countedAllocation (std::size_t size)
{
    if (countingArmed.load (std::memory_order_relaxed))
        allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

/** Counts the allocations made by the calls inside its lifetime. */
class AllocationCounter final
{
public:
    AllocationCounter()
    {
        allocationsWhileArmed = 0;
        countingArmed = true;
    }
    ~AllocationCounter() { countingArmed = false; }
    int count() const { return allocationsWhileArmed.load(); }
};
} // namespace

void* operator new (std::size_t size) { return countedAllocation (size); }
void* operator new[] (std::size_t size) { return countedAllocation (size); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }

namespace
{
template <typename Amp>
class AmpOnTheAudioThread : public ::testing::Test
{
};
using AmpTypes = ::testing::Types<halvorin::HalvorinAmp1, halvorin::HalvorinAmp2, halvorin::HalvorinAmp3>;
TYPED_TEST_SUITE (AmpOnTheAudioThread, AmpTypes);
} // namespace

TEST (AllocationCounter, SeesAnAllocation)
{
    AllocationCounter counter;
    auto probe = std::make_unique<std::vector<int>> (100);
    EXPECT_GE (counter.count(), 2);
}

TYPED_TEST (AmpOnTheAudioThread, BlockProcessingAndParameterChangesAllocateNothing)
{
    auto amp = std::make_unique<TypeParam>(); // construction may allocate: it runs off the audio thread
    auto left = halvorin::test::bassLike (256);
    auto right = left;
    std::vector<double> leftDouble (left.begin(), left.end()), rightDouble = leftDouble;

    AllocationCounter counter;
    // what the processor does on the audio thread: a model switch or a hiq toggle...
    amp->setSampleRate (96000.0f);
    amp->reset();
    for (int i = 0; i < halvorin::AmpAssembly::numParameters; ++i)
        amp->setParameter (i, 0.75f);
    amp->update();
    // ...then blocks of every kind, with each value changing while it runs
    for (int block = 0; block < 40; ++block)
    {
        const int index = block % halvorin::AmpAssembly::numParameters;
        amp->setParameter (index, 0.25f + 0.01f * static_cast<float> (block));
        amp->updateParameter (index);
        amp->processStereoBlock (left.data(), right.data(), 256);
        amp->processMonoBlock (left.data(), 256);
        amp->processStereoBlock (leftDouble.data(), rightDouble.data(), 256);
        amp->processMonoBlock (leftDouble.data(), 256);
    }
    EXPECT_EQ (counter.count(), 0);
}
