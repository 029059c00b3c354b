/*
 * Measures the frequency responses of FreqCorrection and HalvorinAFG1. It checks that
 * HalvorinPreAmp2 and HalvorinPreAmp4, driven with signals small enough to stay linear, equal the
 * product of their parts measured one by one. moduleGainAt and stageGainAt run a one-second sine
 * in place and read the amplitude at the test frequency from the second half, using a DFT bin.
 * onePoleGainAt gives the integrator's response in closed form. The last tests drive both preamps
 * through their FxBase interface, with a constant input and with extreme square waves.
 */
#include "AmpTestSignals.h"

#include "amp/FreqCorrection.h"
#include "amp/HalvorinAFG1.h"
#include "amp/HalvorinPreAmp2.h"
#include "amp/HalvorinPreAmp4.h"
#include "dsp/HalvorinGain1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using halvorin::FreqCorrection;
using halvorin::HalvorinAFG1;
using halvorin::HalvorinGain1;
using halvorin::HalvorinPreAmp2;
using halvorin::HalvorinPreAmp4;
using halvorin::Random15;
using namespace halvorin::test;

namespace
{
double decibels (double gain) { return 20.0 * std::log10 (gain); }

/** Steady-state gain of a per-sample module at one frequency. */
template <typename Module>
double moduleGainAt (Module& module, double frequencyHz, double rateHz)
{
    // With these integer test frequencies, the half second covers whole periods (1000 Hz gives
    // 500), so the DFT bin ignores harmonics.
    const int n = static_cast<int> (rateHz); // one second: settles, then a half second of whole periods
    auto signal = sine (1.0, frequencyHz, rateHz, n);
    for (auto& x : signal)
        module.processMonoSample (x);
    return amplitudeAt (signal, frequencyHz, rateHz, n / 2, n / 2);
}

/** Small-signal gain of a preamp stage at one frequency. */
template <typename PreAmp>
double stageGainAt (PreAmp& preAmp, double amplitude, double frequencyHz, double rateHz)
{
    const int n = static_cast<int> (rateHz);
    auto signal = sine (amplitude, frequencyHz, rateHz, n);
    preAmp.processMonoBlock (signal.data(), n);
    // Dividing by the input amplitude turns the output amplitude into a gain, so results at
    // different input levels can be compared.
    return amplitudeAt (signal, frequencyHz, rateHz, n / 2, n / 2) / amplitude;
}

// This is the magnitude of y[n] = (1 - p) x[n] + p y[n-1] at angular frequency w. At DC, cos w = 1
// and the gain is (1 - p) / (1 - p) = 1. At Nyquist it is (1 - p) / (1 + p).
double onePoleGainAt (double cornerHz, double frequencyHz, double rateHz)
{
    // the small-signal integrator: impulse-invariant pole p = exp(-2 pi fc / fs), unity DC gain
    const double p = std::exp (-twoPi * cornerHz / rateHz);
    const double w = twoPi * frequencyHz / rateHz;
    return (1.0 - p) / std::sqrt (1.0 - 2.0 * p * std::cos (w) + p * p);
}
} // namespace

TEST (FreqCorrection, CutsThreeDecibelsAtOneKilohertzAndLeavesTheEndsAlone)
{
    for (float rateHz : { 44100.0f, 96000.0f })
    {
        // Each rate gets its own section, prepared with setSampleRate and then update before any
        // sample.
        FreqCorrection correction;
        correction.setSampleRate (rateHz);
        correction.update();
        // coefficients designed in single precision: about 1e-6 dB of error
        EXPECT_NEAR (decibels (moduleGainAt (correction, 1000.0, rateHz)), -3.0, 1e-3) << rateHz;
        EXPECT_NEAR (decibels (moduleGainAt (correction, 30.0, rateHz)), 0.0, 0.01) << rateHz;
        EXPECT_NEAR (decibels (moduleGainAt (correction, 18000.0, rateHz)), 0.0, 0.05) << rateHz;
    }
}

