#include "dsp/AlignmentDelay.h"
#include "dsp/PowerCrossfade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using halvorin::AlignmentDelay;
using halvorin::PowerCrossfade;

// Against the plain definition out[n] = in[n - d] (0 before the start), in blocks of
// uneven sizes that wrap the ring many times, in place and into other buffers.
TEST (AlignmentDelay, DelaysEachChannelByItsWholeSamplesInAnyBlocksInPlaceOrNot)
{
    struct Case { int delay; bool inPlace; };
    for (const auto c : { Case { 0, false }, Case { 1, true }, Case { 4, false }, Case { 27, true }, Case { 99, false },
                          Case { AlignmentDelay::maximumDelaySamples, true } })
    {
        AlignmentDelay delay;
        delay.setDelay (c.delay);
        ASSERT_EQ (delay.getDelay(), c.delay);

        constexpr int total = 3000;
        std::vector<float> left (total), right (total);
        for (int i = 0; i < total; ++i)
        {
            left[static_cast<size_t> (i)] = static_cast<float> (i + 1);
            right[static_cast<size_t> (i)] = -static_cast<float> (i + 1);
        }
        std::vector<float> outLeft (total), outRight (total);
        for (int start = 0, block = 0; start < total; ++block)
        {
            const int n = std::min (1 + (block * 97) % 300, total - start);
            const auto at = static_cast<size_t> (start);
            delay.process (left.data() + at, right.data() + at, (c.inPlace ? left : outLeft).data() + at,
                           (c.inPlace ? right : outRight).data() + at, n);
            start += n;
        }
        const auto& resultLeft = c.inPlace ? left : outLeft;
        const auto& resultRight = c.inPlace ? right : outRight;
        for (int i = 0; i < total; ++i)
        {
            const float expected = i < c.delay ? 0.0f : static_cast<float> (i - c.delay + 1);
            ASSERT_EQ (resultLeft[static_cast<size_t> (i)], expected) << "delay " << c.delay << ", sample " << i;
            ASSERT_EQ (resultRight[static_cast<size_t> (i)], -expected) << "delay " << c.delay << ", sample " << i;
        }
    }

    AlignmentDelay limited;
    limited.setDelay (AlignmentDelay::ringSize + 10);
    EXPECT_EQ (limited.getDelay(), AlignmentDelay::maximumDelaySamples);
    limited.setDelay (-3);
    EXPECT_EQ (limited.getDelay(), 0);
}

TEST (AlignmentDelay, ClearSilencesTheRingAndKeepsTheDelay)
{
    AlignmentDelay delay;
    delay.setDelay (5);
    std::vector<float> ones (8, 1.0f), out (8);
    delay.process (ones.data(), ones.data(), out.data(), out.data(), 8);
    delay.clear();
    std::vector<float> zeros (8, 0.0f);
    delay.process (zeros.data(), zeros.data(), out.data(), out.data(), 8);
    EXPECT_EQ (out, zeros);
    EXPECT_EQ (delay.getDelay(), 5);
}

namespace
{
/** The weights of n samples, then the end of the block. */
std::vector<float> weights (PowerCrossfade& fade, int n)
{
    std::vector<float> w;
    for (int i = 0; i < n; ++i)
        w.push_back (fade.next());
    fade.endBlock();
    return w;
}
} // namespace

TEST (PowerCrossfade, OffFadesOutAndStopsOnFromRestClearsWarmsUpAndFadesIn)
{
    PowerCrossfade fade;
    fade.setSampleRate (48000.0);
    ASSERT_EQ (fade.getFadeSamples(), 480);
    ASSERT_EQ (fade.getWarmUpSamples(), 480);
    fade.jumpTo (true);
    EXPECT_TRUE (fade.isFullyOn());
    EXPECT_FALSE (fade.setSwitch (true)); // no change, no restart

    // off: a straight line from 1 to 0 over the fade, then the rig stops with its block
    EXPECT_FALSE (fade.setSwitch (false));
    auto out = weights (fade, 600);
    for (int i = 0; i < 480; ++i)
        ASSERT_NEAR (out[static_cast<size_t> (i)], 1.0f - static_cast<float> (i + 1) / 480.0f, 1e-6f) << i;
    EXPECT_EQ (out[599], 0.0f);
    EXPECT_FALSE (fade.isRunning());

    // on from rest: the owner clears the rig, which runs unheard for the warm-up, then fades in
    EXPECT_TRUE (fade.setSwitch (true));
    EXPECT_TRUE (fade.isRunning());
    out = weights (fade, 1000);
    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (out[static_cast<size_t> (i)], 0.0f) << i;
    for (int i = 480; i < 960; ++i)
        ASSERT_FLOAT_EQ (out[static_cast<size_t> (i)], static_cast<float> (i - 479) / 480.0f) << i;
    EXPECT_TRUE (fade.isFullyOn());
}

TEST (PowerCrossfade, ASwitchDuringAFadeTurnsItAroundWithoutARestart)
{
    PowerCrossfade fade;
    fade.setSampleRate (44100.0);
    fade.jumpTo (true);
    fade.setSwitch (false);
    const auto down = weights (fade, 100);
    EXPECT_TRUE (fade.isRunning());

    EXPECT_FALSE (fade.setSwitch (true)); // still running: no clearing, no warm-up
    const auto up = weights (fade, 1);
    EXPECT_FLOAT_EQ (up[0], down.back() + 1.0f / static_cast<float> (fade.getFadeSamples()));

    PowerCrossfade off;
    off.setSampleRate (44100.0);
    off.jumpTo (false);
    EXPECT_FALSE (off.isRunning());
    EXPECT_TRUE (off.setSwitch (true));
    EXPECT_FALSE (off.setSwitch (false)); // off again during the warm-up: silent, so it stops at the block end
    weights (off, 1);
    EXPECT_FALSE (off.isRunning());
}
