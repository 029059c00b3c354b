// Guards the real-time rule: nothing an amp does on the audio thread may touch the
// heap. The program replaces the global allocation functions (tests/support), so
// every allocation made while a count is open is seen, wherever it hides.

#include "AmpTestSignals.h"
#include "support/AllocationCounter.h"

#include "amp/HalvorinAmp1.h"
#include "amp/HalvorinAmp2.h"
#include "amp/HalvorinAmp3.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
template <typename Amp>
class AmpOnTheAudioThread : public ::testing::Test
{
};
using AmpTypes = ::testing::Types<halvorin::HalvorinAmp1, halvorin::HalvorinAmp2, halvorin::HalvorinAmp3>;
TYPED_TEST_SUITE (AmpOnTheAudioThread, AmpTypes);
} // namespace

TYPED_TEST (AmpOnTheAudioThread, BlockProcessingAndParameterChangesAllocateNothing)
{
    auto amp = std::make_unique<TypeParam>(); // construction may allocate: it runs off the audio thread
    auto left = halvorin::test::bassLike (256);
    auto right = left;
    std::vector<double> leftDouble (left.begin(), left.end()), rightDouble = leftDouble;

    halvorin::test::ScopedAllocationCount counter;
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
