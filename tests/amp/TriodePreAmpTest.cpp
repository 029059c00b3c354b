#include "AmpTestSignals.h"

#include "amp/HalvorinPreAmp1.h"
#include "amp/HalvorinPreAmp41.h"
#include "amp/TriodeCircuit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using halvorin::HalvorinPreAmp1;
using halvorin::HalvorinPreAmp41;
using halvorin::Random15;
using halvorin::TriodeCircuit;
using namespace halvorin::test;

namespace
{
constexpr double kneeStart = 44.56256103515625;
constexpr double kneeEnd = 56.1009368896484;

/** The plate current law the solver must satisfy: Ip = g(x) (x + mu Vpk)^3. */
double plateCurrent (double x, double vpk)
{
    const double g = 2.276e-12 * std::exp (1.7949425 * x) + 2.263e-15;
    const double drive = x + TriodeCircuit::triodeMu * vpk;
    return g * drive * drive * drive;
}
/** The textbook route, step by step: expand the cubic in Vpk, depress it, and
    take both of Cardano's cube roots as sign(z) exp(ln|z| / 3). The solver must
    agree with it wherever it is accurate. */
double textbookSolveTriode (double x, double G, double V0, double mu)
{
    auto signedCubeRoot = [] (double z) {
        return z == 0.0 ? 0.0 : (z < 0.0 ? -1.0 : 1.0) * std::exp (std::log (std::abs (z)) / 3.0);
    };
    const double g = 2.276e-12 * std::exp (1.7949425 * x) + 2.263e-15;
    const double h = g * mu * mu * mu;
    const double o = 3.0 * g * x * mu * mu;
    const double m = 3.0 * g * x * x * mu + G;
    const double k0 = g * x * x * x - G * V0;
    const double p = (3.0 * h * m - o * o) / (9.0 * h * h);
    const double q = 2.0 * o * o * o / (27.0 * h * h * h) - m * o / (3.0 * h * h) + k0 / h;
    const double disc = 4.0 * p * p * p + q * q;
    const double w = disc >= 0.0 ? 4.0 * std::sqrt (disc) : 0.0;
    return (signedCubeRoot (-4.0 * q - w) + signedCubeRoot (-4.0 * q + w)) * 0.5 - o / (3.0 * h);
}
/** The triode stage written out step by step as the circuit analysis gives it,
    divisions and all: the production stage must match it to float rounding. */
struct TextbookTriodeStage
{
    using Solver = double (*) (double, double, double, double);
    Solver solve;
    double rate, T;
    double vk = 1.56164, vg = 5.04182e-9, uPrev = 1.13399e-8, vpPrev = 195.891, y = 4.84105e-8, target = 1.5616, filter = 1.5616;

    TextbookTriodeStage (Solver solver, float rateHz) : solve (solver), rate (rateHz), T (static_cast<double> (1.0f / rateHz)) {}

    double process (double u)
    {
        const double R2 = 1e5, R3 = 1e6, C1 = static_cast<double> (1e-8f), Rp = 1e5, Rk = 1500.0;
        const double Ck = static_cast<double> (6e-5f), R5 = 1e6, C3 = static_cast<double> (1e-8f);
        vg = vg + T * ((u - uPrev) * rate * 2.0 * R3 * C1 - 2.0 * vg) / (2.0 * (R3 + R2) * C1);
        uPrev = u;
        const double vgk = vg - vk;
        const double ig = vgk >= 0.0 ? 0.0002 * vgk * std::sqrt (vgk) : 0.0;
        const double vpk = solve (vgk, 1.0 / Rp, 300.0 - vk, 10.046435);
        const double vp = vpk + vk;
        y = (vp - vpPrev) + y - y * T / (R5 * C3);
        vpPrev = vp;
        const double newTarget = ((300.0 - vk - vpk) / Rp + ig) * Rk;
        filter = filter + (target - filter) * T / (Rk * Ck);
        target = newTarget;
        vk = filter;
        return y;
    }
};
} // namespace

TEST (SoftKneeClip, PassesEverythingUpToTheKneeUnchanged)
{
    for (double x : { 0.0, 1e-9, 0.5, -3.0, 44.0, kneeStart, -kneeStart })
        EXPECT_EQ (TriodeCircuit::softKneeClip (x), x) << x;
}

