/*
 * Checks the seven-band equaliser HalvorinGeq7Band6 and its BiquadPeak and BiquadHighShelf bands.
 * It covers their coefficients, gains measured at band centres and at half the sample rate, the
 * glide to new coefficients, the fade when switched off, buffers left untouched while inactive,
 * decay without denormals, and bit-exact agreement of the equaliser's block loop with the bands
 * run one by one. Parameter 0 is the switch, and parameters 1 to 7 are the six peaks and the
 * shelf, so band k of getBand is parameter k + 1. A position of 0.5 is flat, and 0 and 1 give -15
 * and +15 dB. Tests start from makeEqualiser, change parameters and then call update or
 * updateBand.
 */
#include "MeasuredResponse.h"

#include "dsp/BiquadHighShelf.h"
#include "dsp/BiquadPeak.h"
#include "dsp/HalvorinGeq7Band6.h"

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
    using test::measuredGainDb;

    // These are the centres of the six peaking bands, in the order of parameters 1 to 6 and of
    // getBand 0 to 5.
    constexpr double bandCentresHz[] = { 62.5, 125.0, 250.0, 500.0, 1000.0, 2000.0 };

    // A gain position of 0.8, Q 1.414 and 1 kHz at 44100 Hz must give these coefficients within
    // half a unit in the seventh digit. a1 must equal b1 exactly. b0 surviving a round trip
    // through float shows that it holds a single-precision value.
    TEST (BiquadPeak, CoefficientsMatchTheSinglePrecisionCookbookDesign)
    {
        BiquadPeak band;
        band.setSampleRate (44100.0f);
        band.setBandGain (0.8f);
        band.setBandQ (1.414f);
        band.setBandFrequency (1000.0f);
        band.update();

        // printed to seven significant digits
        const auto& c = band.getCoefficients();
        EXPECT_NEAR (c.b0, 1.052805, 5e-7 * 1.052805);
        EXPECT_NEAR (c.b1, -1.922244, 5e-7 * 1.922244);
        EXPECT_EQ (c.a1, c.b1);
        EXPECT_NEAR (c.b2, 0.8891151, 5e-7 * 0.8891151);
        EXPECT_NEAR (c.a2, 0.9419205, 5e-7 * 0.9419205);
        EXPECT_EQ (static_cast<double> (static_cast<float> (c.b0)), c.b0) << "computed in single precision";
    }

    // At position 0.5, b0 is exactly 1 and the numerator equals the denominator, so the band is an
    // exact identity. This is checked for the peak and for the shelf, which is driven through a
    // BiquadPeak pointer, at four frequencies. Each design starts from initialise.
    TEST (BiquadPeak, MiddlePositionGivesAnExactlyFlatBandForPeakAndShelf)
    {
        BiquadPeak peak;
        BiquadHighShelf shelf;
        for (BiquadPeak* band : { &peak, static_cast<BiquadPeak*> (&shelf) })
            for (float hz : { 62.5f, 1000.0f, 4000.0f, 15000.0f })
            {
                band->initialise();
                band->setBandGain (0.5f);
                band->setBandQ (band == &peak ? 1.414f : 0.707f);
                band->setBandFrequency (hz);
                band->update();
                const auto& c = band->getCoefficients();
                EXPECT_EQ (c.b0, 1.0) << band->getName() << " " << hz;
                EXPECT_EQ (c.b1, c.a1) << band->getName() << " " << hz;
                EXPECT_EQ (c.b2, c.a2) << band->getName() << " " << hz;
            }
    }

    // Before any update, a band outputs zero on both channels, whatever the input.
    TEST (BiquadPeak, IsSilentUntilItsFirstDesignAndHasItsName)
    {
        BiquadPeak peak;
        BiquadHighShelf shelf;
        EXPECT_STREQ (peak.getName(), "BiquadPeak");
        EXPECT_STREQ (shelf.getName(), "BiquadHighShelf");
        double l = 1.0, r = -1.0;
        peak.processStereoSample (l, r);
        EXPECT_EQ (l, 0.0);
        EXPECT_EQ (r, 0.0);
    }

    // The glide lasts 1024 samples at 32000 Hz, 2048 at 44100, 4096 at 96000 and 8192 at 192000.
    // The first update sets the current coefficients straight to the target. After the second
    // update, rampSamples - 1 samples leave exactly one step, distance / rampSamples, still to go.
    // One more sample, mono here, ends the glide. At 44100 Hz, for example, the remaining gap is
    // distance / 2048.
    TEST (BiquadPeak, FirstDesignJumpsAndLaterDesignsGlideOverTheRateBandsRamp)
    {
        struct Case
        {
            float rateHz;
            int rampSamples;
        };
        for (auto c : { Case { 32000.0f, 1024 }, Case { 44100.0f, 2048 }, Case { 96000.0f, 4096 }, Case { 192000.0f, 8192 } })
        {
            BiquadPeak band;
            band.setSampleRate (c.rateHz);
            band.setBandGain (0.2f);
            band.update();
            EXPECT_EQ (band.getCoefficients().b0, band.getTargetCoefficients().b0) << "first design jumps";

            band.setBandGain (0.9f);
            band.update();
            // The distance is taken right after the update, before any sample has moved the
            // coefficients.
            const double distance = band.getTargetCoefficients().b0 - band.getCoefficients().b0;
            for (int i = 0; i < c.rampSamples - 1; ++i)
            {
                double l = 0.0, r = 0.0;
                band.processStereoSample (l, r);
            }
            // one step (distance / length) short; rounding of the sum stays far below it
            EXPECT_NEAR (band.getTargetCoefficients().b0 - band.getCoefficients().b0, distance / c.rampSamples, 1e-9) << c.rateHz;
            double x = 0.0;
            band.processMonoSample (x);
            EXPECT_FALSE (band.isRamping()) << c.rateHz;
            EXPECT_NEAR (band.getCoefficients().b0, band.getTargetCoefficients().b0, 1e-12) << c.rateHz;
        }
    }

    /** A prepared equaliser with every band flat and the switch as given. */
    std::unique_ptr<HalvorinGeq7Band6> makeEqualiser (float rateHz, bool on)
    {
        // reset comes before the parameters, and a single update designs all the bands from the
        // positions just set.
        auto eq = std::make_unique<HalvorinGeq7Band6>();
        eq->setSampleRate (rateHz);
        eq->reset();
        eq->setParameter (0, on ? 1.0f : 0.0f);
        for (int k = 1; k <= 7; ++k)
            eq->setParameter (k, 0.5f);
        eq->update();
        return eq;
    }

    // Measures one frequency with one parameter moved away from flat; the rate defaults to 44100
    // Hz.
    double equaliserGainDb (int parameterIndex, float position, double frequencyHz, float rateHz = 44100.0f)
    {
        auto eq = makeEqualiser (rateHz, true);
        eq->setParameter (parameterIndex, position);
        eq->update();
        return measuredGainDb ([&eq] (double* block, int n) { eq->processMonoBlock (block, n); }, frequencyHz, rateHz);
    }

    /** The equaliser's gain at half the sample rate, from an alternating input. */
    double equaliserNyquistGainDb (int parameterIndex, float position, float rateHz)
    {
        auto eq = makeEqualiser (rateHz, true);
        eq->setParameter (parameterIndex, position);
        eq->update();
        // An alternating ±1 input is a sine at exactly half the rate. After 8000 samples, the
        // magnitude of the last output is the gain there; for example, +15 dB shows as about 5.62.
        std::vector<double> alternating (8000);
        for (size_t i = 0; i < alternating.size(); ++i)
            alternating[i] = i % 2 == 0 ? 1.0 : -1.0;
        eq->processMonoBlock (alternating.data(), static_cast<int> (alternating.size()));
        return 20.0 * std::log10 (std::abs (alternating.back()));
    }

    // Positions 1, 0 and 0.75 must give +15, -15 and +7.5 dB at each band's centre, so the gain is
    // linear in dB across the position.
    TEST (GraphicEqualiser, EachPeakingBandSpansPlusMinusFifteenDecibelsAtItsCentre)
    {
        for (int band = 0; band < 6; ++band)
        {
            // The cookbook peak is exact at its centre; 0.02 dB covers the
            // single-precision coefficients and the measurement.
            EXPECT_NEAR (equaliserGainDb (band + 1, 1.0f, bandCentresHz[band]), 15.0, 0.02) << bandCentresHz[band];
            EXPECT_NEAR (equaliserGainDb (band + 1, 0.0f, bandCentresHz[band]), -15.0, 0.02) << bandCentresHz[band];
            EXPECT_NEAR (equaliserGainDb (band + 1, 0.75f, bandCentresHz[band]), 7.5, 0.02) << bandCentresHz[band];
        }
    }

    TEST (GraphicEqualiser, ShelfLiftsOrCutsTheTopByFifteenDecibels)
    {
        for (float rateHz : { 44100.0f, 96000.0f })
        {
            // The shelf (parameter 7) gives ±15 dB at half the rate for both rates. At full lift
            // it leaves 100 Hz within 0.05 dB and gives 7.5 ± 1.5 dB at 4 kHz.
            EXPECT_NEAR (equaliserNyquistGainDb (7, 1.0f, rateHz), 15.0, 0.01) << rateHz;
            EXPECT_NEAR (equaliserNyquistGainDb (7, 0.0f, rateHz), -15.0, 0.01) << rateHz;
        }
        EXPECT_NEAR (equaliserGainDb (7, 1.0f, 100.0), 0.0, 0.05) << "the shelf leaves the lows";
        EXPECT_NEAR (equaliserGainDb (7, 1.0f, 4000.0), 7.5, 1.5) << "half the lift around the shelf frequency";
    }

    TEST (GraphicEqualiser, PassesTheSignalUnchangedWithEveryBandFlat)
    {
        // All seven bands are flat and the equaliser is on, so the float stereo output must stay
        // within 1e-6 of the input.
        auto eq = makeEqualiser (48000.0f, true);
        std::vector<float> left (4096), right (4096);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = static_cast<float> (0.8 * std::sin (0.013 * static_cast<double> (i)) + 0.1 * std::sin (1.7 * static_cast<double> (i)));
            right[i] = static_cast<float> (0.5 * std::cos (0.29 * static_cast<double> (i)));
        }
        const auto inLeft = left, inRight = right;
        eq->processStereoBlock (left.data(), right.data(), static_cast<int> (left.size()));
        for (size_t i = 0; i < left.size(); ++i)
        {
            // seven flat bands cancel to rounding; the float output rounds once more
            ASSERT_NEAR (left[i], inLeft[i], 1e-6f) << i;
            ASSERT_NEAR (right[i], inRight[i], 1e-6f) << i;
        }
    }

    TEST (GraphicEqualiser, ABandMoveWhileRunningGlidesOnlyThatBandOverTheRamp)
    {
        auto eq = makeEqualiser (44100.0f, true);
        std::vector<double> block (4096, 0.0);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = std::sin (0.05 * static_cast<double> (i));
        // The first 1000 samples run with the bands at rest, before any move.
        eq->processMonoBlock (block.data(), 1000);

        std::vector<BiquadPeak::Coefficients> before;
        for (int band = 0; band < 7; ++band)
            before.push_back (eq->getBand (band).getCoefficients());

        // Moving parameter 5 changes band 4, the 1 kHz band. The distance must exceed 0.01 so that
        // the glide is large enough to observe.
        eq->setParameter (5, 0.9f); // the 1 kHz band
        eq->updateBand (5);
        EXPECT_EQ (eq->getParameter (5), 0.9f);
        const auto target = eq->getBand (4).getTargetCoefficients();
        const double startDistance = std::abs (target.b0 - before[4].b0);
        ASSERT_GT (startDistance, 0.01);

        // After 2047 of the 2048 glide samples, every other band must be unchanged exactly, and
        // band 4 must be one step short of its target.
        eq->processMonoBlock (block.data(), 2047);
        for (int band : { 0, 1, 2, 3, 5, 6 })
        {
            EXPECT_EQ (eq->getBand (band).getCoefficients().b0, before[static_cast<size_t> (band)].b0) << band;
            EXPECT_EQ (eq->getBand (band).getCoefficients().a2, before[static_cast<size_t> (band)].a2) << band;
        }
        // one step of 1/2048 of the distance is left one sample before the end
        EXPECT_NEAR (std::abs (eq->getBand (4).getCoefficients().b0 - target.b0), startDistance / 2048.0, 1e-9);

        eq->processMonoBlock (block.data(), 1);
        EXPECT_FALSE (eq->getBand (4).isRamping()) << "2048 samples at 44.1 kHz";
        EXPECT_NEAR (eq->getBand (4).getCoefficients().b0, target.b0, 1e-12);
    }

    // The first update switches the equaliser on with only the 1 kHz band at full lift. The output
    // must match a lone band designed the same way within 1e-12 from sample 0, so there is no
    // fade-in or glide at this first switch-on.
    TEST (GraphicEqualiser, SwitchedOnByTheFirstUpdateProcessesFromTheFirstSample)
    {
        auto eq = std::make_unique<HalvorinGeq7Band6>();
        eq->setSampleRate (44100.0f);
        eq->reset();
        eq->setParameter (0, 1.0f);
        for (int k = 1; k <= 7; ++k)
            eq->setParameter (k, k == 5 ? 1.0f : 0.5f);
        eq->update();

        // reference: the 1 kHz band alone; the flat bands pass the signal to rounding
        BiquadPeak reference;
        reference.setSampleRate (44100.0f);
        reference.setBandGain (1.0f);
        reference.setBandQ (1.414f);
        reference.setBandFrequency (1000.0f);
        reference.update();

        std::vector<double> signal (300);
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] = std::sin (2.0 * test::twoPi * static_cast<double> (i) * 1000.0 / 44100.0);
        auto expected = signal;
        for (auto& x : expected)
            reference.processMonoSample (x);
        eq->processMonoBlock (signal.data(), static_cast<int> (signal.size()));
        for (size_t i = 0; i < signal.size(); ++i)
            ASSERT_NEAR (signal[i], expected[i], 1e-12) << i;
    }

    // The fade lasts rate × 0.025 samples: 1102 at 44100 Hz, 1200 at 48000 and 2400 at 96000.
    // Switched off at sample 100, the output must equal the dry input bit for bit from sample 100
    // + fade - 1 on, and still differ one sample earlier. After that the equaliser is inactive.
    TEST (GraphicEqualiser, SwitchingOffFadesToDryOverTwentyFiveMillisecondsThenLeavesBuffersUntouched)
    {
        for (float rateHz : { 44100.0f, 48000.0f, 96000.0f })
        {
            auto eq = makeEqualiser (rateHz, true);
            // Band 1 at full lift makes the wet signal differ from the dry, so the end of the fade
            // can be seen.
            eq->setParameter (1, 1.0f);
            eq->update();

            const int fadeSamples = static_cast<int> (rateHz * 0.025f);
            std::vector<float> left (static_cast<size_t> (fadeSamples + 500)), right (left.size());
            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = static_cast<float> (std::sin (0.01 * static_cast<double> (i)));
                right[i] = -left[i];
            }
            eq->processStereoBlock (left.data(), right.data(), 100);

            eq->setParameter (0, 0.0f);
            eq->update();
            // These copies are taken before the block is processed and serve as the dry reference.
            const auto dryLeft = left, dryRight = right;
            const int blockSize = static_cast<int> (left.size()) - 100;
            eq->processStereoBlock (left.data() + 100, right.data() + 100, blockSize);

            const size_t firstDry = 100 + static_cast<size_t> (fadeSamples) - 1;
            EXPECT_NE (left[firstDry - 1], dryLeft[firstDry - 1]) << rateHz << ": still fading one sample before";
            for (size_t i = firstDry; i < left.size(); ++i)
            {
                ASSERT_EQ (left[i], dryLeft[i]) << rateHz << " sample " << i;
                ASSERT_EQ (right[i], dryRight[i]) << rateHz << " sample " << i;
            }
            EXPECT_FALSE (eq->isActive()) << rateHz;

            // inactive: bit for bit untouched, including a signal that would ring
            std::vector<float> after (256, 0.0f);
            after[0] = 1.0f;
            const auto untouched = after;
            // An impulse, which any band would ring after, must pass through unchanged; memcmp
            // checks every bit of it.
            eq->processMonoBlock (after.data(), 256);
            EXPECT_EQ (std::memcmp (after.data(), untouched.data(), after.size() * sizeof (float)), 0);
        }
    }

    TEST (GraphicEqualiser, SwitchedOffAtResetLeavesBuffersUntouchedAndIgnoresUnknownIndices)
    {
        // The switch is off from the start. Indices 8 and -1 must leave every stored parameter as
        // it was.
        auto eq = makeEqualiser (44100.0f, false);
        EXPECT_STREQ (eq->getName(), "Halvorin Geq 7 Band 6");
        eq->setParameter (8, 0.3f);
        eq->setParameter (-1, 0.3f);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (eq->getParameter (k), k == 0 ? 0.0f : 0.5f);

        std::vector<double> left (100, 0.25), right (100, -0.25);
        eq->processStereoBlock (left.data(), right.data(), 100);
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_EQ (left[i], 0.25);
            ASSERT_EQ (right[i], -0.25);
        }
    }

    // Parameter 3 (band 2, 250 Hz) is stored while the equaliser is off. Switching on must give
    // band 2's current coefficients equal to a freshly designed 250 Hz band at position 0, so
    // there is no glide from the old setting.
    TEST (GraphicEqualiser, SwitchingOnAppliesTheGainsStoredWhileOffAtOnce)
    {
        auto eq = makeEqualiser (44100.0f, false);
        eq->setParameter (3, 0.0f); // stored while off
        eq->setParameter (0, 1.0f);
        eq->update();

        BiquadPeak reference;
        reference.setBandGain (0.0f);
        reference.setBandQ (1.414f);
        reference.setBandFrequency (250.0f);
        reference.update();
        EXPECT_EQ (eq->getBand (2).getCoefficients().b0, reference.getCoefficients().b0);
        EXPECT_EQ (eq->getBand (2).getCoefficients().a2, reference.getCoefficients().a2);
    }

    // A loud constant input leaves state in the bands through the fade-out. After switching on
    // again, silence must come out as exact zeros, which holds only if the histories were cleared
    // when the switch went on.
    TEST (GraphicEqualiser, SwitchingOnAgainStartsFromClearedHistories)
    {
        auto eq = makeEqualiser (44100.0f, true);
        eq->setParameter (1, 1.0f);
        eq->update();
        std::vector<double> loud (3000, 0.9);
        eq->processMonoBlock (loud.data(), 100);
        eq->setParameter (0, 0.0f);
        eq->update();
        eq->processMonoBlock (loud.data() + 100, 2900); // fades out; the bands keep ringing state
        ASSERT_FALSE (eq->isActive());

        eq->setParameter (0, 1.0f);
        eq->update();
        std::vector<double> silence (500, 0.0);
        eq->processMonoBlock (silence.data(), 500);
        for (double y : silence)
            ASSERT_EQ (y, 0.0);
    }

    // Bands alternate between full cut and full lift. 480 samples of sine are followed by zeros
    // for 400 blocks of 4800 samples at 48000 Hz. Any subnormal output on either channel fails the
    // test.
    TEST (GraphicEqualiser, DecaysIntoSilenceWithoutEverProducingDenormals)
    {
        auto eq = makeEqualiser (48000.0f, true);
        for (int k = 1; k <= 7; ++k)
            eq->setParameter (k, k % 2 == 0 ? 1.0f : 0.0f);
        eq->update();

        std::vector<double> left (4800, 0.0), right (4800, 0.0);
        for (size_t i = 0; i < 480; ++i)
            left[i] = right[i] = std::sin (0.01 * static_cast<double> (i));
        int denormals = 0;
        for (int block = 0; block < 400; ++block) // 40 s, long enough for the 62.5 Hz band to decay fully
        {
            eq->processStereoBlock (left.data(), right.data(), 4800);
            for (size_t i = 0; i < left.size(); ++i)
                denormals += (std::fpclassify (left[i]) == FP_SUBNORMAL) + (std::fpclassify (right[i]) == FP_SUBNORMAL);
            std::fill (left.begin(), left.end(), 0.0);
            std::fill (right.begin(), right.end(), 0.0);
        }
        EXPECT_EQ (denormals, 0);
    }

    /** The seven bands of the equaliser as separate modules in series, each on its
        own per-sample path: what the equaliser's block loop must reproduce. */
    struct BandsInSeries
    {
        // The peaks sit at indices 0 to 5 and the shelf at index 6, matching the equaliser's band
        // order through at().
        std::array<BiquadPeak, 6> peaks;
        BiquadHighShelf shelf;

        // Each band gets the equaliser's settings: Q 1.414 for the peaks and 0.707 for the shelf,
        // the centres or 4 kHz, and the given position. The band is then cleared and designed.
        BandsInSeries (float rateHz, const std::array<float, 7>& positions)
        {
            for (int i = 0; i < 7; ++i)
            {
                BiquadPeak& band = at (i);
                band.setSampleRate (rateHz);
                band.initialise();
                band.setBandQ (i < 6 ? 1.414f : 0.707f);
                band.setBandFrequency (i < 6 ? static_cast<float> (bandCentresHz[i]) : 4000.0f);
                band.setBandGain (positions[static_cast<size_t> (i)]);
                band.clear();
                band.update();
            }
        }

        BiquadPeak& at (int i) { return i < 6 ? peaks[static_cast<size_t> (i)] : shelf; }
    };

    TEST (GraphicEqualiser, BlockLoopComputesExactlyWhatTheBandsComputeOneByOne)
    {
        // resting bands run in the equaliser's own loop; a band move makes it fall
        // back to the per-band path while the ramp lasts: both must match the bands
        // run one by one, bit for bit, stereo and mono. Blocks of one to three
        // samples among the long ones cover the ends of the mono loop, which
        // starts and finishes its second lane a few samples after the first.
        constexpr float rateHz = 48000.0f;
        // One cycle of block sizes covers 401 samples. Seven cycles end at 2807, and the next
        // start, 3007, is the first at or past 3000, so the move happens there.
        const std::array<int, 6> blockSizes { 200, 1, 2, 3, 131, 64 };
        std::vector<size_t> blockStarts;
        for (size_t start = 0, k = 0; start < 12000; start += static_cast<size_t> (blockSizes[k++ % blockSizes.size()]))
            blockStarts.push_back (start);
        // A start at or past 3000 always exists because the starts run up to 12000.
        const size_t moveAt = *std::find_if (blockStarts.begin(), blockStarts.end(), [] (size_t start) { return start >= 3000; });

        // The positions are off 0.5, so no band is an identity and every band's arithmetic shows
        // in the result.
        const std::array<float, 7> positions { 0.313f, 0.299f, 0.435f, 0.393f, 0.543f, 0.5f, 0.9f };
        for (const bool stereo : { true, false })
        {
            HalvorinGeq7Band6 eq;
            eq.setSampleRate (rateHz);
            eq.reset();
            eq.setParameter (0, 1.0f);
            for (int i = 0; i < 7; ++i)
                eq.setParameter (i + 1, positions[static_cast<size_t> (i)]);
            eq.update();
            BandsInSeries reference (rateHz, positions);

            std::vector<float> left (12000), right (12000);
            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = static_cast<float> (0.5 * std::sin (0.013 * static_cast<double> (i)) + 0.3 * std::sin (0.41 * static_cast<double> (i)));
                right[i] = static_cast<float> (0.4 * std::sin (0.029 * static_cast<double> (i)));
            }
            auto expectedLeft = left, expectedRight = right;
            // The reference runs sample by sample in double through all seven bands and rounds to
            // float only at the end. It applies the band 2 move before processing sample moveAt,
            // which is the same sample where the equaliser's block at moveAt begins after its
            // updateBand(3).
            for (size_t i = 0; i < left.size(); ++i)
            {
                if (i == moveAt) // a band move while running, over a 2048-sample ramp
                {
                    reference.at (2).setBandGain (0.9f);
                    reference.at (2).update();
                }
                double l = expectedLeft[i], r = expectedRight[i];
                for (int b = 0; b < 7; ++b)
                {
                    if (stereo)
                        reference.at (b).processStereo (l, r);
                    else
                        reference.at (b).processMono (l);
                }
                expectedLeft[i] = static_cast<float> (l);
                expectedRight[i] = static_cast<float> (r);
            }

            for (size_t k = 0; k < blockStarts.size(); ++k)
            {
                const size_t start = blockStarts[k];
                // Each block runs to the next start, and the last block runs to the end of the
                // signal.
                const int n = static_cast<int> ((k + 1 < blockStarts.size() ? blockStarts[k + 1] : left.size()) - start);
                if (start == moveAt)
                {
                    eq.setParameter (3, 0.9f);
                    eq.updateBand (3);
                }
                if (stereo)
                    eq.processStereoBlock (left.data() + start, right.data() + start, n);
                else
                    eq.processMonoBlock (left.data() + start, n);
            }
            // Exact vector equality requires bit-exact agreement at every sample, both while
            // resting and during the glide.
            EXPECT_EQ (left, expectedLeft) << (stereo ? "stereo" : "mono");
            if (stereo)
            {
                EXPECT_EQ (right, expectedRight);
            }
        }
    }

} // namespace
} // namespace halvorin
