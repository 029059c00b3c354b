// The inline exp, tanh and cbrt of the amp models against the C library, across
// the whole range the amps can reach and at the edges where such forms go wrong.

#include "amp/InlineMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using halvorin::InlineMath;

namespace
{
constexpr double ulp = std::numeric_limits<double>::epsilon(); // 2^-52, one ulp at 1

/** Arguments spread over [lowest, highest]: a uniform grid plus seeded random points. */
std::vector<double> sweep (double lowest, double highest, int gridPoints, int randomPoints)
{
    std::vector<double> xs;
    for (int i = 0; i <= gridPoints; ++i)
        xs.push_back (lowest + (highest - lowest) * i / gridPoints);
    std::mt19937_64 random (20261213);
    std::uniform_real_distribution<double> uniform (lowest, highest);
    for (int i = 0; i < randomPoints; ++i)
        xs.push_back (uniform (random));
    return xs;
}
} // namespace

TEST (InlineMath, ExpIsWithinTwoUlpsOfTheLibraryAcrossTheDoubleRange)
{
    // the table's rounding (half an ulp), the polynomial's and the final products'
    double worst = 0.0;
    for (const double x : sweep (-708.0, 709.0, 200000, 200000))
        worst = std::max (worst, std::abs (InlineMath::exp (x) / std::exp (x) - 1.0));
    for (const double x : sweep (-1.0, 1.0, 100000, 100000)) // where the amps' loop variables live
        worst = std::max (worst, std::abs (InlineMath::exp (x) / std::exp (x) - 1.0));
    EXPECT_LE (worst, 2.0 * ulp);
}

TEST (InlineMath, ExpIsExactWhereTheLibraryIsAndClampsOutsideItsRange)
{
    EXPECT_EQ (InlineMath::exp (0.0), 1.0);
    EXPECT_EQ (InlineMath::exp (-0.0), 1.0);
    EXPECT_NEAR (InlineMath::exp (1.0), 2.718281828459045, 2.0 * ulp * 2.72);
    // beyond the clamp: the value at the clamp, finite, never inf or 0
    EXPECT_EQ (InlineMath::exp (1000.0), InlineMath::exp (709.0));
    EXPECT_EQ (InlineMath::exp (std::numeric_limits<double>::infinity()), InlineMath::exp (709.0));
    EXPECT_TRUE (std::isfinite (InlineMath::exp (709.0)));
    EXPECT_EQ (InlineMath::exp (-1000.0), InlineMath::exp (-708.0));
    EXPECT_GT (InlineMath::exp (-std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_TRUE (std::isnan (InlineMath::exp (std::numeric_limits<double>::quiet_NaN())));
}

TEST (InlineMath, TanhIsWithinAFewUlpsOfTheLibraryAbsolutelyAndExactlyOdd)
{
    double worst = 0.0;
    for (const double x : sweep (-40.0, 40.0, 200000, 200000))
    {
        worst = std::max (worst, std::abs (InlineMath::tanh (x) - std::tanh (x)));
        ASSERT_EQ (InlineMath::tanh (-x), -InlineMath::tanh (x)) << x;
    }
    for (const double x : sweep (-1e-3, 1e-3, 10000, 10000)) // small signals: the preamps' usual range
        worst = std::max (worst, std::abs (InlineMath::tanh (x) - std::tanh (x)));
    EXPECT_LE (worst, 4.0 * ulp);

    EXPECT_EQ (InlineMath::tanh (0.0), 0.0);
    EXPECT_EQ (InlineMath::tanh (400.0), 1.0);
    EXPECT_EQ (InlineMath::tanh (-std::numeric_limits<double>::infinity()), -1.0);
    EXPECT_TRUE (std::isnan (InlineMath::tanh (std::numeric_limits<double>::quiet_NaN())));
}

TEST (InlineMath, CubeRootIsWithinAFewUlpsOfTheLibraryAndHandsTheExtremesToIt)
{
    double worst = 0.0;
    std::mt19937_64 random (7);
    std::uniform_real_distribution<double> exponent (-190.0, 190.0);
    for (int i = 0; i < 200000; ++i)
    {
        const double z = (i % 2 == 0 ? 1.0 : -1.0) * std::pow (10.0, exponent (random));
        worst = std::max (worst, std::abs (InlineMath::cbrt (z) / std::cbrt (z) - 1.0));
    }
    EXPECT_LE (worst, 4.0 * ulp);
    EXPECT_EQ (InlineMath::cbrt (0.0), 0.0);
    EXPECT_EQ (InlineMath::cbrt (27.0), 3.0);
    EXPECT_EQ (InlineMath::cbrt (1e-300), std::cbrt (1e-300));
    EXPECT_EQ (InlineMath::cbrt (-1e300), std::cbrt (-1e300));
}

TEST (InlineMath, TableHoldsThePowersOfTwoInHundredTwentyEighthsToTheLastBit)
{
    for (int j = 0; j < InlineMath::tableSize; ++j)
        EXPECT_EQ (InlineMath::powersOfTwo[static_cast<size_t> (j)], std::exp2 (j / 128.0)) << j;
}

TEST (InlineMath, PairsGiveEachLaneTheScalarResultBitForBit)
{
    for (const double x : sweep (-750.0, 750.0, 20000, 20000))
    {
        const double y = -0.37 * x;
        const auto e = InlineMath::exp (InlineMath::Pair { x, y });
        ASSERT_EQ (e[0], InlineMath::exp (x)) << x;
        ASSERT_EQ (e[1], InlineMath::exp (y)) << y;
        const auto t = InlineMath::tanh (InlineMath::Pair { x / 20.0, y / 20.0 });
        ASSERT_EQ (t[0], InlineMath::tanh (x / 20.0)) << x;
        ASSERT_EQ (t[1], InlineMath::tanh (y / 20.0)) << y;
    }
}
