/*
 * Tests the tone-circuit filter classes in three layers. The first compares the analog prototype
 * each class computes from its control positions with reference polynomials, and checks the
 * mid-frequency taper and pot resistance functions. The second measures steady-state gains with
 * measuredGainDb on freshly prepared filters, whose controls are set by small lambda builders and
 * applied before the first update. centreHz scans a log grid for the largest deviation from 0 dB.
 * The third checks the control flow: setters act only at update, the first update takes effect at
 * once, and later updates glide over a ramp.
 */
#include "MeasuredResponse.h"

#include "dsp/HalvorinContour1.h"
#include "dsp/HalvorinContour2.h"
#include "dsp/HalvorinContour3.h"
#include "dsp/HalvorinGain1.h"
#include "dsp/HalvorinLowHigh1.h"
#include "dsp/HalvorinLowHigh2.h"
#include "dsp/HalvorinLowHigh3.h"
#include "dsp/HalvorinLowHighBoost3.h"
#include "dsp/HalvorinMidHigh.h"
#include "dsp/HalvorinMidLow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace halvorin
{
namespace
{
    using test::measuredGainDb;

    /** Compares polynomial coefficients with numbers printed to a given number of
        significant digits; a printed 0 must be an exact 0. */
    void expectCoefficients (const double* actual, const std::vector<double>& printed, double relativeTolerance,
                             const std::string& what)
    {
        // Only the printed entries are compared, so actual must hold at least printed.size()
        // values. The tolerance scales with each printed value's size.
        for (size_t k = 0; k < printed.size(); ++k)
        {
            // A printed 0 marks a term the circuit lacks, so no tolerance applies there.
            if (printed[k] == 0.0)
                EXPECT_EQ (actual[k], 0.0) << what << " coefficient " << k;
            else
                EXPECT_NEAR (actual[k], printed[k], relativeTolerance * std::abs (printed[k])) << what << " coefficient " << k;
        }
    }

    template <int Order>
    void expectPrototype (const AnalogPrototype<Order>& prototype, const std::vector<double>& p, const std::vector<double>& q,
                          double relativeTolerance, const std::string& what)
    {
        // ASSERT returns from this helper on a size mismatch, so the comparisons below never read
        // past the vectors.
        ASSERT_EQ (p.size(), static_cast<size_t> (Order + 1));
        ASSERT_EQ (q.size(), static_cast<size_t> (Order + 1));
        expectCoefficients (prototype.denominator.data(), p, relativeTolerance, what + " p");
        expectCoefficients (prototype.numerator.data(), q, relativeTolerance, what + " q");
    }

    // The reference polynomials are printed with seven significant digits; half a
    // unit in the last printed place is at most 5e-7 of the value.
    constexpr double sevenDigits = 5e-7;

    TEST (ToneFilterPrototypes, MatchTheCircuitAnalysisAtPrintedSettings)
    {
        // Each call passes the control positions (and, for the high mid, a sample rate) and
        // compares all five denominator and numerator terms within the seven-digit tolerance.
        expectPrototype (HalvorinMidLow::analogPrototype (0.5, 0.5), { 54000, 1069.224, 0.6798108, 9.443035e-5, 9.668169e-11 },
                         { 0, -1034, -0.6738364, -9.327471e-5, 0 }, sevenDigits, "mid low 0.5/0.5");
        expectPrototype (HalvorinMidHigh::analogPrototype (1.0, 0.0, 44100.0f), { 54000, 1070.865, 0.2320507, 0.0001053621, 1.08187e-10 },
                         { 0, -1034, -1.185047, -0.0001046296, 0 }, sevenDigits, "mid high 1/0");
        expectPrototype (HalvorinLowHigh1::analogPrototype (0.5, 0.5), { 5.71284e11, 3.278713e10, 3.039465e7, 4984.351, 0.09606156 },
                         { 0, -3.0992e10, -3.273366e7, -6954.413, 0 }, sevenDigits, "low/high 1 0.5/0.5");
        // Contour 2's denominator is entirely negative and its numerator lacks the s^6 term, so
        // the top-term gain is 0.
        expectPrototype (HalvorinContour2::analogPrototype (0.5),
                         { -47000, -1739.141, -17.07582194, -0.02193484014, -1.496995827e-6, -1.94188048e-11, -6.04687571e-17 },
                         { 47000, 1268.92, 19.41845, 0.01421822, 1.669805e-6, 1.093201e-11, 0 }, sevenDigits, "contour 2 0.5");
        // Printed with ten significant digits; the printed q1 is three units off in its
        // last digit (the table's terms sum to -5.24154697488e12), hence 1e-9.
        expectPrototype (HalvorinLowHighBoost3::analogPrototype (1.0, 1.0),
                         { 3.418122e14, 1.207726946e12, 5725283751, 115271.7034 },
                         { -4.592652e14, -5.241546972e12, -6381075041, -458651.4085 }, 1e-9, "boost both on");
    }

    // With low at 0 and high at 0 the resistances are 396800 Ω and 1022000 Ω; switching low on
    // gives 6800 Ω and switching high on gives 22000 Ω. The 1.0 tolerance is absolute on values
    // near 6e13.
    TEST (ToneFilterPrototypes, BoostSwitchesAreOnAboveZeroAndSwitchTheirResistances)
    {
        // p1 = 9.87514443e10 + 751986.84 RH + 160651734 RL shows both resistances
        const auto p1 = [] (double low, double high) { return HalvorinLowHighBoost3::analogPrototype (low, high).denominator[1]; };
        EXPECT_NEAR (p1 (0.0, 0.0), 9.87514443e10 + 751986.84 * 1022000 + 160651734.0 * 396800, 1.0);
        EXPECT_NEAR (p1 (1.0, 0.0), 9.87514443e10 + 751986.84 * 1022000 + 160651734.0 * 6800, 1.0);
        EXPECT_NEAR (p1 (0.0, 1.0), 9.87514443e10 + 751986.84 * 22000 + 160651734.0 * 396800, 1.0);
        // Any positive value counts as on and a negative value as off, so 1e-6 and -1 give the
        // same prototype as 1 and 0.
        EXPECT_EQ (p1 (1e-6, -1.0), p1 (1.0, 0.0));
    }

    TEST (ToneFilterPrototypes, GainCircuitScalesOnlyItsNumeratorWithTheGain)
    {
        // At gain 0.5 only the s^3 numerator term is present, at half its full size, and the
        // denominator stays the same; the 1e-15 tolerance makes this nearly exact.
        expectPrototype (HalvorinGain1::analogPrototype (0.5), { 1, 0.0051976, 8.1448082e-6, 3.47653031e-9, 1.45939794e-13 },
                         { 0, 0, 0, -0.5 * 1.7061e-7, 0 }, 1e-15, "gain 0.5");
    }

    TEST (MidFrequencyTaper, HitsTheTableAtNinthsAndInterpolatesInSinglePrecision)
    {
        // The value at 0.5, 0.9153125, differs from the linear midpoint 0.9135 of the table
        // entries 0.896 and 0.931, so the segments between table points are curved.
        EXPECT_EQ (HalvorinMidLow::frequencyTaper (0.0), 0.0f);
        EXPECT_EQ (HalvorinMidLow::frequencyTaper (1.0 / 9.0), 0.565f);
        EXPECT_EQ (HalvorinMidLow::frequencyTaper (0.5), 0.9153125f);
        EXPECT_EQ (HalvorinMidLow::frequencyTaper (1.0), 1.0f);

        const float lowTable[] = { 0.0f, 0.565f, 0.75f, 0.841f, 0.896f, 0.931f, 0.957f, 0.977f, 0.991f, 1.0f };
        const float highTable[] = { 0.0f, 0.554f, 0.74f, 0.833f, 0.889f, 0.926f, 0.952f, 0.972f, 0.988f, 1.0f };
        // At each k/9 the taper must reproduce both tables within 2e-6.
        for (int k = 0; k <= 9; ++k)
        {
            // k/9 x 9 may round a hair below k in single precision
            EXPECT_NEAR (HalvorinMidLow::frequencyTaper (k / 9.0), lowTable[k], 2e-6f) << k;
            EXPECT_NEAR (HalvorinMidHigh::frequencyTaper (k / 9.0), highTable[k], 2e-6f) << k;
        }
    }

    TEST (MidFrequencyTaper, GivesTheFrequencyPotsResistance)
    {
        // The three low-mid values fit 24000 + 220000 × (1 - taper): at 0.5 that is 24000 + 220000
        // × 0.0846875 = 42631.25.
        EXPECT_DOUBLE_EQ (HalvorinMidLow::frequencyResistanceOhms (0.0), 244000.0);
        EXPECT_DOUBLE_EQ (HalvorinMidLow::frequencyResistanceOhms (1.0), 24000.0);
        EXPECT_NEAR (HalvorinMidLow::frequencyResistanceOhms (0.5), 42631.24, 0.01);

        EXPECT_DOUBLE_EQ (HalvorinMidHigh::frequencyResistanceOhms (0.0, 44100.0f), 46400.0);
        EXPECT_DOUBLE_EQ (HalvorinMidHigh::frequencyResistanceOhms (1.0, 44100.0f), 4400.0);
        // The high-mid series resistance steps from 4400 to 4500 Ω between 68099 and 68100 Hz, and
        // the 100 Ω step carries through to the value at position 0 at 96 kHz.
        EXPECT_DOUBLE_EQ (HalvorinMidHigh::frequencyResistanceOhms (1.0, 68099.0f), 4400.0);
        EXPECT_DOUBLE_EQ (HalvorinMidHigh::frequencyResistanceOhms (1.0, 68100.0f), 4500.0);
        EXPECT_DOUBLE_EQ (HalvorinMidHigh::frequencyResistanceOhms (0.0, 96000.0f), 46500.0);
    }

    TEST (MidFrequencyTaper, PositionsBeyondTheTravelStayInsideTheTable)
    {
        // Up to 11/9 the padding entries give the taper; beyond, the last segment
        // (all ones) continues. A read past the table shows up under the sanitizers.
        for (double position : { 1.05, 1.1, 10.0 / 9.0, 1.2, 11.0 / 9.0, 1.5, 2.0, 100.0, 1e30 })
        {
            const float taper = HalvorinMidHigh::frequencyTaper (position);
            EXPECT_GE (taper, 1.0f) << position;
            EXPECT_LT (taper, 1.001f) << position;
        }
        EXPECT_EQ (HalvorinMidLow::frequencyTaper (2.0), 1.0f);

        // below 0 the first segment's cubic continues: the pot's resistance keeps growing
        EXPECT_LT (HalvorinMidLow::frequencyTaper (-0.05), 0.0f);
        EXPECT_TRUE (std::isfinite (HalvorinMidLow::frequencyTaper (-3.0)));
    }

    /** The steady-state gain of a freshly prepared tone filter at one frequency. */
    template <typename Filter>
    double filterGainDb (const std::function<void (Filter&)>& setControls, double frequencyHz, float rateHz = 44100.0f)
    {
        // A new filter for every measurement, and setControls runs before the first update, so the
        // measured design applies at once with no ramp.
        Filter filter;
        filter.setSampleRate (rateHz);
        filter.reset();
        setControls (filter);
        filter.update();
        return measuredGainDb ([&filter] (double* block, int n) { filter.processMonoBlock (block, n); }, frequencyHz, rateHz);
    }

    template <typename Filter>
    std::function<void (Filter&)> mid (double level, double frequency)
    {
        return [=] (Filter& f) {
            f.setLevel (static_cast<float> (level));
            f.setFrequency (static_cast<float> (frequency));
        };
    }

    /** The frequency of the largest deviation from 0 dB, on a 1/24-octave grid. */
    template <typename Filter>
    double centreHz (const std::function<void (Filter&)>& setControls, double lowHz, double highHz, double& gainDb)
    {
        // The gain must be strictly larger in magnitude to replace the current best. If no grid
        // point deviates from 0 dB, the function returns 0 Hz with gainDb 0.
        double best = 0.0;
        gainDb = 0.0;
        for (double f : test::logFrequencies (lowHz, highHz, 24))
        {
            const double g = filterGainDb<Filter> (setControls, f);
            if (std::abs (g) > std::abs (gainDb))
            {
                gainDb = g;
                best = f;
            }
        }
        return best;
    }

    struct MidCase
    {
        double frequency;
        double centreHz;
    };

    template <typename Filter>
    void expectMidSweep (const std::vector<MidCase>& cases)
    {
        for (const auto& c : cases)
        {
            // "near" a centre: within a sixth of an octave (the grid is 1/24 octave);
            // "about 14.4 dB": within 0.5 dB
            double boostDb = 0.0, cutDb = 0.0;
            // Level 1 boosts and level 0 cuts. Each is searched one octave either side of the
            // expected centre, with the frequency pot at c.frequency.
            const double boostCentre = centreHz<Filter> (mid<Filter> (1.0, c.frequency), c.centreHz / 2, c.centreHz * 2, boostDb);
            const double cutCentre = centreHz<Filter> (mid<Filter> (0.0, c.frequency), c.centreHz / 2, c.centreHz * 2, cutDb);
            EXPECT_NEAR (std::log2 (boostCentre / c.centreHz), 0.0, 1.0 / 6.0) << "boost centre at " << c.frequency;
            EXPECT_NEAR (std::log2 (cutCentre / c.centreHz), 0.0, 1.0 / 6.0) << "cut centre at " << c.frequency;
            EXPECT_NEAR (boostDb, 14.4, 0.5) << c.frequency;
            EXPECT_NEAR (cutDb, -14.4, 0.5) << c.frequency;

            // Flat within 0.3 dB from 50 Hz to 20 kHz. Without prewarping, 44.1 kHz
            // squeezes the circuit's response up to 30 kHz into the top octave, so
            // the full band is checked at 96 kHz and the band below 10 kHz at 44.1 kHz.
            for (double f : test::logFrequencies (50.0, 20000.0, 3))
                EXPECT_NEAR (filterGainDb<Filter> (mid<Filter> (0.5, c.frequency), f, 96000.0f), 0.0, 0.3) << f << " Hz";
            for (double f : test::logFrequencies (50.0, 10000.0, 2))
                EXPECT_NEAR (filterGainDb<Filter> (mid<Filter> (0.5, c.frequency), f), 0.0, 0.3) << f << " Hz";
        }
    }

    TEST (MidFilters, LowMidPeaksAndDipsAboutFourteenDecibelsAroundItsSweptCentre)
    {
        expectMidSweep<HalvorinMidLow> ({ { 0.0, 100.0 }, { 0.5, 550.0 }, { 1.0, 970.0 } });
    }

    TEST (MidFilters, HighMidPeaksAndDipsAboutFourteenDecibelsAroundItsSweptCentre)
    {
        // the top of the sweep is printed as 5.1 to 5.4 kHz; 5.25 kHz +- 1/6 octave covers it
        expectMidSweep<HalvorinMidHigh> ({ { 0.0, 500.0 }, { 0.5, 2800.0 }, { 1.0, 5250.0 } });
    }

    TEST (MidFilters, FallOffBelowAboutTenHertzWithNoGainAtZeroHertz)
    {
        for (double level : { 0.0, 0.5, 1.0 })
        {
            // The low mid is checked at 10 Hz and the high mid at 5 Hz, each at every level.
            EXPECT_LT (filterGainDb<HalvorinMidLow> (mid<HalvorinMidLow> (level, 0.5), 10.0), -1.5) << level;
            EXPECT_LT (filterGainDb<HalvorinMidHigh> (mid<HalvorinMidHigh> (level, 0.5), 5.0), -4.0) << level;

            // No sample rate is set, so one second at the default rate must leave a constant input
            // at 0: both circuits have no gain at 0 Hz.
            HalvorinMidLow filter;
            filter.setLevel (static_cast<float> (level));
            filter.update();
            std::vector<double> constant (44100, 1.0);
            filter.processMonoBlock (constant.data(), static_cast<int> (constant.size()));
            EXPECT_NEAR (constant.back(), 0.0, 1e-6) << level;
        }
    }

    TEST (MidFilters, HighMidCentreMovesWithTheSeriesResistorAtHighRates)
    {
        // at 68100 Hz the series resistor is 100 Ohm larger, which lowers the top of the sweep
        const auto boostAt = [] (float rateHz, double f) {
            return filterGainDb<HalvorinMidHigh> (mid<HalvorinMidHigh> (1.0, 1.0), f, rateHz);
        };
        // The slope is the boost at 7 kHz minus the boost at 4 kHz at full level and top
        // frequency. One hertz of rate difference crosses the resistor step, and the slope must
        // drop by more than 0.05 dB.
        const double slope99 = boostAt (68099.0f, 7000.0) - boostAt (68099.0f, 4000.0);
        const double slope100 = boostAt (68100.0f, 7000.0) - boostAt (68100.0f, 4000.0);
        EXPECT_LT (slope100, slope99 - 0.05);
    }

    template <typename Filter>
    std::function<void (Filter&)> lowHigh (double low, double high)
    {
        return [=] (Filter& f) {
            f.setLow (static_cast<float> (low));
            f.setHigh (static_cast<float> (high));
        };
    }

    struct ToneCase
    {
        // Measured lazily, so each case builds and runs its own filter only when the loop reaches
        // it.
        std::function<double()> measureDb;
        double expectedDb;
        const char* what;
    };

    // Each control is taken to an end of its travel with the other at mid travel. The low control
    // is measured at 30 Hz and the high control at 10 kHz.
    TEST (LowHighFilters, ControlsReachTheirPrintedRangeAtTheEndsOfTheirTravel)
    {
        // Printed as "about"; 1.5 dB allows for the high end's bilinear warping at 44.1 kHz.
        const std::vector<ToneCase> cases {
            { [] { return filterGainDb<HalvorinLowHigh1> (lowHigh<HalvorinLowHigh1> (1.0, 0.5), 30.0); }, 16.0, "1 low max" },
            { [] { return filterGainDb<HalvorinLowHigh1> (lowHigh<HalvorinLowHigh1> (0.0, 0.5), 30.0); }, -16.0, "1 low min" },
            { [] { return filterGainDb<HalvorinLowHigh1> (lowHigh<HalvorinLowHigh1> (0.5, 1.0), 10000.0); }, 15.0, "1 high max" },
            { [] { return filterGainDb<HalvorinLowHigh1> (lowHigh<HalvorinLowHigh1> (0.5, 0.0), 10000.0); }, -22.0, "1 high min" },
            { [] { return filterGainDb<HalvorinLowHigh2> (lowHigh<HalvorinLowHigh2> (1.0, 0.5), 30.0); }, 6.0, "2 low max" },
            { [] { return filterGainDb<HalvorinLowHigh2> (lowHigh<HalvorinLowHigh2> (0.0, 0.5), 30.0); }, -18.0, "2 low min" },
            { [] { return filterGainDb<HalvorinLowHigh2> (lowHigh<HalvorinLowHigh2> (0.5, 1.0), 10000.0); }, 16.5, "2 high max" },
            { [] { return filterGainDb<HalvorinLowHigh2> (lowHigh<HalvorinLowHigh2> (0.5, 0.0), 10000.0); }, -16.5, "2 high min" },
            { [] { return filterGainDb<HalvorinLowHigh3> (lowHigh<HalvorinLowHigh3> (1.0, 0.5), 30.0); }, 16.0, "3 low max" },
            { [] { return filterGainDb<HalvorinLowHigh3> (lowHigh<HalvorinLowHigh3> (0.0, 0.5), 30.0); }, -16.0, "3 low min" },
            { [] { return filterGainDb<HalvorinLowHigh3> (lowHigh<HalvorinLowHigh3> (0.5, 1.0), 10000.0); }, 14.5, "3 high max" },
            { [] { return filterGainDb<HalvorinLowHigh3> (lowHigh<HalvorinLowHigh3> (0.5, 0.0), 10000.0); }, -14.5, "3 high min" },
        };
        for (const auto& c : cases)
            EXPECT_NEAR (c.measureDb(), c.expectedDb, 1.5) << c.what;
    }

    template <typename Filter>
    std::function<void (Filter&)> contour (double c)
    {
        return [=] (Filter& f) { f.setContour (static_cast<float> (c)); };
    }

    TEST (ContourFilters, AreFlatAtZeroAndScoopTheMidsWhenTurnedUp)
    {
        // flat: within 0.3 dB up to 5 kHz (the circuits themselves droop a little above)
        for (double f : test::logFrequencies (30.0, 5000.0, 2))
        {
            // At contour 0 both active contours must be flat within 0.3 dB from 30 Hz to 5 kHz.
            EXPECT_NEAR (filterGainDb<HalvorinContour1> (contour<HalvorinContour1> (0.0), f), 0.0, 0.3) << f;
            EXPECT_NEAR (filterGainDb<HalvorinContour2> (contour<HalvorinContour2> (0.0), f), 0.0, 0.3) << f;
        }
        // printed as "about"
        EXPECT_NEAR (filterGainDb<HalvorinContour1> (contour<HalvorinContour1> (1.0), 300.0), -16.0, 1.0);
        EXPECT_NEAR (filterGainDb<HalvorinContour2> (contour<HalvorinContour2> (1.0), 600.0), -10.0, 1.0);
        // At full contour, contour 1 must also lift 5 kHz by more than 6 dB and 30 Hz by more than
        // 3 dB.
        EXPECT_GT (filterGainDb<HalvorinContour1> (contour<HalvorinContour1> (1.0), 5000.0), 6.0);
        EXPECT_GT (filterGainDb<HalvorinContour1> (contour<HalvorinContour1> (1.0), 30.0), 3.0);
    }

    TEST (ContourFilters, PassiveContourLosesEightToTwentyFiveDecibels)
    {
        for (double c : { 0.0, 0.5 })
            for (double f : test::logFrequencies (30.0, 15000.0, 2))
            {
                // Contour 3 loses between 8 and 25 dB at every measured frequency for both
                // settings.
                const double g = filterGainDb<HalvorinContour3> (contour<HalvorinContour3> (c), f);
                EXPECT_LE (g, -8.0) << c << " at " << f;
                EXPECT_GE (g, -25.0) << c << " at " << f;
            }
    }

    TEST (ContourFilters, FetContourInvertsConstantInputAtEveryPosition)
    {
        for (double c : { 0.0, 0.3, 0.5, 1.0 })
        {
            HalvorinContour2 filter;
            filter.setContour (static_cast<float> (c));
            filter.update();
            std::vector<double> constant (20000, 0.25);
            filter.processMonoBlock (constant.data(), static_cast<int> (constant.size()));
            // At every contour position the gain at 0 Hz is -1: a constant 0.25 settles at -0.25.
            EXPECT_NEAR (constant.back(), -0.25, 1e-6) << c; // the slowest pole has decayed by then
        }
    }

    TEST (BoostFilter, LowAndHighSwitchesAddTheirBoostAndStayNearFlatWhenOff)
    {
        const auto gainDb = [] (bool low, bool high, double f) {
            return filterGainDb<HalvorinLowHighBoost3> (
                [=] (HalvorinLowHighBoost3& b) {
                    b.setLowBoost (low ? 1.0f : 0.0f);
                    b.setHighBoost (high ? 1.0f : 0.0f);
                },
                f);
        };
        for (double f : test::logFrequencies (20.0, 20000.0, 2))
        {
            const double off = gainDb (false, false, f);
            // With both switches off the gain stays within the printed 0.4 to 2.6 dB band from 20
            // Hz to 20 kHz.
            EXPECT_GE (off, 0.4 - 0.05) << f; // printed to a tenth of a decibel
            EXPECT_LE (off, 2.6 + 0.05) << f;
        }
        // "about +9 to +10 dB around 30 to 60 Hz"; between the printed points it peaks at 11.4 dB
        for (double f : { 30.0, 40.0, 50.0, 60.0 })
        {
            const double lift = gainDb (true, false, f) - gainDb (false, false, f);
            EXPECT_GE (lift, 8.5) << f;
            EXPECT_LE (lift, 11.5) << f;
        }
        EXPECT_NEAR (gainDb (false, true, 10000.0) - gainDb (false, false, 10000.0), 10.0, 1.0);
        // The low boost must change the gain at 5 kHz by at most 0.1 dB.
        EXPECT_NEAR (gainDb (true, false, 5000.0), gainDb (false, false, 5000.0), 0.1) << "the low boost leaves the highs";
    }

    TEST (BoostFilter, InvertsConstantInput)
    {
        HalvorinLowHighBoost3 filter;
        // Default controls; the expected 0 Hz gain uses the constant terms printed for both
        // switches on, so it must not depend on the switches.
        filter.update();
        // with the low boost off its slowest pole sits below 1 Hz: give it 4.5 seconds
        std::vector<double> constant (200000, 0.5);
        filter.processMonoBlock (constant.data(), static_cast<int> (constant.size()));
        EXPECT_NEAR (constant.back() / 0.5, -4.592652e14 / 3.418122e14, 1e-6); // about -1.3436
    }

    TEST (GainFilter, IsSilentAtZeroAndPeaksNearOneKilohertzAtAboutThirtyFourDecibels)
    {
        HalvorinGain1 silent;
        // Gain 0 must give exact zeros on both channels, including the constant right input.
        silent.setGain (0.0f);
        silent.update();
        for (int i = 0; i < 500; ++i)
        {
            double l = std::sin (0.1 * i), r = 1.0;
            silent.processStereoSample (l, r);
            ASSERT_EQ (l, 0.0);
            ASSERT_EQ (r, 0.0);
        }

        const auto gain = [] (double g) { return [=] (HalvorinGain1& f) { f.setGain (static_cast<float> (g)); }; };
        double peakDb = 0.0;
        const double peakHz = centreHz<HalvorinGain1> (gain (1.0), 300.0, 3000.0, peakDb);
        EXPECT_NEAR (std::log2 (peakHz / 1000.0), 0.0, 1.0 / 6.0);
        EXPECT_NEAR (peakDb, 34.0, 0.5);
        // proportional to the position: half the gain is 6 dB less
        EXPECT_NEAR (filterGainDb<HalvorinGain1> (gain (0.5), 1000.0), filterGainDb<HalvorinGain1> (gain (1.0), 1000.0) - 6.0206, 0.01);
    }

    TEST (ToneFilters, AKnobMoveTakesEffectOnlyAtUpdateAndThenGlidesOverTheRamp)
    {
        HalvorinMidLow filter;
        filter.setLevel (0.5f);
        filter.setFrequency (0.5f);
        filter.update();
        // This first update applies at once, so these are the resting coefficients for level 0.5.
        const auto flat = filter.getCoefficients();

        filter.setLevel (1.0f);
        std::vector<double> block (100, 0.1);
        filter.processMonoBlock (block.data(), 100);
        // The block is processed after setLevel alone, and the running coefficients must be
        // unchanged.
        EXPECT_EQ (filter.getCoefficients().b, flat.b) << "a setter alone must not change the response";
        EXPECT_EQ (filter.getCoefficients().a, flat.a);

        filter.update();
        // Right after a later update the running coefficients still hold the old design; the ramp
        // moves them only as samples are processed.
        EXPECT_EQ (filter.getCoefficients().b, flat.b) << "a later design glides";
        std::vector<double> ramp (2048, 0.0);
        // At the default rate the ramp is 2048 samples: after 2047 it is still running, and the
        // 2048th sample ends it on the target.
        filter.processMonoBlock (ramp.data(), 2047);
        EXPECT_TRUE (filter.isRamping());
        filter.processMonoBlock (ramp.data(), 1);
        EXPECT_FALSE (filter.isRamping());
        for (size_t k = 0; k < 5; ++k)
            EXPECT_NEAR (filter.getCoefficients().b[k], filter.getTargetCoefficients().b[k], 1e-12);
    }

    TEST (ToneFilters, AreSilentUntilTheirFirstUpdate)
    {
        HalvorinLowHigh2 filter;
        filter.setLow (0.5f);
        filter.setHigh (0.5f);
        std::vector<float> left (64, 0.5f), right (64, -0.5f);
        // Both float channels must come out as exact zeros before any update, even with the
        // controls set.
        filter.processStereoBlock (left.data(), right.data(), 64);
        EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float x) { return x == 0.0f; }));
        EXPECT_TRUE (std::all_of (right.begin(), right.end(), [] (float x) { return x == 0.0f; }));
    }

} // namespace
} // namespace halvorin
