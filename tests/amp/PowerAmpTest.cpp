#include "AmpTestSignals.h"

#include "amp/HalvorinPowerAmp1.h"
#include "amp/HalvorinPowerAmp2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using halvorin::HalvorinPowerAmp1;
using halvorin::HalvorinPowerAmp2;
using namespace halvorin::test;

namespace
{
/** An input whose first loop input c = x * inputGain lands exactly on the target. */
double inputHitting (double target, double inputGain)
{
    double x = target / inputGain;
    for (int tries = 0; tries < 8 && x * inputGain != target; ++tries)
        x = std::nextafter (x, x * inputGain < target ? 10.0 : -10.0);
    return x;
}

template <typename PowerAmp>
double firstOutputFor (double input)
{
    auto powerAmp = preparedStage<PowerAmp> (44100.0f, 0.5f);
    double sample = input;
    powerAmp->processMonoBlock (&sample, 1);
    return sample;
}

template <typename PowerAmp>
class PowerAmpStage : public ::testing::Test
{
};
using PowerAmpTypes = ::testing::Types<HalvorinPowerAmp1, HalvorinPowerAmp2>;
TYPED_TEST_SUITE (PowerAmpStage, PowerAmpTypes);
} // namespace

TYPED_TEST (PowerAmpStage, ZeroInputFromAClearedStateGivesExactZero)
{
    auto powerAmp = preparedStage<TypeParam> (48000.0f, 0.7f);
    std::vector<double> left (512, 0.0), right (512, 0.0), mono (512, 0.0);
    powerAmp->processStereoBlock (left.data(), right.data(), 512);
    powerAmp->processMonoBlock (mono.data(), 512);
    for (size_t i = 0; i < 512; ++i)
    {
        ASSERT_EQ (left[i], 0.0);
        ASSERT_EQ (right[i], 0.0);
        ASSERT_EQ (mono[i], 0.0);
    }
}

TYPED_TEST (PowerAmpStage, StaysSilentUntilTheFirstUpdate)
{
    TypeParam powerAmp;
    powerAmp.setParameter (0, 1.0f);
    auto block = sine (0.5, 440.0, 44100.0, 256);
    powerAmp.processMonoBlock (block.data(), 256);
    EXPECT_EQ (peakOf (block, 0, 256), 0.0);
}

TYPED_TEST (PowerAmpStage, LoopInputAtTheKneeTakesTheLimitAndStaysFinite)
{
    const double k = TypeParam::kneeConstant;
    const double atKnee = inputHitting (k, TypeParam::inputGain);
    ASSERT_EQ (atKnee * TypeParam::inputGain, k);
    // one ulp either side the plain ratio (c-k)/(1-exp(k-c)) cancels to 0/0-like
    // garbage; the output must still be the curve's limit, like inputs 1e-9 away
    const double reference = firstOutputFor<TypeParam> (atKnee * (1.0 + 1e-9));
    for (double x : { atKnee, std::nextafter (atKnee, 0.0), std::nextafter (atKnee, 10.0) })
    {
        const double y = firstOutputFor<TypeParam> (x);
        ASSERT_TRUE (std::isfinite (y)) << x;
        EXPECT_NEAR (y, reference, 1e-8) << x;
    }
}

TYPED_TEST (PowerAmpStage, VolumeZeroSilencesAfterTheRamp)
{
    auto powerAmp = preparedStage<TypeParam> (44100.0f, 0.8f);
    powerAmp->setParameter (0, 0.0f);
    powerAmp->update();
    auto block = sine (0.9, 110.0, 44100.0, 4096);
    powerAmp->processMonoBlock (block.data(), 4096);
    EXPECT_GT (peakOf (block, 0, 1024), 0.1);      // still ramping down
    EXPECT_EQ (peakOf (block, 2048, 2048), 0.0);   // the 2048-sample ramp has reached 0
}

TYPED_TEST (PowerAmpStage, ExtremeInputStaysFinite)
{
    auto powerAmp = preparedStage<TypeParam> (96000.0f, 1.0f);
    for (float level : { 6.0f, 1e6f, 3e38f })
    {
        auto left = square (level, 2, 4096);
        auto right = square (-level, 1000, 4096);
        powerAmp->processStereoBlock (left.data(), right.data(), 4096);
        ASSERT_TRUE (allFinite (left) && allFinite (right)) << level;
        EXPECT_LT (peakOf (left, 0, 4096), 2.0 * 2.4) << level; // the curve's swing, x 2, plus high-pass overshoot
    }
}

TEST (HalvorinPowerAmp1, SaturatesAtPlusOneAndMinusAbout1Point058TimesVolumeTimesTwo)
{
    // a huge step drives c far beyond the curve's knee: y = 1 above and
    // 1 - exp(-B) = -1.0582 below (B = -0.72183 for k = 0.62); the 80 Hz high-pass
    // takes 1 - 1/(1 + tan(pi 80 / 192000)) = 0.13 % off the first sample
    constexpr float volume = 0.6f;
    for (double direction : { 1.0, -1.0 })
    {
        auto powerAmp = preparedStage<HalvorinPowerAmp1> (192000.0f, volume);
        std::vector<double> step (64, 1000.0 * direction);
        powerAmp->processMonoBlock (step.data(), 64);
        const double limit = direction > 0.0 ? 1.0 : -1.0582;
        EXPECT_NEAR (step[0], limit * volume * 2.0, 0.003 * volume * 2.0) << direction;
    }
}

