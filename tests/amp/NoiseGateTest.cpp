/*
 * Checks HalvorinNoiseGate2. It covers the single-precision attack and decay coefficients and the
 * timings they give, stereo linking, the threshold's end points, and setters that keep the gate
 * gain while update reopens the gate. It also covers crossfades when switching on or off, ignored
 * parameter indices, closing without denormals, and block work that never allocates. makeGate sets
 * the rate, resets, sets parameters 0 to 3 (on, threshold, attack, decay) and calls update last,
 * after which the gain is 1. gainsForConstant, samplesUntil and timeTolerance turn a processed
 * constant block into per-sample gains, count the samples to a crossing, and bound that count.
 */
#include "support/AllocationCounter.h"

#include "amp/HalvorinNoiseGate2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace halvorin
{
namespace
{
    std::unique_ptr<HalvorinNoiseGate2> makeGate (float rateHz, bool on, float threshold, float attack, float decay)
    {
        auto gate = std::make_unique<HalvorinNoiseGate2>();
        gate->setSampleRate (rateHz);
        gate->reset();
        gate->setParameter (0, on ? 1.0f : 0.0f);
        gate->setParameter (1, threshold);
        gate->setParameter (2, attack);
        gate->setParameter (3, decay);
        gate->update();
        return gate;
    }

    /** Runs a constant level for numSamples and returns the gain applied to each sample. */
    std::vector<double> gainsForConstant (HalvorinNoiseGate2& gate, double level, int numSamples)
    {
        std::vector<double> samples (static_cast<size_t> (numSamples), level);
        gate.processMonoBlock (samples.data(), numSamples);
        for (auto& s : samples)
            s /= level;
        return samples;
    }

    /** How far the single-precision coefficient 10^(-1/N) may move a time of N
        samples: near 1 a float is rounded by up to 6e-8, and ln(c) = -ln(10) / N,
        so N moves by up to N x 6e-8 x N / ln(10) (60 samples at N = 48000). The
        1.5 samples cover counting whole samples. */
    double timeTolerance (double samples)
    {
        // At N = 44.1 samples the squared term is about 5e-5, so the tolerance is almost exactly
        // 1.5 samples.
        return 1.5 + samples * samples * 6e-8 / std::log (10.0);
    }

    /** The 1-based index of the first gain at or past the limit, or -1. */
    int samplesUntil (const std::vector<double>& gains, double limit, bool rising)
    {
        // Returning i + 1 gives the number of samples processed up to and including the crossing,
        // which can be compared with a time in samples.
        for (size_t i = 0; i < gains.size(); ++i)
            if (rising ? gains[i] >= limit : gains[i] <= limit)
                return static_cast<int> (i) + 1;
        return -1;
    }

    TEST (NoiseGate, CoefficientsFollowTheirSinglePrecisionTimes)
    {
        auto gate = makeGate (44100.0f, true, 0.5f, 0.0f, 1.0f);
        EXPECT_STREQ (gate->getName(), "Halvorin Compressor 2");
        // The threshold level is the cube of the threshold parameter: 0.5 gives 0.125, 1 gives 1,
        // and 0.2 gives the float product 0.2f x 0.2f x 0.2f.
        EXPECT_EQ (gate->getThresholdLevel(), 0.125);
        // attack 0: Na = 44.1 samples, 10^(-1/44.1) = 0.94913 as printed (five digits)
        EXPECT_NEAR (gate->getAttackCoefficient(), 0.94913, 5e-6);
        // decay 1: Nd = 44100 samples; single-precision rounding near 1 is 6e-8
        EXPECT_NEAR (gate->getDecayCoefficient(), std::pow (10.0, -1.0 / 44100.0), 1.2e-7);
        // The value survives a round trip through float, which shows the coefficient is held in
        // single precision; hence the timing tests use timeTolerance.
        EXPECT_EQ (gate->getAttackCoefficient(), static_cast<double> (static_cast<float> (gate->getAttackCoefficient())));

        gate->setThreshold (1.0f);
        EXPECT_EQ (gate->getThresholdLevel(), 1.0);
        gate->setThreshold (0.2f);
        EXPECT_EQ (gate->getThresholdLevel(), static_cast<double> (0.2f * 0.2f * 0.2f));
    }

    TEST (NoiseGate, OpensNinetyPercentWithinTheAttackTime)
    {
        struct Case
        {
            float rateHz;
            float attack;
            double attackSamples;
        };
        // By these cases the attack time is 1 + 99 x attack ms: 0 gives 44.1 samples at 44100 Hz,
        // 0.5 gives 50.5 ms, and 1 gives 9600 samples at 96 kHz. With c = 10^(-1/N), 1 - c^N =
        // 0.9, so the gain reaches 90 % at the attack time.
        for (auto c : { Case { 44100.0f, 0.0f, 44.1 }, Case { 44100.0f, 0.5f, 50.5 * 44.1 }, Case { 96000.0f, 1.0f, 9600.0 } })
        {
            auto gate = makeGate (c.rateHz, true, 0.5f, c.attack, 0.0f);
            // A second at 0.01, below the 0.125 threshold level, closes the gate first, so the
            // attack starts from nearly zero.
            gainsForConstant (*gate, 0.01, static_cast<int> (c.rateHz)); // below threshold: closes
            ASSERT_LT (gate->getGateGain(), 1e-6);

            const auto gains = gainsForConstant (*gate, 0.9, static_cast<int> (c.attackSamples) + 100);
            EXPECT_NEAR (samplesUntil (gains, 0.9, true), c.attackSamples, timeTolerance (c.attackSamples))
                << c.rateHz << " " << c.attack;
        }
    }

    TEST (NoiseGate, FallsTwentyDecibelsWithinTheDecayTime)
    {
        struct Case
        {
            float rateHz;
            float decay;
            double decaySamples;
        };
        // Decay times follow 1 + 999 x decay ms: 0 gives 1 ms, 0.1 gives 100.9 ms, and 1 gives
        // 48000 samples at 48 kHz. After N samples c^N = 0.1, which is the 20 dB fall.
        for (auto c : { Case { 44100.0f, 0.0f, 44.1 }, Case { 44100.0f, 0.1f, 100.9 * 44.1 }, Case { 48000.0f, 1.0f, 48000.0 } })
        {
            auto gate = makeGate (c.rateHz, true, 0.5f, 0.0f, c.decay);
            // After update the gate is open, and 0.1 is below the 0.125 threshold level, so the
            // gain decays straight from 1 toward 0.1.
            const auto gains = gainsForConstant (*gate, 0.1, static_cast<int> (c.decaySamples) + 100);
            EXPECT_NEAR (samplesUntil (gains, 0.1, false), c.decaySamples, timeTolerance (c.decaySamples))
                << c.rateHz << " " << c.decay;
        }
    }

    TEST (NoiseGate, ALoudChannelKeepsTheOtherOpen)
    {
        auto gate = makeGate (44100.0f, true, 0.5f, 0.0f, 0.0f);
        std::vector<double> left (2000, 0.8), right (2000, 0.01);
        // Left at 0.8 is above the threshold level, so the linked gain stays 1 and the quiet right
        // channel passes unchanged.
        gate->processStereoBlock (left.data(), right.data(), 2000);
        EXPECT_NEAR (right.back(), 0.01, 1e-12);
        EXPECT_NEAR (left.back(), 0.8, 1e-12);

        std::vector<double> quietLeft (2000, 0.01);
        // right still holds its previous output, 0.01 at unity gain. With both channels quiet, the
        // linked gain falls and right closes.
        gate->processStereoBlock (quietLeft.data(), right.data(), 2000);
        EXPECT_LT (std::abs (right.back()), 1e-6) << "both quiet: both close";
    }

    TEST (NoiseGate, ThresholdZeroOnlyClosesOnDigitalSilence)
    {
        auto gate = makeGate (44100.0f, true, 0.0f, 0.0f, 0.0f);
        // A threshold of 0 cubes to a level of 0, so even 1e-9 counts as signal and the gain stays
        // 1.
        const auto gains = gainsForConstant (*gate, 1e-9, 5000);
        EXPECT_NEAR (gains.back(), 1.0, 1e-12);

        std::vector<double> silence (5000, 0.0);
        gate->processMonoBlock (silence.data(), 5000);
        EXPECT_LT (gate->getGateGain(), 1e-6);
    }

    TEST (NoiseGate, ThresholdOneLetsFullScaleSignalDecayAway)
    {
        auto gate = makeGate (44100.0f, true, 1.0f, 0.0f, 0.0f);
        std::vector<double> sine (4410);
        // A peak of 0.999 never reaches the threshold level of 1, so the gain decays on every
        // sample from 1 and ends at the decay coefficient to the 4410th power.
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = 0.999 * std::sin (0.05 * static_cast<double> (i));
        gate->processMonoBlock (sine.data(), static_cast<int> (sine.size()));
        EXPECT_NEAR (gate->getGateGain(), std::pow (gate->getDecayCoefficient(), 4410.0), 1e-12);
    }

    TEST (NoiseGate, SettersMoveTheirValueWithoutReopeningAClosedGate)
    {
        auto gate = makeGate (44100.0f, true, 0.5f, 0.0f, 0.0f);
        gainsForConstant (*gate, 0.01, 4410);
        const double closed = gate->getGateGain();
        ASSERT_LT (closed, 1e-6);

        // Each setter updates its parameter and derived value but keeps the current gain, so a
        // closed gate stays closed.
        gate->setThreshold (0.3f);
        gate->setAttack (0.7f);
        gate->setDecay (0.2f);
        EXPECT_EQ (gate->getGateGain(), closed);
        EXPECT_EQ (gate->getParameter (1), 0.3f);
        EXPECT_EQ (gate->getParameter (2), 0.7f);
        EXPECT_EQ (gate->getParameter (3), 0.2f);
        EXPECT_EQ (gate->getThresholdLevel(), static_cast<double> (0.3f * 0.3f * 0.3f));

        std::vector<double> quiet (100, 0.01);
        gate->processMonoBlock (quiet.data(), 100);
        EXPECT_LT (std::abs (quiet.front()), 1e-6) << "no reopening burst";

        gate->update(); // the full update does reopen: why the owner uses the setters
        EXPECT_EQ (gate->getGateGain(), 1.0);
    }

    TEST (NoiseGate, FloatBuffersAreMultipliedByTheGainInSinglePrecision)
    {
        auto gate = makeGate (44100.0f, true, 0.5f, 0.0f, 0.3f);
        float left = 0.3f, right = -0.2f;
        for (int i = 0; i < 50; ++i)
        {
            float l = left, r = right;
            // Processing one sample per call lets each output be compared with the gain read right
            // after it, as a float product of sample and float gain.
            gate->processStereoBlock (&l, &r, 1);
            const auto gain = static_cast<float> (gate->getGateGain());
            ASSERT_EQ (l, left * gain) << i;
            ASSERT_EQ (r, right * gain) << i;
        }
    }

    TEST (NoiseGate, SwitchingOnWhilePlayingFadesInFromAnOpenGate)
    {
        auto gate = makeGate (44100.0f, false, 0.5f, 0.0f, 0.0f);
        std::vector<double> quiet (2000, 0.01); // below threshold: the gate will close
        // Switching on at this point means the gate starts from gain 1 and crossfades in from the
        // dry signal while it closes on the quiet input.
        gate->setParameter (0, 1.0f);
        gate->update();
        gate->processMonoBlock (quiet.data(), 2000);

        EXPECT_NEAR (quiet[0], 0.01, 1e-6) << "starts from gain 1 with the dry share nearly whole";
        for (size_t i = 1; i < quiet.size(); ++i)
            ASSERT_LT (std::abs (quiet[i] - quiet[i - 1]), 0.01 * 0.05) << "no click at " << i;
        EXPECT_LT (std::abs (quiet[1101]), 1e-12) << "fully gated after 1102 samples";
    }

    TEST (NoiseGate, SwitchingOffReachesTheDrySignalAfterTheFadeThenLeavesBuffersUntouched)
    {
        auto gate = makeGate (44100.0f, true, 0.5f, 0.0f, 0.0f);
        std::vector<float> signal (4000);
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] = static_cast<float> (0.05 * std::sin (0.01 * static_cast<double> (i)));
        auto output = signal;
        gate->processMonoBlock (output.data(), 1000);

        gate->setParameter (0, 0.0f);
        gate->update();
        // The switch-off fade starts at the start of this block. The sample 1100 into the block is
        // still mixed, and every later sample must equal the input bit for bit.
        gate->processMonoBlock (output.data() + 1000, 2000);
        EXPECT_NE (output[1000 + 1100], signal[1000 + 1100]);
        for (size_t i = 1000 + 1101; i < 3000; ++i)
            ASSERT_EQ (output[i], signal[i]) << i;
        EXPECT_FALSE (gate->isActive());

        gate->processMonoBlock (output.data() + 3000, 1000);
        // Once inactive, the gate leaves the whole buffer untouched, which is compared byte by
        // byte.
        EXPECT_EQ (std::memcmp (output.data() + 3000, signal.data() + 3000, 1000 * sizeof (float)), 0);
    }

    TEST (NoiseGate, IgnoresUnknownParameterIndices)
    {
        auto gate = makeGate (44100.0f, false, 0.5f, 0.5f, 0.5f);
        // Index 4 is past the four parameters and -1 is before them. Neither call may change
        // parameter 0, so the gate stays off.
        gate->setParameter (4, 1.0f);
        gate->setParameter (-1, 1.0f);
        EXPECT_EQ (gate->getParameter (0), 0.0f);
        EXPECT_EQ (gate->getParameter (3), 0.5f);
        EXPECT_FALSE (gate->isActive());
    }

    TEST (NoiseGate, ClosingInSilenceNeverLeavesADenormalGain)
    {
        auto gate = makeGate (48000.0f, true, 0.2f, 0.0f, 0.0f); // 1 ms per 20 dB: 1e-308 within 0.3 s
        std::vector<float> left (480, 0.5f), right (480, 0.5f);
        // 480 samples, or 10 ms, at 0.5, far above the 0.008 threshold level, open the gate before
        // the silence starts.
        gate->processStereoBlock (left.data(), right.data(), 480);
        int denormalBlocks = 0;
        // Each 10 ms block of silence is checked, and any block that leaves the gain subnormal is
        // counted. The gain must finally reach exactly zero.
        for (int block = 0; block < 2000; ++block) // 20 s
        {
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            gate->processStereoBlock (left.data(), right.data(), 480);
            denormalBlocks += std::fpclassify (gate->getGateGain()) == FP_SUBNORMAL;
        }
        EXPECT_EQ (denormalBlocks, 0);
        EXPECT_EQ (gate->getGateGain(), 0.0);
    }

    TEST (NoiseGate, BlockOperationsAndItsControlChangesNeverAllocate)
    {
        auto gate = makeGate (48000.0f, true, 0.3f, 0.1f, 0.1f);
        std::vector<double> leftDouble (512, 0.2), rightDouble (512, 0.01);
        std::vector<float> leftFloat (512, 0.2f), rightFloat (512, 0.01f);

        // The counter tracks allocations while it is in scope: double and float blocks, the three
        // setters, and switching off with update must all allocate nothing.
        test::ScopedAllocationCount counter;
        gate->processStereoBlock (leftDouble.data(), rightDouble.data(), 512);
        gate->processMonoBlock (leftDouble.data(), 512);
        gate->setThreshold (0.5f);
        gate->setAttack (0.2f);
        gate->setDecay (0.3f);
        gate->processStereoBlock (leftFloat.data(), rightFloat.data(), 512);
        gate->setParameter (0, 0.0f);
        gate->update();
        gate->processMonoBlock (leftFloat.data(), 512);
        EXPECT_EQ (counter.count(), 0);
    }

} // namespace
} // namespace halvorin
