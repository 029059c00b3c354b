#include "support/AllocationCounter.h"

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
#include <vector>

namespace halvorin
{
namespace
{
    using test::ScopedAllocationCount;

    TEST (BlockOperations, AllocationCountSeesAnAllocationOnThisThread)
    {
        ScopedAllocationCount counter;
        auto p = std::make_unique<int> (3);
        EXPECT_EQ (counter.count(), 1);
    }

    /** Buffers sized before counting, so only the module's own work is counted. */
    struct Buffers
    {
        std::vector<double> leftDouble = std::vector<double> (512, 0.25);
        std::vector<double> rightDouble = std::vector<double> (512, -0.25);
        std::vector<float> leftFloat = std::vector<float> (512, 0.5f);
        std::vector<float> rightFloat = std::vector<float> (512, -0.5f);
    };

    template <typename Module>
    void runAllBlockOperations (Module& module, Buffers& b)
    {
        module.processStereoBlock (b.leftDouble.data(), b.rightDouble.data(), 512);
        module.processMonoBlock (b.leftDouble.data(), 512);
        module.processStereoBlock (b.leftFloat.data(), b.rightFloat.data(), 512);
        module.processMonoBlock (b.leftFloat.data(), 512);
    }

    template <typename Filter>
    long allocationsOfToneFilter()
    {
        auto filter = std::make_unique<Filter>();
        filter->setSampleRate (96000.0f);
        filter->reset();
        filter->update();
        Buffers buffers;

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

} // namespace
} // namespace halvorin