TEST (FreqCorrection, NewSectionRunsWith44100HzSettings)
{
    FreqCorrection fresh;
    // Without setSampleRate or update, a default-constructed section must already cut 3 dB at 1
    // kHz at 44100 Hz. The PreAmp4 test relies on this when it uses an untouched FreqCorrection.
    EXPECT_NEAR (decibels (moduleGainAt (fresh, 1000.0, 44100.0)), -3.0, 1e-3);
}

TEST (HalvorinAFG1, ScoopsTheMidsAsTheCircuitPrescribes)
{
    // at 384 kHz the bilinear transform's frequency warping is below 1 % at 20 kHz
    HalvorinAFG1 scoop;
    scoop.setSampleRate (384000.0f);
    scoop.update();
    struct Point { double frequencyHz, decibels; };
    for (auto p : { Point { 20.0, -7.03 }, Point { 100.0, -15.05 }, Point { 1000.0, -30.63 }, Point { 20000.0, -17.56 } })
    {
        // A fresh instance per frequency means no filter state from the previous frequency carries
        // over.
        HalvorinAFG1 fresh;
        fresh.setSampleRate (384000.0f);
        fresh.update();
        EXPECT_NEAR (decibels (moduleGainAt (fresh, p.frequencyHz, 384000.0)), p.decibels, 0.05) << p.frequencyHz;
    }
}

TEST (HalvorinPreAmp2, IntegratorRateAt44100HzFollowsItsCorner)
{
    HalvorinPreAmp2 preAmp;
    preAmp.setSampleRate (44100.0f);
    // The expected rate is the one-pole fraction 1 - p for a 22 kHz corner (10 kHz for PreAmp4),
    // times a common constant. setSampleRate alone must set it, with no update.
    EXPECT_DOUBLE_EQ (preAmp.getIntegratorRate(), (1.0 - std::exp (-twoPi * 22000.0 / 44100.0)) * 9999.50002499875);
    HalvorinPreAmp4 preAmp4;
    preAmp4.setSampleRate (44100.0f);
    EXPECT_DOUBLE_EQ (preAmp4.getIntegratorRate(), (1.0 - std::exp (-twoPi * 10000.0 / 44100.0)) * 9999.50002499875);
}

TEST (HalvorinPreAmp2, SmallSignalsPassTheChainOfItsParts)
{
    // in the linear limit the stage is 0.03125 x gain circuit x integrator (0.955 at DC:
    // d / c, one pole at 22 kHz) x mid scoop x 65; each part measured on its own
    constexpr double rateHz = 48000.0;
    for (double frequencyHz : { 200.0, 1000.0, 4000.0 })
    {
        HalvorinGain1 gain;
        gain.setSampleRate (48000.0f);
        gain.setGain (0.7f);
        gain.update();
        HalvorinAFG1 scoop;
        scoop.setSampleRate (48000.0f);
        scoop.update();
        // Each factor is measured or computed at the same frequency and rate, with the gain
        // circuit at the preamp's own parameter of 0.7. A mismatch therefore lies in how the stage
        // combines its parts.
        const double expected = 0.03125 * moduleGainAt (gain, frequencyHz, rateHz) * (9.55e-5 / 1.00005e-4)
                                * onePoleGainAt (22000.0, frequencyHz, rateHz) * moduleGainAt (scoop, frequencyHz, rateHz) * 65.0;

        // Reseeding before each stage gives every frequency the same dither sequence, so the 0.3 %
        // tolerance holds from run to run.
        Random15::seedShared (1u);
        auto preAmp = preparedStage<HalvorinPreAmp2> (48000.0f, 0.7f);
        // 1e-3 in keeps tanh within 1e-6 of linear; the dither adds noise 60 dB below
        EXPECT_NEAR (stageGainAt (*preAmp, 1e-3, frequencyHz, rateHz), expected, 0.003 * expected) << frequencyHz;
    }
}