TEST (HalvorinPowerAmp2, SwingsSymmetricallyToAbout1Point17)
{
    // h(c) - h(-c) tends to 1 - (1 - exp(-B)) = exp(-B) = 1.1702 (B = -0.15719 for k = 3);
    // the high-pass takes 0.13 % off the first sample at 192 kHz
    auto powerAmp = preparedStage<HalvorinPowerAmp2> (192000.0f, 1.0f);
    std::vector<double> step (64, 1000.0);
    powerAmp->processMonoBlock (step.data(), 64);
    EXPECT_NEAR (step[0], 2.0 * 1.1702, 0.003 * 2.0 * 1.1702);
}

TEST (PowerAmpCurves, MatchTheirDefinitionsAwayFromTheKnee)
{
    // h(u) = 1 - exp(-F(u)), F(u) = (u - k) / (1 - exp(-(u - k))) + k / (1 - exp(k)),
    // straight from its definition; away from u = k it is accurate to about 1e-13
    auto h = [] (double u, double k) {
        const double F = (u - k) / (1.0 - std::exp (-(u - k))) + k / (1.0 - std::exp (k));
        return 1.0 - std::exp (-F);
    };
    HalvorinPowerAmp1 single;
    HalvorinPowerAmp2 pushPull;
    for (double c = -40.0; c <= 40.0; c += 0.01)
    {
        if (std::abs (std::abs (c) - 3.0) > 1e-3)
        {
            ASSERT_NEAR (pushPull.transferCurve (c), h (c, 3.0) - h (-c, 3.0), 1e-11) << c;
        }
        if (std::abs (c - 0.62) > 1e-3)
        {
            ASSERT_NEAR (single.transferCurve (c), h (c, 0.62), 1e-11) << c;
        }
    }
    EXPECT_EQ (single.transferCurve (0.0), 0.0);
    EXPECT_EQ (pushPull.transferCurve (0.0), 0.0);
}

TEST (HalvorinPowerAmp2, IsOddSymmetricSampleForSample)
{
    std::mt19937 random (42u);
    std::normal_distribution<double> noise (0.0, 0.7);
    std::vector<double> input (8192);
    for (auto& x : input)
        x = noise (random);

    auto positive = preparedStage<HalvorinPowerAmp2> (44100.0f, 0.9f);
    auto negative = preparedStage<HalvorinPowerAmp2> (44100.0f, 0.9f);
    auto up = input, down = input;
    for (auto& x : down)
        x = -x;
    positive->processMonoBlock (up.data(), 8192);
    negative->processMonoBlock (down.data(), 8192);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (down[i], -up[i]) << i;
}

TEST (HalvorinPowerAmp1, IsAsymmetric)
{
    EXPECT_NE (firstOutputFor<HalvorinPowerAmp1> (0.5), -firstOutputFor<HalvorinPowerAmp1> (-0.5));
}

TYPED_TEST (PowerAmpStage, SmallSignalGainAtTenKilohertzIsTheCurveSlopeTimesInputGainTimesTwo)
{
    // at 10 kHz the 100 Hz feedback low-pass returns about 1 % (in quadrature) and
    // the 80 Hz high-pass passes everything, so the loop is open to within 0.1 %
    constexpr float volume = 0.5f;
    TypeParam curveProbe;
    const double slope = (curveProbe.transferCurve (1e-6) - curveProbe.transferCurve (-1e-6)) / 2e-6;

    auto powerAmp = preparedStage<TypeParam> (96000.0f, volume);
    auto block = sine (1e-4, 10000.0, 96000.0, 9600);
    powerAmp->processMonoBlock (block.data(), 9600);
    const double gain = amplitudeAt (block, 10000.0, 96000.0, 4800, 4800) / 1e-4;
    EXPECT_NEAR (gain, 2.0 * volume * TypeParam::inputGain * slope, 0.01 * gain);
}

TYPED_TEST (PowerAmpStage, StereoChannelsKeepSeparateFeedbackAndMonoUsesTheLeft)
{
    auto stereo = preparedStage<TypeParam> (44100.0f, 1.0f);
    auto left = sine (0.8, 100.0, 44100.0, 2048);
    std::vector<double> right (2048, 0.0);
    stereo->processStereoBlock (left.data(), right.data(), 2048);
    EXPECT_EQ (peakOf (right, 0, 2048), 0.0);

    auto mono = preparedStage<TypeParam> (44100.0f, 1.0f);
    auto monoBlock = sine (0.8, 100.0, 44100.0, 2048);
    mono->processMonoBlock (monoBlock.data(), 2048);
    EXPECT_EQ (monoBlock, left);
}
