/*
 * Tests the 15-bit random generator, its shared sequence and the pre-amp dither built on it. A
 * Random15 steps a 32-bit state with `state * multiplier + increment` and can jump ahead with
 * `advance`. `takeShared(n)` hands back a generator at the current shared state and moves the
 * shared state n steps on, so successive takes hold consecutive, non-overlapping runs. Tests that
 * need repeatable draws call `seedShared` first, because the shared state carries over from
 * earlier tests.
 */
#include "amp/HalvorinPreAmp1.h"
#include "amp/PreAmpDither.h"
#include "amp/Random15.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

using halvorin::Random15;

TEST (Random15, FollowsTheClassicLinearCongruentialSequence)
{
    // the well-known first outputs of this generator from seed 1
    Random15 generator (1u);
    for (int expected : { 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358 })
        EXPECT_EQ (generator.next(), expected);
}

TEST (Random15, JumpAheadEqualsSingleSteps)
{
    // Count 0 must leave the state unchanged. The larger counts make `advance` compose many steps,
    // with the uint32 arithmetic wrapping modulo 2^32 exactly as the loop below does.
    for (std::uint32_t count : { 0u, 1u, 2u, 7u, 256u, 1000u, 65537u })
    {
        std::uint32_t state = 0xdeadbeefu;
        for (std::uint32_t i = 0; i < count; ++i)
            state = state * Random15::multiplier + Random15::increment;
        EXPECT_EQ (Random15::advance (0xdeadbeefu, count), state) << count;
    }
}

// A take of 3 then a take of 2 must draw the shared sequence's first five values in order, the
// same values the single generator gives from seed 1.
TEST (Random15, SuccessiveTakesContinueTheSharedSequence)
{
    Random15::seedShared (1u);
    auto first = Random15::takeShared (3);
    auto second = Random15::takeShared (2);
    std::vector<int> drawn;
    for (int i = 0; i < 3; ++i)
        drawn.push_back (first.next());
    for (int i = 0; i < 2; ++i)
        drawn.push_back (second.next());
    EXPECT_EQ (drawn, (std::vector<int> { 41, 18467, 6334, 26500, 19169 }));
    // The shared state has moved past all five reserved values, so the next shared draw is the
    // sixth.
    EXPECT_EQ (Random15::nextShared(), 15724);
}

TEST (Random15, TwoThreadsDrawingAtOnceShareOneSequenceWithoutLossOrOverlap)
{
    constexpr std::uint32_t seed = 2024u;
    constexpr int takesPerThread = 20000;
    Random15::seedShared (seed);

    struct Run { std::uint32_t start; int length; };
    auto drawRuns = [] (int firstLength, std::vector<Run>& runs) {
        runs.reserve (takesPerThread);
        for (int i = 0; i < takesPerThread; ++i)
        {
            // Lengths run 1 to 7. Thread b starts 3 further along the cycle, so the two threads
            // request different sizes at the same moment.
            const int length = 1 + (firstLength + i) % 7; // block sizes vary like a host's
            auto generator = Random15::takeShared (length);
            // The start state is recorded before drawing; the draws then advance only this local
            // generator, not the shared state.
            runs.push_back ({ generator.getState(), length });
            for (int k = 0; k < length; ++k)
                generator.next();
        }
    };

    std::vector<Run> runsA, runsB;
    std::thread a (drawRuns, 0, std::ref (runsA));
    std::thread b (drawRuns, 3, std::ref (runsB));
    a.join();
    b.join();

    // every run must sit at its own place in the one sequence, and together they must tile it
    std::uint32_t total = 0;
    for (const auto* runs : { &runsA, &runsB })
        for (const auto& run : *runs)
            total += static_cast<std::uint32_t> (run.length);
    // The shared state must have moved exactly the summed length of all runs, which shows that no
    // take was lost or counted twice.
    EXPECT_EQ (Random15::getSharedState(), Random15::advance (seed, total));

    // Maps each state in the first `total` steps to its position; `emplace` keeps the first
    // position if a state ever repeated.
    std::unordered_map<std::uint32_t, std::uint32_t> positionOfState;
    std::uint32_t state = seed;
    for (std::uint32_t i = 0; i < total; ++i)
    {
        positionOfState.emplace (state, i);
        state = state * Random15::multiplier + Random15::increment;
    }

    std::vector<int> owner (total, -1);
    int runIndex = 0;
    for (const auto* runs : { &runsA, &runsB })
        for (const auto& run : *runs)
        {
            const auto found = positionOfState.find (run.start);
            ASSERT_NE (found, positionOfState.end());
            for (int k = 0; k < run.length; ++k)
            {
                // The whole run must lie within the reserved span.
                ASSERT_LT (found->second + static_cast<std::uint32_t> (k), total);
                ASSERT_EQ (owner[found->second + static_cast<std::uint32_t> (k)], -1) << "two runs overlap";
                owner[found->second + static_cast<std::uint32_t> (k)] = runIndex;
            }
            ++runIndex;
        }
    // With no overlap and no position left unowned, the runs exactly tile the sequence.
    EXPECT_EQ (std::count (owner.begin(), owner.end(), -1), 0);
}

