/*
 * Checks that the tone filters, the equaliser, the limiter and the noise gate make no heap calls
 * while they process or take control changes between blocks. It uses a scoped counter of heap
 * calls on the current thread. The first two tests show that the counter sees operator new, the C
 * heap functions and their releases, so a count of zero later is meaningful. Each module is built
 * on the heap, prepared and given its buffers before the counter is opened. That way only the
 * processing calls and the control changes between them are counted.
 */
#include "support/AllocationCounter.h"

#include "amp/HalvorinNoiseGate2.h"
#include "dsp/HalvorinContour1.h"
#include "dsp/HalvorinContour2.h"
#include "dsp/HalvorinContour3.h"
#include "dsp/HalvorinGain1.h"
#include "dsp/HalvorinGeq7Band6.h"
#include "dsp/HalvorinLimiter3.h"
#include "dsp/HalvorinLowHigh1.h"
#include "dsp/HalvorinLowHigh2.h"
#include "dsp/HalvorinLowHigh3.h"
#include "dsp/HalvorinLowHighBoost3.h"
#include "dsp/HalvorinMidHigh.h"
#include "dsp/HalvorinMidLow.h"

#include <gtest/gtest.h>

#include <memory>
#include <cstdlib>
#include <vector>

namespace halvorin
{
namespace
{
    using test::ScopedAllocationCount;

    // Only the one allocation is seen: p is released when the scope ends, after the expectation
    // has been checked.
    TEST (BlockOperations, AllocationCountSeesAnAllocationOnThisThread)
    {
        ScopedAllocationCount counter;
        auto p = std::make_unique<int> (3);
        EXPECT_EQ (counter.count(), 1);
    }

    // The framework's heap blocks and many C libraries go through malloc, not
    // operator new: the counter must see every heap call, releases included.
    TEST (BlockOperations, AllocationCountSeesEveryHeapFunction)
    {
        // Where the C heap functions are not counted, the rest of this test would compare against
        // calls the counter cannot see, so it is skipped.
        if (! ScopedAllocationCount::countsCHeapCalls())
            GTEST_SKIP() << "the sanitizer's runtime owns malloc and free";

        // through volatile pointers, so the compiler cannot pair and drop the calls
        void* (*volatile mallocFn) (std::size_t) = std::malloc;
        void* (*volatile callocFn) (std::size_t, std::size_t) = std::calloc;
        void* (*volatile reallocFn) (void*, std::size_t) = std::realloc;
        void (*volatile freeFn) (void*) = std::free;

        // Each case drives the heap through the function pointers passed in and states the calls
        // it expects. Releases count as calls: malloc and free give 2, and malloc, realloc and
        // free give 3. A free of a null pointer is expected to count nothing.
        struct Case { const char* name; long calls; void (*run) (void* (*) (std::size_t), void* (*) (std::size_t, std::size_t), void* (*) (void*, std::size_t), void (*) (void*)); };
        const Case cases[] = {
            { "malloc and free", 2, [] (auto m, auto, auto, auto f) { f (m (16)); } },
            { "calloc and free", 2, [] (auto, auto c, auto, auto f) { f (c (4, 4)); } },
            { "malloc, realloc, free", 3, [] (auto m, auto, auto r, auto f) { f (r (m (16), 4096)); } },
            { "free of nothing", 0, [] (auto, auto, auto, auto f) { f (nullptr); } },
        };
        // Each case gets a fresh counter, so one case's count never carries into the next.
        for (const auto& c : cases)
        {
            ScopedAllocationCount counter;
            c.run (mallocFn, callocFn, reallocFn, freeFn);
            EXPECT_EQ (counter.count(), c.calls) << c.name;
        }

        // Four calls are expected here: posix_memalign, the free of its block, operator new[] and
        // operator delete[]. An alignment of 64 is a power of two and a multiple of the pointer
        // size, as posix_memalign requires; it returns 0 on success.
        ScopedAllocationCount counter;
        void* aligned = nullptr;
        ASSERT_EQ (posix_memalign (&aligned, 64, 100), 0);
        freeFn (aligned);
        // direct calls of the operators, which unlike new-expressions may not be left out
        void* array = ::operator new[] (64);
        ::operator delete[] (array);
        EXPECT_EQ (counter.count(), 4);
    }

    /** Buffers sized before counting, so only the module's own work is counted. */
    struct Buffers
    {
        // These are 512 samples of each precision, with the left and right channels of opposite
        // sign. They are allocated when a Buffers is constructed, and every test constructs one
        // before opening its counter.
        std::vector<double> leftDouble = std::vector<double> (512, 0.25);
        std::vector<double> rightDouble = std::vector<double> (512, -0.25);
        std::vector<float> leftFloat = std::vector<float> (512, 0.5f);
        std::vector<float> rightFloat = std::vector<float> (512, -0.5f);
    };

