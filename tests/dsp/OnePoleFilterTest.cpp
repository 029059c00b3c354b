/*
 * Tests the one-pole high-pass and low-pass filters. A new filter with no cutoff passes its input
 * (high-pass) or outputs silence (low-pass), and a zero high-pass cutoff passes samples exactly.
 * The low-pass has unity DC gain, and both outputs are 3 dB down at the cutoff. Coefficients
 * change only on setCutoff, not on setSampleRate. Each stereo channel keeps its own state, and
 * mono processing uses the left one.
 */
#include "dsp/HalvorinHighPass.h"
#include "dsp/HalvorinLowPass.h"

#include <gtest/gtest.h>

#include <cmath>

using halvorin::HalvorinHighPass;
using halvorin::HalvorinLowPass;

namespace
{
// This is 2π to full double precision.
constexpr double twoPi = 6.283185307179586;

/** Steady-state amplitude of a sine through one channel of the filter. */
template <typename Filter>
double sineGain (Filter& filter, double frequencyHz, double sampleRateHz)
{
    // At 44100 Hz this is 44100 settling samples, then 22050 measured. The peak is taken only over
    // the measured stretch, after the start transient has died out.
    const int settle = static_cast<int> (sampleRateHz); // one second, far beyond the time constant
    const int measure = static_cast<int> (sampleRateHz / 2);
    double peak = 0.0;
    for (int i = 0; i < settle + measure; ++i)
    {
        // Taking the largest sampled value underestimates the true crest by under 3e-5 at these
        // frequencies and rates, well inside the 1e-3 tolerance used below.
        double sample = std::sin (twoPi * frequencyHz * i / sampleRateHz);
        filter.processMonoSample (sample);
        if (i >= settle)
            peak = std::max (peak, std::abs (sample));
    }
    return peak;
}
} // namespace

TEST (HalvorinHighPass, PassesTheSignalUnchangedAtCutoffZero)
{
    HalvorinHighPass highPass;
    highPass.setCutoff (0.0f);
    for (double x : { 1.0, -0.25, 0.5, 1e-9, -3.0 })
    {
        // The right channel gets the negated value, so each side is checked against its own input.
        double left = x, right = -x;
        highPass.processStereoSample (left, right);
        EXPECT_EQ (left, x);
        EXPECT_EQ (right, -x);
    }
}

TEST (HalvorinHighPass, NewFilterPassesItsInputBeforeAnyCutoffIsSet)
{
    HalvorinHighPass highPass;
    double sample = 0.75;
    highPass.processMonoSample (sample);
    EXPECT_EQ (sample, 0.75);
}

TEST (HalvorinLowPass, NewFilterOutputsSilenceBeforeAnyCutoffIsSet)
{
    HalvorinLowPass lowPass;
    double sample = 0.75;
    lowPass.processMonoSample (sample);
    EXPECT_EQ (sample, 0.0);
}

TEST (HalvorinLowPass, DcInputConvergesToTheSameValue)
{
    HalvorinLowPass lowPass;
    lowPass.setSampleRate (44100.0f);
    lowPass.setCutoff (100.0f);
    double sample = 0.0;
    for (int i = 0; i < 44100; ++i)
    {
        sample = 0.3;
        lowPass.processMonoSample (sample);
    }
    // a 100 Hz pole settles within a few ms; one second leaves only rounding
    EXPECT_NEAR (sample, 0.3, 1e-12);
}

TEST (TrapezoidalOnePole, IsThreeDecibelsDownAtTheCutoffForBothOutputs)
{
    // the bilinear transform is prewarped at the cutoff, so -3.0103 dB holds exactly there
    const double halfPowerGain = std::sqrt (0.5);
    for (float rateHz : { 44100.0f, 96000.0f })
    {
        HalvorinLowPass lowPass;
        lowPass.setSampleRate (rateHz);
        lowPass.setCutoff (100.0f);
        EXPECT_NEAR (sineGain (lowPass, 100.0, rateHz), halfPowerGain, 1e-3) << rateHz; // sampled peak of a 100 Hz sine

        HalvorinHighPass highPass;
        highPass.setSampleRate (rateHz);
        highPass.setCutoff (80.0f);
        EXPECT_NEAR (sineGain (highPass, 80.0, rateHz), halfPowerGain, 1e-3) << rateHz;
        // For a first-order high-pass, 8 Hz is a decade below the 80 Hz cutoff, giving about -20
        // dB, a gain near 0.0995. The 0.11 limit leaves margin.
        EXPECT_LT (sineGain (highPass, 8.0, rateHz), 0.11); // one decade below: -20 dB
    }
}

TEST (TrapezoidalOnePole, SetSampleRateAloneKeepsTheOldCoefficients)
{
    HalvorinLowPass atOldRate;
    atOldRate.setSampleRate (44100.0f);
    atOldRate.setCutoff (1000.0f);
    atOldRate.setSampleRate (88200.0f);

    HalvorinLowPass reference;
    reference.setSampleRate (44100.0f);
    reference.setCutoff (1000.0f);

    double a = 1.0, b = 1.0;
    atOldRate.processMonoSample (a);
    reference.processMonoSample (b);
    // Equal first outputs show that the rate change alone left the 44100 Hz coefficients in place.
    EXPECT_EQ (a, b);

    atOldRate.setCutoff (1000.0f);
    double c = 1.0;
    // Clearing the state makes this first sample start from zero history, as b did.
    atOldRate.clear();
    atOldRate.processMonoSample (c);
    // At twice the rate, the same 1000 Hz cutoff is a smaller fraction of the rate, so a unit step
    // rises less on its first sample.
    EXPECT_LT (c, b); // after setCutoff the pole follows the doubled rate
}

TEST (TrapezoidalOnePole, ChannelsKeepSeparateStatesAndMonoUsesTheLeft)
{
    HalvorinLowPass lowPass;
    lowPass.setCutoff (1000.0f);
    double left = 1.0, right = 0.0;
    lowPass.processStereoSample (left, right);
    EXPECT_GT (left, 0.0);
    // A zero input into zero right-channel state stays exactly zero, so the left input did not
    // leak into the right channel.
    EXPECT_EQ (right, 0.0);

    HalvorinLowPass reference;
    reference.setCutoff (1000.0f);
    double r1 = 1.0, r2 = 1.0;
    reference.processMonoSample (r1);
    // r2 is the second output of a filter that has seen two inputs of 1.0. The mono call must
    // match it, because it continues the left state, which has already seen one 1.0.
    reference.processMonoSample (r2);

    double mono = 1.0;
    lowPass.processMonoSample (mono);
    EXPECT_EQ (mono, r2);
}