TEST (PreAmpDither, SpansPlusMinusOneMicroUnitAroundZero)
{
    // rand15 = 0: ((0 - 32766) / 32767) x 1e-6; rand15 = 32767: ((6 x 10923 x 32767/32768 - 32766) / 32767) x 1e-6
    const double lowest = -32766.0 / 32767.0 * 1e-6;
    const double highest = (6.0 * 10923.0 * 32767.0 / 32768.0 - 32766.0) / 32767.0 * 1e-6;
    // the single-precision evaluation carries about 2^-24 relative error per step
    EXPECT_NEAR (halvorin::preAmpDither (0), lowest, 1e-12);
    EXPECT_NEAR (halvorin::preAmpDither (32767), highest, 1e-12);

    double sum = 0.0, largest = 0.0;
    for (int r = 0; r <= 32767; ++r)
    {
        const double d = halvorin::preAmpDither (r);
        sum += d;
        largest = std::max (largest, std::abs (d));
    }
    EXPECT_LT (largest, 1.0002e-6);
    // The mean is taken over every possible 15-bit input 0..32767.
    EXPECT_NEAR (sum / 32768.0, 0.0, 1e-9); // centred: the offset is far below one step of 6e-11
}

TEST (Random15, PreAmpsOnTwoAudioThreadsRunCleanly)
{
    // two plug-in instances on two audio threads: the dither is their only shared state
    auto run = [] (std::vector<float>& out) {
        // Each thread owns its own pre-amp; only the shared dither sequence is common to both.
        auto preAmp = std::make_unique<halvorin::HalvorinPreAmp1>();
        preAmp->setParameter (0, 0.5f);
        preAmp->update();
        std::vector<float> left (256), right (256);
        for (int block = 0; block < 400; ++block)
        {
            for (int i = 0; i < 256; ++i)
                left[static_cast<size_t> (i)] = right[static_cast<size_t> (i)] = 0.5f * std::sin (0.05f * static_cast<float> (block * 256 + i));
            preAmp->processStereoBlock (left.data(), right.data(), 256);
            out.insert (out.end(), left.begin(), left.end());
        }
    };
    std::vector<float> outA, outB;
    std::thread a (run, std::ref (outA));
    std::thread b (run, std::ref (outB));
    a.join();
    b.join();
    // Which parts of the shared sequence each thread takes depends on scheduling, so the outputs
    // are compared only to within the dither level, not exactly.
    ASSERT_EQ (outA.size(), outB.size());
    // same input, different dither: the outputs agree to the dither's level
    for (size_t i = 0; i < outA.size(); ++i)
        ASSERT_NEAR (outA[i], outB[i], 1e-4) << i;
}