TEST (HalvorinPreAmp4, SmallSignalsPassTheChainOfItsParts)
{
    constexpr double rateHz = 44100.0;
    for (double frequencyHz : { 300.0, 1000.0, 3000.0 })
    {
        HalvorinGain1 gain;
        gain.setSampleRate (44100.0f);
        gain.setGain (1.0f);
        gain.update();
        // The section is left at its defaults, which the NewSectionRunsWith44100HzSettings test
        // shows match 44100 Hz, this test's rate.
        FreqCorrection correction;
        // This has the same shape as the PreAmp2 chain, with PreAmp4's factors: input scale 0.005,
        // 100.005, the DC ratio, a 10 kHz pole, the correction shelf in place of the scoop, and
        // 0.15 as a float.
        const double expected = 0.005 * moduleGainAt (gain, frequencyHz, rateHz) * 100.005 * (9.55e-5 / 1.00005e-4)
                                * onePoleGainAt (10000.0, frequencyHz, rateHz) * moduleGainAt (correction, frequencyHz, rateHz)
                                * static_cast<double> (0.15f);

        auto preAmp = preparedStage<HalvorinPreAmp4> (44100.0f, 1.0f);
        EXPECT_NEAR (stageGainAt (*preAmp, 1e-5, frequencyHz, rateHz), expected, 0.003 * expected) << frequencyHz;
    }
}

TEST (HalvorinPreAmp4, GainZeroIsSilentAndAddsNoDither)
{
    auto preAmp = preparedStage<HalvorinPreAmp4> (44100.0f, 0.0f);
    auto signal = sine (0.9, 440.0, 44100.0, 4096);
    preAmp->processMonoBlock (signal.data(), 4096);
    // The peak must be exactly zero, so no dither or residue may appear when parameter 0 is 0.
    EXPECT_EQ (peakOf (signal, 0, 4096), 0.0);
}

TEST (IntegratorPreAmps, BlockAConstantInput)
{
    for (float rateHz : { 44100.0f, 96000.0f })
    {
        Random15::seedShared (2u);
        auto preAmp2 = preparedStage<HalvorinPreAmp2> (rateHz, 1.0f);
        auto preAmp4 = preparedStage<HalvorinPreAmp4> (rateHz, 1.0f);
        // Both stages go through an FxBase pointer, so processMonoBlock, processStereoBlock and
        // getName are reached through the base interface.
        for (auto* stage : { static_cast<halvorin::FxBase*> (preAmp2.get()), static_cast<halvorin::FxBase*> (preAmp4.get()) })
        {
            const int n = static_cast<int> (rateHz);
            std::vector<double> dc (static_cast<size_t> (n), 0.5);
            stage->processMonoBlock (dc.data(), n);
            // n / 100 is the first 10 ms, which is 441 samples at 44100 Hz.
            EXPECT_GT (peakOf (dc, 0, n / 100), 1e-2) << stage->getName(); // the step comes through
            // the gain circuit is a band-pass: nothing of a constant input remains after half a second
            EXPECT_LT (peakOf (dc, n / 2, n / 2), 1e-4) << stage->getName();
        }
    }
}

TEST (IntegratorPreAmps, ExtremeInputStaysFinite)
{
    auto preAmp2 = preparedStage<HalvorinPreAmp2> (48000.0f, 1.0f);
    auto preAmp4 = preparedStage<HalvorinPreAmp4> (48000.0f, 1.0f);
    for (auto* stage : { static_cast<halvorin::FxBase*> (preAmp2.get()), static_cast<halvorin::FxBase*> (preAmp4.get()) })
    {
        for (float level : { 6.0f, 1e5f, 1e30f })
        {
            // Period 2 flips sign every sample, the fastest possible swing, while period 4800 is a
            // 10 Hz square at 48 kHz. The levels run on one instance without reset, so each level
            // starts from the state the previous one left.
            auto left = square (level, 2, 48000);
            auto right = square (level, 4800, 48000);
            stage->processStereoBlock (left.data(), right.data(), 48000);
            ASSERT_TRUE (allFinite (left) && allFinite (right)) << stage->getName() << " " << level;
        }
        std::vector<float> silenceLeft (48000, 0.0f), silenceRight (48000, 0.0f);
        stage->processStereoBlock (silenceLeft.data(), silenceRight.data(), 48000);
        // After the extremes, a second of silence must fall below 1e-3 in its second half, so the
        // stage recovers rather than staying stuck.
        EXPECT_LT (peakOf (silenceLeft, 24000, 24000), 1e-3) << stage->getName();
    }
}
