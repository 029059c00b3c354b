#include "dsp/OversamplingFilter.h"
#include "support/SineMeasure.h"

#include <gtest/gtest.h>

using halvorin::OversamplingFilter;
using halvorin::test::gainDbAt;

namespace
{
double gainDbAtFractionOfRate (double fraction)
{
    constexpr double rateHz = 88200.0;
    OversamplingFilter filter;
    // near the band edge the elliptic poles ring for a long time: settle generously
    return gainDbAt ([&filter] (double x) { return filter.processLeft (x); }, fraction * rateHz, rateHz, 60000, 32768);
}
} // namespace

TEST (OversamplingFilter, PassbandStopbandAndTransitionMatchTheDesign)
{
    struct Case { double fractionOfRate; double minDb; double maxDb; };
    const Case cases[] = {
        { 0.01, -0.001, 0.001 },  // flat within 0.001 dB up to 0.225
        { 0.10, -0.001, 0.001 },
        { 0.225, -0.001, 0.001 },
        { 0.23, -0.06, -0.04 },   // -0.05 dB at 0.23 (10 significant digits printed: a 0.01 dB window)
        { 0.24, -200.0, -35.0 },  // below -35 dB at 0.24
        { 0.25, -200.0, -96.5 },  // below -96.5 dB from the host Nyquist frequency on
        { 0.30, -200.0, -96.5 },
        { 0.40, -200.0, -96.5 },
        { 0.49, -200.0, -96.5 },
    };
    for (const auto& c : cases)
    {
        const double db = gainDbAtFractionOfRate (c.fractionOfRate);
        EXPECT_GE (db, c.minDb) << "at " << c.fractionOfRate << " of the rate";
        EXPECT_LE (db, c.maxDb) << "at " << c.fractionOfRate << " of the rate";
    }
}

TEST (OversamplingFilter, ConstantInputSettlesToOneAndChannelsAreIndependent)
{
    OversamplingFilter filter;
    double left = 0.0, right = 0.0;
    for (int i = 0; i < 4000; ++i)
    {
        left = filter.processLeft (1.0);
        right = filter.processRight (0.0);
    }
    EXPECT_NEAR (left, 1.0, 1e-9); // unity DC gain; 1e-9 allows for coefficient rounding to 15 digits
    EXPECT_EQ (right, 0.0);

    filter.clear();
    EXPECT_EQ (filter.processLeft (0.0), 0.0);
}