TEST (SoftKneeClip, HoldsTheMagnitudeAtFiftyFromTheKneeEndOn)
{
    for (double x : { kneeEnd, 60.0, 1000.0, 1e12 })
    {
        EXPECT_NEAR (TriodeCircuit::softKneeClip (x), 50.0, 1e-12) << x;
        EXPECT_NEAR (TriodeCircuit::softKneeClip (-x), -50.0, 1e-12) << x;
    }
}

TEST (SoftKneeClip, IsContinuousAtBothEndsOfTheKnee)
{
    // the knee edges lie 1 dB either side of the ceiling of 50 (33.98 dB); the edge
    // constants are single-precision roundings of those levels, so the curve meets the
    // straight line and the ceiling within float rounding (50 x 2^-23 = 6e-6)
    constexpr double floatRoundingAtFifty = 6e-6;
    EXPECT_NEAR (TriodeCircuit::softKneeClip (std::nextafter (kneeStart, 100.0)), kneeStart, floatRoundingAtFifty);
    EXPECT_NEAR (TriodeCircuit::softKneeClip (std::nextafter (kneeEnd, 0.0)), 50.0, floatRoundingAtFifty);
    EXPECT_NEAR (TriodeCircuit::softKneeClip (-std::nextafter (kneeEnd, 0.0)), -50.0, floatRoundingAtFifty);
}

TEST (SoftKneeClip, FollowsTheQuadraticKneeInDecibels)
{
    // inside the knee the output level is b - (b - 33.9794 + 1)^2 / 4 dB for an input level of b dB
    for (double x : { 46.0, 50.0, 53.0, 56.0 })
    {
        const double b = 20.0 * std::log10 (x);
        const double expectedDb = b - (b - 33.979400634765625 + 1.0) * (b - 33.979400634765625 + 1.0) / 4.0;
        EXPECT_NEAR (20.0 * std::log10 (TriodeCircuit::softKneeClip (x)), expectedDb, 1e-9) << x;
        EXPECT_NEAR (TriodeCircuit::softKneeClip (-x), -TriodeCircuit::softKneeClip (x), 1e-12) << x;
    }
}

TEST (SolveTriode, FindsTheQuiescentOperatingPoint)
{
    const double vgk = -1.5616;
    const double available = 300.0 - 1.5616;
    const double vpk = TriodeCircuit::solveTriode (vgk, 1.0 / TriodeCircuit::plateResistor, available, TriodeCircuit::triodeMu);
    EXPECT_NEAR (vpk, 194.33, 0.005); // the quiescent plate voltage is known to two decimals
    const double loadCurrent = (available - vpk) / TriodeCircuit::plateResistor;
    EXPECT_NEAR (loadCurrent, 1.04e-3, 0.005e-3);
    // the cathode resistor turns that current back into the assumed bias
    EXPECT_NEAR (loadCurrent * TriodeCircuit::cathodeResistor, 1.5616, 1e-3);
}

TEST (SolveTriode, ReturnsTheRootOfThePlateLawAcrossTheGridRange)
{
    const double G = 1.0 / TriodeCircuit::plateResistor;
    // far below cut-off the law's leakage term 2.263e-15 still draws some current
    for (double vgk : { -300.0, -100.0, -40.0, -10.0, -3.0, -1.5616, 0.0, 2.0, 5.0, 10.0 })
    {
        const double available = 298.0;
        const double vpk = TriodeCircuit::solveTriode (vgk, G, available, TriodeCircuit::triodeMu);
        // Cardano's formula in double precision: the plate law and the load line
        // agree to a tiny fraction of the 3 mA full-scale current
        EXPECT_NEAR (plateCurrent (vgk, vpk), G * (available - vpk), 1e-9) << vgk;
        EXPECT_LE (vpk, available) << vgk;
    }
}

