/*
 * Tests for a look-ahead limiter module with a single on/off parameter. They check its constants
 * at 44.1 kHz, the window length chosen per sample-rate band, the window-minus-one delay and the
 * ceiling scaling of quiet input, and the settled gain on steady levels. They also check
 * stereo-linked gain, the dry crossfade when switching off or on, and the settings a freshly
 * constructed object runs with. Most tests build the limiter through makeLimiter, so each starts
 * from a reset state with the switch already applied through update. The last test recomputes
 * every sample with PlainLimiter and requires the module's output to match it within one float
 * ulp.
 */
#include "dsp/HalvorinLimiter3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace halvorin
{
namespace
{
    // The ceiling as the module prints it; any output below full scale is expected to be the
    // delayed input times this value.
    constexpr double printedCeiling = 0.98855311;
    constexpr double twoPi = 6.283185307179586;

    std::unique_ptr<HalvorinLimiter3> makeLimiter (float rateHz, bool on)
    {
        auto limiter = std::make_unique<HalvorinLimiter3>();
        // The rate is set before reset, and update follows setParameter, so the switch is in force
        // before the first block is processed.
        limiter->setSampleRate (rateHz);
        limiter->reset();
        limiter->setParameter (0, on ? 1.0f : 0.0f);
        limiter->update();
        return limiter;
    }

    TEST (Limiter, ConstantsMatchTheirPrintedValues)
    {
        auto limiter = makeLimiter (44100.0f, true);
        EXPECT_STREQ (limiter->getName(), "Halvorin Compressor 3");
        // The window is 22 samples at 44.1 kHz, which makes the delay through the limiter 21
        // samples.
        EXPECT_EQ (limiter->getWindowSamples(), 22);
        // each printed to its last digit: half a unit of it
        EXPECT_NEAR (limiter->getCeiling(), printedCeiling, 5e-9);
        EXPECT_NEAR (limiter->getAttackCoefficient(), 0.1818, 5e-5);
        EXPECT_NEAR (limiter->getLookAheadFactor(), 0.16534, 5e-6);
        EXPECT_NEAR (limiter->getReleaseCoefficient(), 0.99977327, 5e-9);
        // the attack leaves 1/101 of a step after W + 1 samples
        EXPECT_NEAR (std::pow (1.0 - limiter->getAttackCoefficient(), 23), 1.0 / 101.0, 1e-15);
    }

    TEST (Limiter, WindowFollowsTheRateBands)
    {
        struct Case
        {
            float rateHz;
            int window;
        };
        // Each neighbouring pair brackets a band edge: 23024 Hz still gives 11 samples and 23025
        // Hz gives 12, while 136199 Hz gives 48 and 136200 Hz gives 88.
        for (auto c : { Case { 22050.0f, 11 }, Case { 23024.0f, 11 }, Case { 23025.0f, 12 }, Case { 34049.0f, 12 },
                        Case { 34050.0f, 22 }, Case { 44100.0f, 22 }, Case { 45999.0f, 22 }, Case { 46000.0f, 24 },
                        Case { 48000.0f, 24 }, Case { 68000.0f, 44 }, Case { 88200.0f, 44 }, Case { 92000.0f, 48 },
                        Case { 96000.0f, 48 }, Case { 136199.0f, 48 }, Case { 136200.0f, 88 }, Case { 176400.0f, 88 },
                        Case { 184200.0f, 96 }, Case { 384000.0f, 96 } })
        {
            EXPECT_EQ (HalvorinLimiter3::windowSamplesForRate (c.rateHz), c.window) << c.rateHz;
            // The static lookup and the window that setSampleRate installs must agree at every
            // rate.
            EXPECT_EQ (makeLimiter (c.rateHz, true)->getWindowSamples(), c.window) << c.rateHz;
        }
    }

    TEST (Limiter, QuietSignalsPassWithTheCeilingAfterTheLookAheadDelay)
    {
        for (float rateHz : { 44100.0f, 96000.0f, 192000.0f })
        {
            auto limiter = makeLimiter (rateHz, true);
            // Output sample i carries input sample i - (W - 1), so 21 samples of delay at 44.1
            // kHz.
            const int delay = limiter->getWindowSamples() - 1;
            std::vector<double> input (2000);
            for (size_t i = 0; i < input.size(); ++i)
                input[i] = 0.5 * std::sin (0.07 * static_cast<double> (i)) * std::cos (0.0031 * static_cast<double> (i));
            auto output = input;
            limiter->processMonoBlock (output.data(), static_cast<int> (output.size()));

            for (int i = 0; i < delay; ++i)
                ASSERT_NEAR (output[static_cast<size_t> (i)], 0.0, 1e-19) << rateHz; // the cleared delay line (+1e-20)
            for (size_t i = static_cast<size_t> (delay); i < output.size(); ++i)
                ASSERT_NEAR (output[i], input[i - static_cast<size_t> (delay)] * printedCeiling, 1e-8) << rateHz << " sample " << i;
        }
    }

    /** The output after 4.5 s of a constant level: the release (100 ms) has had 45
        time constants to take back the attack's overshoot. */
    double settledOutput (double level, int numSamples = 200000)
    {
        auto limiter = makeLimiter (44100.0f, true);
        std::vector<double> constant (static_cast<size_t> (numSamples), level);
        limiter->processMonoBlock (constant.data(), numSamples);
        // Only the last sample is returned, long after the attack overshoot has been released.
        return constant.back();
    }

    TEST (Limiter, SteadyLevelsBelowFullScaleKeepTheirLevelAndLouderOnesAreScaledToIt)
    {
        EXPECT_NEAR (settledOutput (0.5), 0.5 * printedCeiling, 5e-9);
        // the envelope settles on the level itself: 3 x (1/3) x ceiling
        EXPECT_NEAR (settledOutput (3.0), printedCeiling, 5e-9);
        // The gain is computed from the absolute peak, so a negative level keeps its sign and
        // settles at -ceiling.
        EXPECT_NEAR (settledOutput (-10.0), -printedCeiling, 5e-9);
    }

    TEST (Limiter, AStepFromHalfToThreeNeverPassesTheCeiling)
    {
        for (float rateHz : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
            for (double toneHz : { 0.0, 30.0, 1000.0, 10000.0 })
            {
                auto limiter = makeLimiter (rateHz, true);
                const auto length = static_cast<size_t> (rateHz);
                std::vector<float> left (length), right (length);
                for (size_t i = 0; i < length; ++i)
                {
                    // The level steps from 0.5 to 3.0 halfway through one second of samples; a
                    // tone of 0 Hz makes it a plain DC step.
                    const double level = i < length / 2 ? 0.5 : 3.0;
                    left[i] = static_cast<float> (toneHz == 0.0 ? level : level * std::sin (twoPi * toneHz * static_cast<double> (i) / rateHz));
                    // The right channel is half the left, so the left channel alone drives the
                    // linked gain and its peak is the one measured.
                    right[i] = 0.5f * left[i];
                }
                limiter->processStereoBlock (left.data(), right.data(), static_cast<int> (length));
                float peak = 0.0f;
                for (float y : left)
                    peak = std::max (peak, std::abs (y));
                // The comparison is made against the ceiling rounded to float, because the buffers
                // are float.
                EXPECT_LE (peak, static_cast<float> (limiter->getCeiling())) << rateHz << " Hz rate, tone " << toneHz;
                EXPECT_GT (peak, 0.98f) << "and it does reach the ceiling";
            }
    }

    TEST (Limiter, OneLoudChannelReducesBothByTheSameGain)
    {
        auto limiter = makeLimiter (44100.0f, true);
        // The left channel at 3.0 sets a gain of 1/3, and the same gain applied to 0.3 leaves 0.1
        // before the ceiling scaling.
        std::vector<double> left (200000, 3.0), right (200000, 0.3); // settled as above
        limiter->processStereoBlock (left.data(), right.data(), 200000);
        EXPECT_NEAR (left.back(), printedCeiling, 5e-9);
        EXPECT_NEAR (right.back(), 0.1 * printedCeiling, 5e-9);
    }

    TEST (Limiter, OnsetsOfLoudSinesBelowFullScaleAreAttenuatedBrieflyThenPass)
    {
        // "a 0.95 sine comes out with a gain between about 0.89 and 0.93" at its onset
        for (double toneHz : { 1000.0, 5000.0 })
        {
            auto limiter = makeLimiter (44100.0f, true);
            // The output is compared with the input from W - 1 samples earlier.
            const int delay = limiter->getWindowSamples() - 1;
            std::vector<double> input (44100);
            for (size_t i = 0; i < input.size(); ++i)
                input[i] = 0.95 * std::sin (twoPi * toneHz * static_cast<double> (i) / 44100.0);
            auto output = input;
            limiter->processMonoBlock (output.data(), static_cast<int> (output.size()));

            // the smallest gain in the first 10 ms, and from 0.5 s on, once the release
            // has brought the overshooting envelope back below full scale
            const auto smallestGain = [&] (size_t from, size_t to) {
                // The result is the ratio of output to ceiling-scaled delayed input. Samples whose
                // delayed input is within 0.1 of zero are skipped, so the ratio is never taken
                // from near-zero values.
                double smallest = 1.0;
                for (size_t i = from; i < to; ++i)
                {
                    const double delayed = input[i - static_cast<size_t> (delay)];
                    if (std::abs (delayed) > 0.1)
                        smallest = std::min (smallest, output[i] / (delayed * limiter->getCeiling()));
                }
                return smallest;
            };
            // This span runs from the first delayed sample up to 441, which is the first 10 ms at
            // 44.1 kHz. At onset the average is 0, so a 0.95 peak is raised to 0.95 / 0.83466 ≈
            // 1.138 and the envelope briefly exceeds full scale.
            const double onsetGain = smallestGain (static_cast<size_t> (delay), 441);
            EXPECT_GE (onsetGain, 0.88) << toneHz;
            EXPECT_LE (onsetGain, 0.94) << toneHz;
            // From sample 22050, half a second in, the gain must be 1 again.
            EXPECT_NEAR (smallestGain (22050, output.size()), 1.0, 1e-9) << toneHz;
        }
    }

    TEST (Limiter, InactiveLeavesBuffersBitForBitAndUndelayed)
    {
        // With the switch off, stereo and then mono processing must leave the bytes exactly as
        // they were, with no delay.
        auto limiter = makeLimiter (44100.0f, false);
        std::vector<float> left (300), right (300);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = static_cast<float> (3.0 * std::sin (0.1 * static_cast<double> (i)));
            right[i] = -left[i];
        }
        const auto inLeft = left, inRight = right;
        limiter->processStereoBlock (left.data(), right.data(), 300);
        limiter->processMonoBlock (left.data(), 300);
        // memcmp compares bit patterns, so even a change in sign or rounding would fail here.
        EXPECT_EQ (std::memcmp (left.data(), inLeft.data(), left.size() * sizeof (float)), 0);
        EXPECT_EQ (std::memcmp (right.data(), inRight.data(), right.size() * sizeof (float)), 0);
    }

    TEST (Limiter, IgnoresParameterIndicesOtherThanTheSwitch)
    {
        auto limiter = makeLimiter (44100.0f, false);
        // Index 1 and index -1 are both ignored: there is still one parameter, and it still reads
        // 0.
        limiter->setParameter (1, 1.0f);
        limiter->setParameter (-1, 1.0f);
        limiter->update();
        EXPECT_EQ (limiter->getNumParameters(), 1);
        EXPECT_EQ (limiter->getParameter (0), 0.0f);
        EXPECT_FALSE (limiter->isActive());
    }

    TEST (Limiter, SwitchingOffFadesToTheUndelayedInputThenLeavesBuffersUntouched)
    {
        auto limiter = makeLimiter (44100.0f, true);
        std::vector<double> signal (3000);
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] = 2.0 * std::sin (0.02 * static_cast<double> (i));
        auto output = signal;
        // The first 500 samples are processed with the limiter on, so the delay line and envelope
        // hold state when it is switched off.
        limiter->processMonoBlock (output.data(), 500);

        limiter->setParameter (0, 0.0f);
        limiter->update();
        limiter->processMonoBlock (output.data() + 500, 1500);
        // Sample 1100 of the second block is still a mix of processed and dry signal; from sample
        // 1101 on, the output equals the undelayed input exactly.
        EXPECT_NE (output[500 + 1100], signal[500 + 1100]);
        for (size_t i = 500 + 1101; i < 2000; ++i)
            ASSERT_EQ (output[i], signal[i]) << "dry after exactly 1102 samples: " << i;
        EXPECT_FALSE (limiter->isActive());

        // Once the fade has finished, later blocks are not touched at all.
        limiter->processMonoBlock (output.data() + 2000, 1000);
        for (size_t i = 2000; i < 3000; ++i)
            ASSERT_EQ (output[i], signal[i]);
    }

    TEST (Limiter, SwitchingOnThroughUpdateStartsFromAClearedDelayLine)
    {
        auto limiter = makeLimiter (44100.0f, true);
        std::vector<double> loud (5000, 2.0);
        // The loud run fills the delay line with 2.0. Switching off and processing 5000 more
        // samples then finishes the 1102-sample fade.
        limiter->processMonoBlock (loud.data(), 5000);
        limiter->setParameter (0, 0.0f);
        limiter->update();
        limiter->processMonoBlock (loud.data(), 5000);
        ASSERT_FALSE (limiter->isActive());

        // Switching back on must start from a cleared delay line, not from the stale 2.0 samples.
        limiter->setParameter (0, 1.0f);
        limiter->update();
        std::vector<double> quiet (1102, 0.25);
        limiter->processMonoBlock (quiet.data(), 1102);
        // while the delay fills, the processed part is the cleared line: only the
        // fading dry share of 0.25 is heard
        for (size_t i = 0; i < 21; ++i)
            ASSERT_NEAR (quiet[i], (1.0 - static_cast<double> (i + 1) / 1102.0) * 0.25, 1e-12) << i;
        // After 1102 samples the fade has ended and the output is the limited signal alone.
        EXPECT_NEAR (quiet.back(), 0.25 * printedCeiling, 5e-9) << "fully processed after the fade";
    }

    TEST (Limiter, ANewLimiterRunsWithItsConstructionSettings)
    {
        // no setSampleRate and no reset: 44.1 kHz constants and the 220-sample fade
        HalvorinLimiter3 limiter;
        // Without setSampleRate, the object uses the 44.1 kHz window and release coefficient, with
        // the switch off.
        EXPECT_EQ (limiter.getWindowSamples(), 22);
        EXPECT_NEAR (limiter.getReleaseCoefficient(), 0.99977327, 5e-9);
        EXPECT_FALSE (limiter.isActive());

        limiter.setParameter (0, 1.0f);
        limiter.update();
        std::vector<double> signal (400, 0.5);
        limiter.processMonoBlock (signal.data(), 400);
        // The first update after construction turns the limiter on at once, with no fade, so every
        // sample already carries the ceiling.
        EXPECT_NEAR (signal.back(), 0.5 * printedCeiling, 5e-9) << "first update: fully on at once";

        limiter.setParameter (0, 0.0f);
        limiter.update();
        std::vector<double> fading (400, 0.5);
        limiter.processMonoBlock (fading.data(), 400);
        // The constructor's fade is 220 samples long: index 218 is still mixed and index 219 is
        // already dry.
        EXPECT_NE (fading[218], 0.5);
        EXPECT_EQ (fading[219], 0.5) << "dry after the constructor's 220-sample fade";
        EXPECT_FALSE (limiter.isActive());
    }

    /** The limiter's sample steps written plainly: the window maximum and the
        envelope's moving average recomputed over the whole window every sample.
        The module keeps both incrementally; its output must not differ from this
        beyond float rounding. */
    class PlainLimiter
    {
    public:
        // The constants come through the module's getters, so the reference follows whatever rate
        // the limiter was set to.
        explicit PlainLimiter (const HalvorinLimiter3& constants)
            : w (constants.getWindowSamples()), attack (constants.getAttackCoefficient()),
              release (constants.getReleaseCoefficient()), lookAhead (constants.getLookAheadFactor()),
              ceiling (constants.getCeiling())
        {
        }

        void process (float& l, float& r)
        {
            // The float value 1e-20, widened to double, is added to each input before storage, so
            // even silence stores a nonzero sample.
            constexpr double offset = static_cast<double> (1e-20f);
            // The buffers are rings of 128 entries indexed by p & 127. The largest window in the
            // band table is 96, so every read falls within the last 128 writes, and the early
            // negative indices land on zeroed entries.
            const auto at = [] (int p) { return static_cast<size_t> (p & 127); };
            delayL[at (n)] = l + offset;
            delayR[at (n)] = r + offset;
            const double p = std::max (std::abs (delayL[at (n)]), std::abs (delayR[at (n)]));
            // The look-ahead peak is p raised by how far it exceeds the average. With average 0
            // and p = 0.95 it gives 1.138; once the average equals p, the result is p.
            peaks[at (n)] = std::max (p, (p - lookAhead * average) / (1.0 - lookAhead));
            double m = 0.0;
            // The maximum is recomputed over the last w peaks on every sample, which is the plain
            // sum that the module keeps incrementally.
            for (int age = 0; age < w; ++age)
                m = std::max (m, peaks[at (n - age)]);
            // The attack coefficient is used while the window maximum is above the average;
            // otherwise the release coefficient is used.
            const double k = m > average ? attack : release;
            envelope[at (n)] = k * envelope[at (n - 1)] + (1.0 - k) * m;
            double sum = 0.0;
            for (int age = 0; age < w; ++age)
                sum += envelope[at (n - age)];
            average = sum / w;
            // The gain stays at 1 until the average passes full scale. At a settled average of 3
            // it is 1/3.
            const double gain = std::min (1.0, 1.0 / average);
            // This reads the sample written w - 1 steps ago, which is the delay the other tests
            // expect.
            l = static_cast<float> (gain * delayL[at (n - w + 1)] * ceiling);
            r = static_cast<float> (gain * delayR[at (n - w + 1)] * ceiling);
            ++n;
        }

    private:
        int w;
        double attack, release, lookAhead, ceiling;
        // The buffers start at zero, like the module's cleared delay line after reset.
        std::array<double, 128> delayL {}, delayR {}, peaks {}, envelope {};
        double average = 0.0;
        int n = 0;
    };

    TEST (Limiter, IncrementalWindowMaximumAndAverageMatchThePlainSumsWithinFloatRounding)
    {
        // bursts far above full scale, falling and rising ramps (the window maximum
        // leaving every sample), steady levels and silence, at three window lengths
        std::vector<float> left (30000), right (30000);
        for (size_t i = 0; i < left.size(); ++i)
        {
            const double t = static_cast<double> (i);
            // In even 3000-sample segments, a burst starts at 4.0 and decays with a 900-sample
            // time constant, reaching about 1.47 at sample 900. Odd segments hold 0.3.
            const double burst = (i / 3000) % 2 == 0 ? 4.0 * std::exp (-t / 900.0 + std::floor (t / 3000.0) * 3000.0 / 900.0) : 0.3;
            // Everything after sample 26000 is zero, so the run ends with the release into
            // silence.
            left[i] = static_cast<float> (burst * std::sin (0.05 * t) * (i > 26000 ? 0.0 : 1.0));
            right[i] = static_cast<float> (0.8 * std::sin (0.003 * t) * std::sin (0.2 * t) * (i > 26000 ? 0.0 : 1.0));
        }
        for (const float rateHz : { 44100.0f, 96000.0f, 192000.0f })
            for (const bool stereo : { true, false })
            {
                auto limiter = makeLimiter (rateHz, true);
                PlainLimiter plain (*limiter);
                auto l = left, r = right;
                // Mono processing is checked against a reference fed zero on the right channel.
                auto expectedL = left, expectedR = stereo ? right : std::vector<float> (left.size(), 0.0f);
                for (size_t i = 0; i < l.size(); ++i)
                    plain.process (expectedL[i], expectedR[i]);
                // Blocks of 100 make the module carry its window and envelope state across calls.
                for (size_t start = 0; start < l.size(); start += 100)
                {
                    if (stereo)
                        limiter->processStereoBlock (l.data() + start, r.data() + start, 100);
                    else
                        limiter->processMonoBlock (l.data() + start, 100);
                }

                int differing = 0;
                for (size_t i = 0; i < l.size(); ++i)
                {
                    // One ulp at the expected value's magnitude is the largest difference allowed
                    // for each sample.
                    const float oneUlp = std::nextafter (std::abs (expectedL[i]), 2.0f) - std::abs (expectedL[i]);
                    ASSERT_LE (std::abs (l[i] - expectedL[i]), oneUlp) << i << " at " << rateHz << (stereo ? " stereo" : " mono");
                    if (stereo)
                    {
                        const float oneUlpRight = std::nextafter (std::abs (expectedR[i]), 2.0f) - std::abs (expectedR[i]);
                        ASSERT_LE (std::abs (r[i] - expectedR[i]), oneUlpRight) << i << " at " << rateHz;
                    }
                    differing += l[i] != expectedL[i] ? 1 : 0;
                }
                // Fewer than 1% of the 30000 samples, so under 300, may differ at all.
                EXPECT_LT (differing, static_cast<int> (l.size()) / 100) << "float rounding, not a different algorithm";
            }
    }

} // namespace
} // namespace halvorin
