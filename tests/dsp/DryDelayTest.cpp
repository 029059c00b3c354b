/*
 * Checks DryDelay, a delay line whose length, when enabled, follows a cabinet delay that depends
 * on the sample-rate band. A base delay applies whether the cabinet delay is on or off.
 * impulseArrival writes one sample and reads one sample per step, so the step at which the impulse
 * comes back is the delay in samples. The tests cover the band edges, pass-through when disabled,
 * separate stereo channels, block calls against per-sample calls across the ring's wrap, and the
 * base delay.
 */
#include "dsp/DryDelay.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using halvorin::DryDelay;

namespace
{
/** Index of the sample at which an impulse written at sample 0 is read back. */
int impulseArrival (DryDelay& delay, int maxSamples)
{
    // Writing before reading means a delay of zero returns 0. If the impulse does not come back
    // within maxSamples, the result is -1.
    for (int i = 0; i < maxSamples; ++i)
    {
        delay.writeMono (i == 0 ? 1.0f : 0.0f);
        if (delay.readMono() == 1.0f)
            return i;
    }
    return -1;
}
} // namespace

TEST (DryDelay, DelayFollowsTheCabinetDelayOfEachRateBand)
{
    // 34049 Hz still gives 7 samples and 34050 Hz gives 14, which pins the band edge exactly.
    // 136000 Hz and 192000 Hz both give 80.
    struct Case { float rateHz; int expectedSamples; };
    // 44100 Hz and 48000 Hz share the second band (34050 to below 68000 Hz)
    for (auto c : { Case { 22050.0f, 7 }, Case { 34049.0f, 7 }, Case { 34050.0f, 14 }, Case { 44100.0f, 14 },
                    Case { 48000.0f, 14 }, Case { 96000.0f, 20 }, Case { 136000.0f, 80 }, Case { 192000.0f, 80 } })
    {
        // Each rate gets a fresh delay, cleared before it is enabled, so the only nonzero sample
        // in the ring is the impulse.
        auto delay = std::make_unique<DryDelay>();
        delay->setSampleRate (c.rateHz);
        delay->clear();
        delay->setEnabled (true);
        EXPECT_EQ (impulseArrival (*delay, 200), c.expectedSamples) << c.rateHz << " Hz";
    }
}

TEST (DryDelay, DisabledDelayPassesAtOnceAndChannelsStaySeparate)
{
    auto delay = std::make_unique<DryDelay>();
    delay->setSampleRate (44100.0f);
    // Disabled, with no base delay set, the impulse is read back at the same step it is written.
    delay->setEnabled (false);
    EXPECT_EQ (impulseArrival (*delay, 10), 0);

    // A stereo write followed by a read returns both values unchanged and on their own channels.
    delay->clear();
    delay->writeStereo (0.25f, -0.5f);
    float left = 0.0f, right = 0.0f;
    delay->readStereo (left, right);
    EXPECT_EQ (left, 0.25f);
    EXPECT_EQ (right, -0.5f);
}

TEST (DryDelay, BlocksAcrossTheRingsEndMatchTheSampleBySampleDelay)
{
    // blocks of odd sizes, 80 samples of delay, scaled writes, and enough of
    // them to wrap the 16384-sample ring twice, against the per-sample calls
    auto perSample = std::make_unique<DryDelay>();
    // Both delays get the same 192000 Hz setup, which gives 80 samples of delay.
    auto blocks = std::make_unique<DryDelay>();
    for (auto* delay : { perSample.get(), blocks.get() })
    {
        delay->setSampleRate (192000.0f);
        delay->clear();
        delay->setEnabled (true);
    }

    int written = 0;
    // Runs until more than two full rings plus 1000 samples have been written, so the write and
    // read positions wrap several times, inside blocks as well as between them.
    for (int block = 0; written < 2 * DryDelay::ringSize + 1000; ++block)
    {
        // Block sizes run from 1 to 509; for example, block 0 has 1 sample and block 1 has 38.
        const int n = 1 + (block * 37) % 509;
        std::vector<float> left (static_cast<size_t> (n)), right (static_cast<size_t> (n));
        for (int i = 0; i < n; ++i)
        {
            // The values are whole numbers below 2^24, and so are their doubles. They are
            // therefore exact in float, which lets the block and per-sample results be compared
            // with exact equality.
            left[static_cast<size_t> (i)] = static_cast<float> (written + i);
            right[static_cast<size_t> (i)] = -static_cast<float> (written + i);
        }
        written += n;

        std::vector<float> expectedLeft (left.size()), expectedRight (right.size());
        for (size_t i = 0; i < left.size(); ++i)
            perSample->writeStereo (2.0f * left[i], 2.0f * right[i]);
        for (size_t i = 0; i < left.size(); ++i)
            perSample->readStereo (expectedLeft[i], expectedRight[i]);

        std::vector<float> actualLeft (left.size()), actualRight (right.size());
        // The last argument scales each sample as it is written, matching the 2.0f applied by hand
        // above.
        blocks->writeStereoBlock (left.data(), right.data(), n, 2.0f);
        blocks->readStereoBlock (actualLeft.data(), actualRight.data(), n);
        ASSERT_EQ (actualLeft, expectedLeft) << "block " << block;
        ASSERT_EQ (actualRight, expectedRight) << "block " << block;
    }
}

TEST (DryDelay, TheBaseDelayHoldsWithTheCabinetDelayOnOrOff)
{
    auto delay = std::make_unique<DryDelay>();
    delay->setSampleRate (48000.0f);
    // The base delay is 4 samples. clear is called before every round and must keep it. With the
    // cabinet delay on at 48000 Hz, the band's 14 samples add to it, giving 18.
    delay->setBaseDelay (4);
    delay->clear(); // keeps the base delay
    for (const bool cabinet : { false, true, false })
    {
        delay->clear();
        delay->setEnabled (cabinet);
        EXPECT_EQ (impulseArrival (*delay, 200), cabinet ? 4 + 14 : 4) << (cabinet ? "cabinet on" : "cabinet off");
    }
}
