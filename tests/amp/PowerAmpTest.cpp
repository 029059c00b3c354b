#include "AmpTestSignals.h"

#include "amp/HalvorinPowerAmp1.h"
#include "amp/HalvorinPowerAmp2.h"
#include "dsp/HalvorinHighPass.h"
#include "dsp/HalvorinLowPass.h"
#include "dsp/SmoothVolume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using halvorin::HalvorinPowerAmp1;
using halvorin::HalvorinPowerAmp2;
using halvorin::HalvorinHighPass;
using halvorin::HalvorinLowPass;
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

TEST (PowerAmpCurves, TablesStayWithinTenFemtoOfTheirDefinitionsInLongDouble)
{
    // h(u) = 1 - exp(-F(u)), F(u) = (u - k) / (1 - exp(-(u - k))) + k / (1 - exp(k)),
    // written here on its own in long double (expm1 keeps the knee exact to
    // 1e-18); the tables promise 1e-14 everywhere, and the value at their ends
    // beyond them
    using Real = long double;
    auto h = [] (Real u, Real k) {
        const Real d = u - k;
        const Real F = (d == 0 ? Real (1) : d / -std::expm1 (-d)) + k / -std::expm1 (k);
        return -std::expm1 (-F);
    };
    struct Case
    {
        const char* name;
        std::function<double (double)> table;
        std::function<Real (Real)> definition;
    };
    HalvorinPowerAmp1 single;
    HalvorinPowerAmp2 pushPull;
    const Case cases[] = {
        { "single-ended", [&] (double c) { return single.transferCurve (c); }, [&] (Real c) { return h (c, 0.62L); } },
        { "push-pull", [&] (double c) { return pushPull.transferCurve (c); }, [&] (Real c) { return h (c, 3.0L) - h (-c, 3.0L); } },
    };

    std::mt19937_64 random (7u);
    std::uniform_real_distribution<double> anywhere (-60.0, 60.0);
    std::vector<double> points;
    for (double c = -60.0; c <= 60.0; c += 1.0 / 1024.0)
        for (double nudge : { -1.0 / 512.0 / 3.0, 0.0, 1.0 / 8.0, 1.0 / 8.0 + 1e-12 }) // grid points, segment edges and between
            points.push_back (c + nudge);
    for (int i = 0; i < 200000; ++i)
        points.push_back (anywhere (random));
    for (double far : { 1e3, 1e30 })
    {
        points.push_back (far);
        points.push_back (-far);
    }

    for (const auto& c : cases)
    {
        double worst = 0.0;
        double worstAt = 0.0;
        for (double x : points)
        {
            const double error = std::abs (static_cast<double> (static_cast<Real> (c.table (x)) - c.definition (static_cast<Real> (x))));
            if (! (error <= worst))
            {
                worst = error;
                worstAt = x;
            }
        }
        EXPECT_LE (worst, 1e-14) << c.name << " at " << worstAt;
        EXPECT_EQ (c.table (0.0), 0.0) << c.name;
        EXPECT_EQ (c.table (std::numeric_limits<double>::infinity()), c.table (1e3)) << c.name;
        EXPECT_EQ (c.table (-std::numeric_limits<double>::infinity()), c.table (-1e3)) << c.name;
        EXPECT_TRUE (std::isnan (c.table (std::numeric_limits<double>::quiet_NaN()))) << c.name;
        std::ostringstream worstText;
        worstText << worst << " at " << worstAt;
        RecordProperty (std::string (c.name) + ": worst error", worstText.str());
    }
}

TEST (PowerAmpLoop, MatchesTheCurveFeedbackLowPassHighPassAndVolumeRunSampleBySample)
{
    // the block loop steps the feedback low-pass inline and folds the loop gain
    // into one product; here the loop is run the plain way, one part after the
    // other, on the same reference curve, and the two must agree to rounding
    constexpr float rateHz = 48000.0f;
    constexpr float volume = 0.8f;
    auto powerAmp = preparedStage<HalvorinPowerAmp1> (rateHz, volume);
    powerAmp->setLibraryMath (true);

    HalvorinLowPass feedbackLowPass;
    HalvorinHighPass outputHighPass;
    halvorin::SmoothVolume smoothVolume;
    for (halvorin::ModuleBase* part : std::initializer_list<halvorin::ModuleBase*> { &feedbackLowPass, &outputHighPass, &smoothVolume })
    {
        part->setSampleRate (rateHz);
        part->initialise();
    }
    feedbackLowPass.setCutoff (halvorin::PowerAmpCircuit::feedbackCutoffHz);
    outputHighPass.setCutoff (halvorin::PowerAmpCircuit::outputCutoffHz);
    smoothVolume.setTargetGain (volume);
    smoothVolume.update();

    // a driven bass note with a fast attack: deep into the curve and back
    std::vector<double> input (6000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 1.5 * std::sin (2.0 * 3.141592653589793 * 55.0 * static_cast<double> (i) / rateHz) * std::exp (-static_cast<double> (i) / 3000.0);

    std::vector<double> expected (input.size());
    double feedback = 0.0;
    for (size_t i = 0; i < input.size(); ++i)
    {
        double y = powerAmp->transferCurve<halvorin::LibraryMath> ((input[i] - 0.5 * feedback) * HalvorinPowerAmp1::inputGain);
        feedback = y;
        feedbackLowPass.processMonoSample (feedback);
        outputHighPass.processMonoSample (y);
        smoothVolume.processMonoSample (y);
        expected[i] = 2.0 * y;
    }

    auto actual = input;
    for (size_t offset = 0; offset < actual.size(); offset += 100) // blocks that split the loop's chunks
        powerAmp->processMonoBlock (actual.data() + offset, 100);
    const double peak = peakOf (expected, 0, static_cast<int> (expected.size()));
    ASSERT_GT (peak, 0.5);
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR (actual[i], expected[i], 1e-12 * peak) << i;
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