    template <typename Module>
    void runAllBlockOperations (Module& module, Buffers& b)
    {
        // Calls every block entry point once, in place, on 512 samples: stereo then mono in
        // double, then the same in float. The mono calls reuse the left buffer that the stereo
        // call has just processed.
        module.processStereoBlock (b.leftDouble.data(), b.rightDouble.data(), 512);
        module.processMonoBlock (b.leftDouble.data(), 512);
        module.processStereoBlock (b.leftFloat.data(), b.rightFloat.data(), 512);
        module.processMonoBlock (b.leftFloat.data(), 512);
    }

    template <typename Filter>
    long allocationsOfToneFilter()
    {
        // The filter is created, rated, reset and designed outside the counted scope, so its own
        // allocation and its first design are not counted.
        auto filter = std::make_unique<Filter>();
        filter->setSampleRate (96000.0f);
        filter->reset();
        filter->update();
        Buffers buffers;

        // Everything from here to the return is counted. That is two rounds of block calls with an
        // update between them, then one stereo and one mono call on doubles.
        ScopedAllocationCount counter;
        runAllBlockOperations (*filter, buffers);
        filter->update(); // a knob move between blocks, as the amps make them
        runAllBlockOperations (*filter, buffers);
        double l = 0.1, r = 0.2;
        filter->processStereoSample (l, r);
        filter->processMonoSample (l);
        return counter.count();
    }

    TEST (BlockOperations, ToneFiltersNeverAllocate)
    {
        EXPECT_EQ (allocationsOfToneFilter<HalvorinContour1>(), 0);
        EXPECT_EQ (allocationsOfToneFilter<HalvorinContour2>(), 0);
        EXPECT_EQ (allocationsOfToneFilter<HalvorinContour3>(), 0);
        EXPECT_EQ (allocationsOfToneFilter<HalvorinLowHigh1>(), 0);
        EXPECT_EQ (allocationsOfToneFilter<HalvorinLowHigh2>(), 0);
        EXPECT_EQ (allocationsOfToneFilter<HalvorinLowHigh3>(), 0);
        EXPECT_EQ (allocationsOfToneFilter<HalvorinMidLow>(), 0);
        EXPECT_EQ (allocationsOfToneFilter<HalvorinMidHigh>(), 0);
        EXPECT_EQ (allocationsOfToneFilter<HalvorinLowHighBoost3>(), 0);
        EXPECT_EQ (allocationsOfToneFilter<HalvorinGain1>(), 0);
    }

    // The switch (parameter 0) is set on before counting. Inside the scope, one band is changed
    // through updateBand and then the switch goes off with a full update. Between them, this
    // covers a single-band move and switching off.
    TEST (BlockOperations, EqualiserNeverAllocatesIncludingItsControlChangesBetweenBlocks)
    {
        auto eq = std::make_unique<HalvorinGeq7Band6>();
        eq->setSampleRate (48000.0f);
        eq->reset();
        eq->setParameter (0, 1.0f);
        eq->update();
        Buffers buffers;

        ScopedAllocationCount counter;
        runAllBlockOperations (*eq, buffers);
        eq->setParameter (3, 0.9f);
        eq->updateBand (3);
        runAllBlockOperations (*eq, buffers);
        eq->setParameter (0, 0.0f);
        eq->update();
        runAllBlockOperations (*eq, buffers);
        EXPECT_EQ (counter.count(), 0);
    }

    // Parameter 0 goes 1, 0, 1 across the three rounds, with an update after each change, so
    // switching both ways happens inside the counted scope.
    TEST (BlockOperations, LimiterNeverAllocatesIncludingItsSwitchBetweenBlocks)
    {
        auto limiter = std::make_unique<HalvorinLimiter3>();
        limiter->setSampleRate (44100.0f);
        limiter->reset();
        limiter->setParameter (0, 1.0f);
        limiter->update();
        Buffers buffers;

        ScopedAllocationCount counter;
        runAllBlockOperations (*limiter, buffers);
        limiter->setParameter (0, 0.0f);
        limiter->update();
        runAllBlockOperations (*limiter, buffers);
        limiter->setParameter (0, 1.0f);
        limiter->update();
        runAllBlockOperations (*limiter, buffers);
        EXPECT_EQ (counter.count(), 0);
    }

    // The gate lives in amp/; it is checked here, in the program that carries the
    // shared allocation counter.
    TEST (BlockOperations, NoiseGateNeverAllocatesIncludingItsControlChangesBetweenBlocks)
    {
        // Inside the scope, threshold, attack and decay change through their own setters between
        // blocks. Then parameter 0 goes to 0 with a full update before the last round.
        auto gate = std::make_unique<HalvorinNoiseGate2>();
        gate->setSampleRate (48000.0f);
        gate->reset();
        gate->setParameter (0, 1.0f);
        gate->setParameter (1, 0.3f);
        gate->update();
        Buffers buffers;

        ScopedAllocationCount counter;
        runAllBlockOperations (*gate, buffers);
        gate->setThreshold (0.5f);
        gate->setAttack (0.2f);
        gate->setDecay (0.3f);
        runAllBlockOperations (*gate, buffers);
        gate->setParameter (0, 0.0f);
        gate->update();
        runAllBlockOperations (*gate, buffers);
        EXPECT_EQ (counter.count(), 0);
    }

} // namespace
} // namespace halvorin