TEST (SolveTriode, AgreesWithTheTextbookCardanoWithinFloatRoundingOverTheWorkingRange)
{
    const double G = 1.0 / TriodeCircuit::plateResistor;
    for (double available : { 250.0, 280.0, 300.0 - 1.5616 })
        for (double vgk = -60.0; vgk <= 15.0; vgk += 0.125)
        {
            const double reference = textbookSolveTriode (vgk, G, available, TriodeCircuit::triodeMu);
            const double vpk = TriodeCircuit::solveTriode (vgk, G, available, TriodeCircuit::triodeMu);
            // single-precision rounding of the result: 2^-24 relative
            ASSERT_NEAR (vpk, reference, 6e-8 * std::abs (reference) + 1e-9) << vgk << " " << available;
        }
}

TEST (SolveTriode, StaysExactWhenTheGridIsDrivenHard)
{
    // deep in grid conduction g is huge and the plate current pins x + mu Vpk just
    // above 0: Vpk = -x/mu + (G (V0 - Vpk) / g)^(1/3) / mu, the second term tiny.
    // (Expanding the cubic in Vpk first would leave only rounding noise here.)
    const double G = 1.0 / TriodeCircuit::plateResistor;
    const double mu = TriodeCircuit::triodeMu;
    for (double vgk : { 20.0, 50.0, 91.0, 120.0, 500.0 })
    {
        const double vpk = TriodeCircuit::solveTriode (vgk, G, 298.0, mu);
        ASSERT_TRUE (std::isfinite (vpk)) << vgk;
        const double g = 2.276e-12 * std::exp (1.7949425 * vgk) + 2.263e-15;
        double expected = -vgk / mu; // a fixed point, contracting fast since the cube root term is tiny
        for (int i = 0; i < 20; ++i)
            expected = -vgk / mu + std::cbrt (G * (298.0 - expected) / g) / mu;
        EXPECT_NEAR (vpk, expected, 1e-12 * std::abs (expected)) << vgk;
    }
}

TEST (HalvorinPreAmp41, MatchesTheTextbookCircuitWithinFloatRounding)
{
    // Up to the onset of grid current the whole textbook stage applies. Driven into
    // grid conduction the textbook solver's expanded cubic loses digits (tested
    // above), so there the reference circuit runs with the exact solver.
    struct Case { float drive; TextbookTriodeStage::Solver solver; };
    for (auto c : { Case { 3.0f, &textbookSolveTriode }, Case { 16.0f, &TriodeCircuit::solveTriode } })
        for (float rateHz : { 44100.0f, 96000.0f })
        {
            const int n = static_cast<int> (rateHz) / 2;
            auto input = bassLike (n, rateHz);
            for (auto& x : input)
                x *= c.drive; // 16: peaks of about 10, into the clipper's knee and grid conduction

            Random15::seedShared (4242u);
            auto preAmp = preparedStage<HalvorinPreAmp41> (rateHz, 0.0f);
            std::vector<double> output (input.begin(), input.end());
            preAmp->processMonoBlock (output.data(), n);

            Random15 dither (4242u);
            TextbookTriodeStage reference (c.solver, rateHz);
            double largestError = 0.0, peak = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const double x = static_cast<double> (input[static_cast<size_t> (i)]) + static_cast<double> (halvorin::preAmpDither (dither.next()));
                const double expected = reference.process (TriodeCircuit::softKneeClip (5.0 * x)) * -0.01;
                largestError = std::max (largestError, std::abs (output[static_cast<size_t> (i)] - expected));
                peak = std::max (peak, std::abs (expected));
            }
            EXPECT_GT (peak, 0.3) << rateHz;
            EXPECT_LT (largestError, 6e-8 * peak) << c.drive << " " << rateHz; // 2^-24 of the peak: float rounding
        }
}

TEST (HalvorinPreAmp41, StartsAtTheQuiescentPointWithoutAThump)
{
    Random15::seedShared (12345u);
    auto preAmp = preparedStage<HalvorinPreAmp41> (44100.0f, 0.0f);
    std::vector<double> silence (2 * 44100, 0.0);
    preAmp->processMonoBlock (silence.data(), static_cast<int> (silence.size()));

    EXPECT_LT (peakOf (silence, 0, 2 * 44100), 4e-5);
    // after the settling (cathode time constant 90 ms) only the dither is left:
    // 1e-6 x 5 x about 64 (stage gain) x 0.01, a few microvolts at most
    EXPECT_LT (peakOf (silence, 44100, 44100), 5e-6);
}

