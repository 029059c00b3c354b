#include "dsp/OversamplingFilter.h"
#include "support/SineMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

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

TEST (OversamplingFilter, RunsTheDirectFormDifferenceEquationExactly)
{
    // the plain form: shift registers and the sums in the filter's own order;
    // the filter keeps its histories differently but must compute the same numbers
    const auto& b = OversamplingFilter::numerator();
    const auto& a = OversamplingFilter::denominator();
    std::array<double, 14> xs {}, ys {};
    constexpr double guard = static_cast<double> (1e-20f);

    OversamplingFilter filter;
    std::mt19937 random (99);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    for (int n = 0; n < 5000; ++n)
    {
        const double x = n < 4000 ? noise (random) : 0.0; // then a decaying tail
        double y = b[0] * (x + xs[13]) + b[1] * (xs[0] + xs[12]) + b[2] * (xs[1] + xs[11]) + b[3] * (xs[2] + xs[10])
                   + b[4] * (xs[3] + xs[9]) + b[5] * (xs[4] + xs[8]) + b[6] * (xs[5] + xs[7]) + b[7] * xs[6];
        for (size_t k = 1; k <= 14; ++k)
            y -= a[k] * ys[k - 1];
        y = (y + guard) - guard;
        std::copy_backward (xs.begin(), xs.end() - 1, xs.end());
        std::copy_backward (ys.begin(), ys.end() - 1, ys.end());
        xs[0] = x;
        ys[0] = y;

        ASSERT_EQ (filter.processLeft (x), y) << n;
    }
}

namespace
{
/** The up- and down-sampler as the amp section runs them, with nothing between:
    each sample becomes 2x and 0 through the image filter, and of each pair through
    the anti-alias filter the first is kept. */
std::vector<double> upAndDown (const std::vector<double>& in)
{
    OversamplingFilter up, down;
    std::vector<double> out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        out[i] = down.processLeft (up.processLeft (2.0 * in[i]));
        down.processLeft (up.processLeft (0.0));
    }
    return out;
}
} // namespace

// The plug-in pads every path that skips the oversampling by the whole samples the
// round trip reports, and reports them in its latency: measured on tones of a bass's
// range at the common rates, the round trip is that late within a tenth of a sample.
TEST (OversamplingFilter, TheRoundTripIsAsLateAsItReportsAtEveryRate)
{
    const int reported = OversamplingFilter::roundTripDelaySamples();
    EXPECT_GE (reported, 1);
    for (const double rateHz : { 44100.0, 48000.0, 96000.0 })
    {
        for (const double toneHz : { 41.2, 110.0, 440.0, 1000.0 })
        {
            std::vector<double> in (32768);
            for (size_t i = 0; i < in.size(); ++i)
                in[i] = std::sin (2.0 * halvorin::test::pi * toneHz * static_cast<double> (i) / rateHz);
            auto out = upAndDown (in);
            // past the filters' start, the same stretch of both
            in.erase (in.begin(), in.begin() + 8192);
            out.erase (out.begin(), out.begin() + 8192);
            const double measured = halvorin::test::delaySamplesAt (in, out, toneHz, rateHz);
            EXPECT_NEAR (measured, reported, 0.1) << toneHz << " Hz at " << rateHz << " Hz";
            if (toneHz < 50.0)
            {
                EXPECT_NEAR (measured, OversamplingFilter::groupDelayAtZeroHz(), 0.005) << rateHz << " Hz";
            }
        }
    }
}
