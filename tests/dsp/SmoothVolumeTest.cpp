/*
 * Tests SmoothVolume, a gain applied to samples, through the call order setSampleRate, initialise,
 * setTargetGain and update, then mono or stereo processing. Output stays silent until the first
 * update, which applies its target at once. Each later update ramps linearly to the new target
 * over a length chosen by sample rate band, and mono and stereo calls advance the same ramp.
 */
#include "dsp/SmoothVolume.h"

#include <gtest/gtest.h>

using halvorin::SmoothVolume;

// No update has run, so the target set here must not reach the output yet.
TEST (SmoothVolume, StartsSilentUntilTheFirstUpdate)
{
    SmoothVolume volume;
    volume.setTargetGain (0.8f);
    double sample = 1.0;
    volume.processMonoSample (sample);
    EXPECT_EQ (sample, 0.0);
}

TEST (SmoothVolume, FirstUpdateAppliesTheTargetAtOnce)
{
    SmoothVolume volume;
    volume.setSampleRate (44100.0f);
    volume.initialise();
    volume.setTargetGain (0.5f);
    volume.update();

    double left = 1.0, right = -2.0;
    volume.processStereoSample (left, right);
    EXPECT_EQ (left, 0.5);
    EXPECT_EQ (right, -1.0);
}

TEST (SmoothVolume, LaterChangeRampsLinearlyToTheTargetInExactlyTheRampLength)
{
    SmoothVolume volume;
    volume.setSampleRate (44100.0f);
    volume.initialise();
    volume.setTargetGain (1.0f);
    volume.update();
    volume.setTargetGain (0.0f);
    volume.update();

    constexpr int rampSamples = 2048; // the 34050..68000 Hz band
    for (int n = 1; n <= rampSamples + 10; ++n)
    {
        double sample = 1.0;
        volume.processMonoSample (sample);
        // the step is 1/2048, a power of two, so the ramp is exact
        const double expected = n < rampSamples ? 1.0 - n / 2048.0 : 0.0;
        ASSERT_EQ (sample, expected) << "sample " << n;
    }
}

TEST (SmoothVolume, RampLengthFollowsTheRateBand)
{
    struct Case { float rateHz; int rampSamples; };
    for (auto c : { Case { 32000.0f, 1024 }, Case { 48000.0f, 2048 }, Case { 96000.0f, 4096 }, Case { 192000.0f, 8192 } })
    {
        SmoothVolume volume;
        volume.setSampleRate (c.rateHz);
        volume.initialise();
        volume.setTargetGain (0.0f);
        volume.update();
        volume.setTargetGain (1.0f);
        volume.update();

        int samplesToTarget = 0;
        // Each nextGain call advances the ramp by one sample. The count stops below the target,
        // hence the + 1; the 100000 cap ends the loop if the target is never reached.
        while (volume.nextGain() < 1.0 - 1e-12 && samplesToTarget < 100000)
            ++samplesToTarget;
        // the sample that lands on the target is the ramp's last one
        EXPECT_EQ (samplesToTarget + 1, c.rampSamples) << c.rateHz << " Hz";
    }
}

// No sample rate is set, and the default gives a 2048-sample ramp. The stereo sample takes the
// first step and the following mono sample takes the second.
TEST (SmoothVolume, MonoAndStereoShareOneRamp)
{
    SmoothVolume volume;
    volume.setTargetGain (0.0f);
    volume.update();
    volume.setTargetGain (1.0f);
    volume.update();

    double left = 1.0, right = 1.0, mono = 1.0;
    volume.processStereoSample (left, right);
    volume.processMonoSample (mono);
    EXPECT_DOUBLE_EQ (left, 1.0 / 2048.0);
    EXPECT_DOUBLE_EQ (right, 1.0 / 2048.0);
    EXPECT_DOUBLE_EQ (mono, 2.0 / 2048.0);
}