TEST (HalvorinPreAmp41, BlocksAConstantInput)
{
    Random15::seedShared (1u);
    auto preAmp = preparedStage<HalvorinPreAmp41> (44100.0f, 0.0f);
    std::vector<double> dc (2 * 44100, 0.1);
    preAmp->processMonoBlock (dc.data(), static_cast<int> (dc.size()));

    EXPECT_GT (peakOf (dc, 0, 441), 0.1); // the step itself comes through
    // both coupling networks (11 ms and 10 ms) and the cathode (90 ms) have long
    // settled after a second: only the dither's few microvolts remain
    EXPECT_LT (peakOf (dc, 44100, 44100), 5e-6);
}

TEST (HalvorinPreAmp41, SmallSignalGainMatchesTheValveAtItsOperatingPoint)
{
    // gm and rp from the plate law at the quiescent point; with the cathode bypassed
    // and both coupling corners near 15 Hz, at 1 kHz the gain is
    // 5 x R3/(R2+R3) x gm (rp || Rp) x 0.01, and the two inversions cancel
    const double x = -1.5616, vpk = 194.32594, mu = TriodeCircuit::triodeMu;
    const double drive = x + mu * vpk;
    const double g = 2.276e-12 * std::exp (1.7949425 * x) + 2.263e-15;
    const double gPrime = 2.276e-12 * 1.7949425 * std::exp (1.7949425 * x);
    const double gm = gPrime * drive * drive * drive + 3.0 * g * drive * drive;
    const double rp = 1.0 / (3.0 * g * mu * drive * drive);
    const double load = rp * TriodeCircuit::plateResistor / (rp + TriodeCircuit::plateResistor);
    const double inputDivider = TriodeCircuit::gridLeakResistor / (TriodeCircuit::gridLeakResistor + TriodeCircuit::seriesResistor);
    const double expectedGain = 5.0 * inputDivider * gm * load * 0.01;

    Random15::seedShared (7u);
    auto preAmp = preparedStage<HalvorinPreAmp41> (44100.0f, 0.0f);
    auto input = sine (1e-4, 1000.0, 44100.0, 44100);
    auto output = input;
    preAmp->processMonoBlock (output.data(), static_cast<int> (output.size()));

    const double gain = amplitudeAt (output, 1000.0, 44100.0, 22050, 22050) / 1e-4;
    EXPECT_NEAR (gain, expectedGain, 0.005 * expectedGain); // cathode and coupling effects stay below 0.5 %

    double inPhase = 0.0; // same polarity: the valve inverts and so does the output scale
    for (int i = 22050; i < 44100; ++i)
        inPhase += input[static_cast<size_t> (i)] * output[static_cast<size_t> (i)];
    EXPECT_GT (inPhase, 0.0);
}

TEST (HalvorinPreAmp41, IgnoresItsParameter)
{
    auto input = square (0.8, 200, 8192);
    std::vector<std::vector<double>> outputs;
    for (float parameter : { 0.0f, 0.5f, 1.0f })
    {
        Random15::seedShared (99u); // same dither for every run
        auto preAmp = preparedStage<HalvorinPreAmp41> (48000.0f, parameter);
        auto output = input;
        preAmp->processMonoBlock (output.data(), static_cast<int> (output.size()));
        outputs.push_back (output);
    }
    EXPECT_EQ (outputs[0], outputs[1]);
    EXPECT_EQ (outputs[0], outputs[2]);
}

TEST (HalvorinPreAmp1, GainKnobScalesTheSmallSignalGainLinearly)
{
    std::vector<double> levels;
    for (float gain : { 0.25f, 0.5f, 1.0f })
    {
        Random15::seedShared (3u);
        auto preAmp = preparedStage<HalvorinPreAmp1> (44100.0f, gain);
        auto output = sine (1e-4, 1000.0, 44100.0, 44100);
        preAmp->processMonoBlock (output.data(), static_cast<int> (output.size()));
        levels.push_back (amplitudeAt (output, 1000.0, 44100.0, 22050, 22050));
    }
    // the grid sees at most 0.3 mV: far inside the valve's linear region
    EXPECT_NEAR (levels[1] / levels[0], 2.0, 2e-3);
    EXPECT_NEAR (levels[2] / levels[0], 4.0, 4e-3);
}

