#include "dsp/OnOffCrossfade.h"

#include <gtest/gtest.h>

#include <vector>

using halvorin::OnOffCrossfade;

namespace
{
/** A crossfade switched on (first update: no fade), ready to switch. */
OnOffCrossfade runningCrossfade (float rateHz)
{
    OnOffCrossfade crossfade (220);
    crossfade.setSampleRate (rateHz);
    crossfade.restart();
    crossfade.setSwitch (1.0f);
    crossfade.update();
    return crossfade;
}

/** Runs a block through the crossfade with a processing that mutes. */
void runMutingBlock (OnOffCrossfade& crossfade, std::vector<double>& block)
{
    crossfade.processMono (block.data(), static_cast<int> (block.size()), [] (double& x) { x = 0.0; });
}
} // namespace

TEST (OnOffCrossfade, SwitchingOffReachesTheDryInputAfterExactlyTheFadeLengthAndStops)
{
    for (float rateHz : { 44100.0f, 48000.0f, 96000.0f, 8800.0f })
    {
        auto crossfade = runningCrossfade (rateHz);
        const int fadeSamples = crossfade.getFadeLength();
        crossfade.setSwitch (0.0f);
        crossfade.update();

        std::vector<double> block (static_cast<size_t> (fadeSamples), 1.0);
        runMutingBlock (crossfade, block);
        // the processed path is silent, so the output is the dry weight
        EXPECT_EQ (block.back(), 1.0) << rateHz;
        EXPECT_LT (block[static_cast<size_t> (fadeSamples) - 2], 1.0) << rateHz;
        EXPECT_FALSE (crossfade.isActive()) << rateHz;
    }
}

TEST (OnOffCrossfade, SwitchingOnReachesTheProcessedSignalAfterExactlyTheFadeLength)
{
    for (float rateHz : { 44100.0f, 96000.0f })
    {
        auto crossfade = runningCrossfade (rateHz);
        const int fadeSamples = crossfade.getFadeLength();
        crossfade.setSwitch (0.0f);
        crossfade.update();
        std::vector<double> block (static_cast<size_t> (fadeSamples) / 2, 1.0);
        runMutingBlock (crossfade, block); // half way out
        crossfade.setSwitch (1.0f);
        crossfade.update();

        std::vector<double> fadeIn (static_cast<size_t> (fadeSamples), 1.0);
        runMutingBlock (crossfade, fadeIn);
        EXPECT_EQ (fadeIn.back(), 0.0) << rateHz;
        EXPECT_FALSE (crossfade.isFading()) << rateHz;
        EXPECT_EQ (crossfade.getMix(), 1.0) << rateHz;
    }
}
