/*
 * Tests that OnOffCrossfade reaches its end weight on exactly the last sample of a fade in either
 * direction, and that its fade length is 25 ms of the rate, truncated and at least one sample.
 * Each fade test sets the rate, restarts, updates once to settle the first switch state, then
 * flips the switch and updates again before processing.
 */
#include "dsp/OnOffCrossfade.h"

#include <gtest/gtest.h>

#include <vector>

namespace halvorin
{
namespace
{
    /** Index of the first sample whose processed weight is exactly 0 after a switch-off, or -1. */
    int firstDrySample (OnOffCrossfade& fade, int numSamples)
    {
        std::vector<double> samples (static_cast<size_t> (numSamples), 1.0);
        // The processed path writes 0 over a dry input of 1, so an output of exactly 1 means the
        // processed weight has reached zero.
        fade.processMono (samples.data(), numSamples, [] (double& x) { x = 0.0; }); // processed = 0, dry = 1
        for (int i = 0; i < numSamples; ++i)
            if (samples[static_cast<size_t> (i)] == 1.0)
                return i;
        // The result is -1 when no sample in the block is fully dry yet.
        return -1;
    }

    TEST (OnOffCrossfade, FadeOutReachesTheDrySignalAfterExactlyTheFadeLengthAtEveryRate)
    {
        // Rates whose fade lengths leave the summed steps short of zero by more than 1e-15.
        for (float rateHz : { 22050.0f, 32000.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f })
        {
            OnOffCrossfade fade (220);
            fade.setSampleRate (rateHz);
            fade.setSwitch (1.0f);
            fade.restart();
            fade.update();
            fade.setSwitch (0.0f);
            fade.update();

            const int fadeSamples = fade.getFadeLength();
            // The fade must be dry on its last sample, index fadeSamples - 1, not one sample
            // later. The ten extra samples give room to catch a late end.
            EXPECT_EQ (firstDrySample (fade, fadeSamples + 10), fadeSamples - 1) << rateHz;
            EXPECT_FALSE (fade.isActive()) << rateHz << ": inactive at the end of the block the fade ended in";
        }
    }

    TEST (OnOffCrossfade, FadeInEndsOnTheFullyProcessedSignal)
    {
        for (float rateHz : { 44100.0f, 96000.0f })
        {
            OnOffCrossfade fade (220);
            fade.setSampleRate (rateHz);
            fade.restart();
            fade.update(); // first update: off, no fade
            fade.setSwitch (1.0f);
            fade.update();

            const int fadeSamples = fade.getFadeLength();
            std::vector<double> samples (static_cast<size_t> (fadeSamples), 1.0);
            fade.processMono (samples.data(), fadeSamples, [] (double& x) { x = 0.0; });
            EXPECT_EQ (samples.back(), 0.0) << rateHz;
            // A non-zero second-to-last sample shows the fade did not finish early.
            EXPECT_NE (samples[samples.size() - 2], 0.0) << rateHz;
            EXPECT_FALSE (fade.isFading()) << rateHz;
        }
    }

    TEST (OnOffCrossfade, FadeLengthIsTwentyFiveMillisecondsTruncated)
    {
        OnOffCrossfade fade (220);
        // Before any setSampleRate, the length equals the value passed to the constructor.
        EXPECT_EQ (fade.getFadeLength(), 220);
        fade.setSampleRate (44100.0f);
        // 44100 × 0.025 = 1102.5, truncated to 1102.
        EXPECT_EQ (fade.getFadeLength(), 1102);
        fade.setSampleRate (10.0f);
        // 10 × 0.025 = 0.25 would truncate to 0, so the length is raised to 1.
        EXPECT_EQ (fade.getFadeLength(), 1) << "never zero: the step divides by it";
    }

} // namespace
} // namespace halvorin