TEST (HalvorinPreAmp1, GainChangesRampInsteadOfJumping)
{
    Random15::seedShared (5u);
    auto preAmp = preparedStage<HalvorinPreAmp1> (44100.0f, 0.0f);
    preAmp->setParameter (0, 1.0f);
    preAmp->update();
    // a loud constant input: with the gain jumping, the grid would see the full step at once
    std::vector<double> dc (2048, 10.0);
    preAmp->processMonoBlock (dc.data(), 2048);
    double largestStep = 0.0;
    for (size_t i = 1; i < dc.size(); ++i)
        largestStep = std::max (largestStep, std::abs (dc[i] - dc[i - 1]));
    EXPECT_LT (largestStep, 0.05);
    EXPECT_GT (peakOf (dc, 0, 2048), 0.1);
}

TEST (HalvorinPreAmp1, StereoChannelsAreIndependentAndMonoMatchesTheLeft)
{
    auto input = sine (0.3, 220.0, 44100.0, 4096);
    std::vector<double> silent (4096, 0.0);

    Random15::seedShared (11u);
    auto stereo = preparedStage<HalvorinPreAmp1> (44100.0f, 0.5f);
    auto left = input, right = silent;
    stereo->processStereoBlock (left.data(), right.data(), 4096);

    Random15::seedShared (11u);
    auto reference = preparedStage<HalvorinPreAmp1> (44100.0f, 0.5f);
    auto rightOnly = silent, leftSilent = silent;
    reference->processStereoBlock (leftSilent.data(), rightOnly.data(), 4096);

    // the right channel carries only dither and the quiescent settling, whatever the left does
    EXPECT_LT (peakOf (right, 0, 4096), 1e-4);
    EXPECT_GT (peakOf (left, 0, 4096), 0.1);

    Random15::seedShared (11u);
    auto mono = preparedStage<HalvorinPreAmp1> (44100.0f, 0.5f);
    auto monoOut = input;
    mono->processMonoBlock (monoOut.data(), 4096);
    // mono draws one dither value per sample instead of two; only that noise differs
    for (size_t i = 0; i < monoOut.size(); ++i)
        ASSERT_NEAR (monoOut[i], left[i], 1e-5) << i;
}

TEST (TriodePreAmps, ExtremeInputStaysFiniteAndDecaysToSilence)
{
    for (float rateHz : { 22050.0f, 44100.0f, 96000.0f, 192000.0f })
    {
        auto preAmp1 = preparedStage<HalvorinPreAmp1> (rateHz, 1.0f);
        auto preAmp41 = preparedStage<HalvorinPreAmp41> (rateHz, 1.0f);
        for (float level : { 6.0f, 1000.0f })
        {
            for (auto* stage : { static_cast<halvorin::FxBase*> (preAmp1.get()), static_cast<halvorin::FxBase*> (preAmp41.get()) })
            {
                auto hammer = square (level, 2, 20000);      // alternating every sample
                auto slow = square (level, 4000, 20000);     // long plateaus
                const int oneSecond = static_cast<int> (rateHz);
                std::vector<float> silence (static_cast<size_t> (oneSecond), 0.0f);
                stage->processMonoBlock (hammer.data(), 20000);
                stage->processMonoBlock (slow.data(), 20000);
                stage->processMonoBlock (silence.data(), static_cast<int> (silence.size()));
                ASSERT_TRUE (allFinite (hammer) && allFinite (slow) && allFinite (silence)) << rateHz << " " << level;
                // grid current charges the cathode capacitor during the overload; it
                // discharges tenfold per 0.1 s, so 0.8 s later only the dither (a few
                // microvolts) is left
                EXPECT_LT (peakOf (silence, oneSecond * 8 / 10, oneSecond / 5), 5e-5)
                    << stage->getName() << " " << rateHz << " " << level;
            }
        }
    }
}
