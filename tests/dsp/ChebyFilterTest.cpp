/*
 * Checks ChebyFilter, a sixth-order low-pass with seven numerator and six feedback coefficients,
 * whose edge should sit at -3.0103 dB. It covers the edge across sample rates and modes, the
 * coefficients against a printed table, unity gain at zero frequency, separate channel histories,
 * reset, and an edge designed for a given frequency. measuredGainDb drives a sine through
 * processMonoSample and fits a sine and a cosine of the same frequency to the settled output.
 * prepared sets the rate and mode, designs with update and then clears the history with reset.
 * Every test runs it before measuring.
 */
#include "dsp/ChebyFilter.h"

#include <gtest/gtest.h>

#include <cmath>

using halvorin::ChebyFilter;

namespace
{
constexpr double pi = 3.14159265358979323846;

/** Gain in dB of a sine through the filter, from a least-squares fit of sine and
    cosine at the known frequency after the transient has died away. */
double measuredGainDb (ChebyFilter& filter, double rateHz, double frequencyHz)
{
    // Starting from cleared history makes each measurement independent of what the filter
    // processed before, including earlier measurements on the same object.
    filter.reset();
    const double w = 2.0 * pi * frequencyHz / rateHz;
    // The first 8000 outputs only let the transient die away; the fit uses the 32000 that follow.
    constexpr int settleSamples = 8000;
    constexpr int measureSamples = 32000;

    double ss = 0.0, cc = 0.0, sc = 0.0, ys = 0.0, yc = 0.0;
    for (int n = 0; n < settleSamples + measureSamples; ++n)
    {
        // y is filtered in place, so the input sine at n is recomputed as s for the fit below.
        double y = std::sin (w * n);
        filter.processMonoSample (y);
        if (n < settleSamples)
            continue;
        const double s = std::sin (w * n), c = std::cos (w * n);
        // These are the sums of the least-squares normal equations for y ≈ a·sin + b·cos.
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y * s;
        yc += y * c;
    }
    // Solves the two-by-two system by Cramer's rule. The amplitude is hypot(a, b); for example, a
    // = 0.7071 and b = 0 give 20·log10(0.7071) ≈ -3.01 dB.
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return 20.0 * std::log10 (std::hypot (a, b));
}

// update comes before reset, so the history is cleared after the new coefficients are in place.
ChebyFilter& prepared (ChebyFilter& filter, float rateHz, int mode)
{
    filter.setSampleRate (rateHz);
    filter.setMode (mode);
    filter.update();
    filter.reset();
    return filter;
}

// a Butterworth response is -10 log10(2) dB at its edge
constexpr double edgeGainDb = -3.0103;
// the fitted amplitude is exact for a pure sine; what remains is the settling
// transient and the rounding of the printed -3.0103
constexpr double edgeToleranceDb = 0.0005;
} // namespace

TEST (ChebyFilter, At44100HzMode2IsDown3dBAt15kHzAndBelow68dBAt20kHz)
{
    ChebyFilter filter;
    prepared (filter, 44100.0f, 2);
    EXPECT_NEAR (measuredGainDb (filter, 44100.0, 15000.0), edgeGainDb, edgeToleranceDb);
    EXPECT_LT (measuredGainDb (filter, 44100.0, 20000.0), -68.0);
    EXPECT_NEAR (measuredGainDb (filter, 44100.0, 1000.0), 0.0, 1e-6);
}

// b0 to b3 must match the table to a relative 1e-14, and b6-k must equal bk exactly. The feedback
// array holds d1 to d6 at indices 0 to 5.
TEST (ChebyFilter, CoefficientsOf44100Hz15kHzSetEqualTheDesignTable)
{
    ChebyFilter filter;
    prepared (filter, 44100.0f, 2);

    // the table is printed to 15 significant digits
    constexpr double b[] = { 0.12841811065992, 0.770508663959522, 1.92627165989881, 2.56836221319841 };
    constexpr double d[] = { -2.14400512847942, -2.50585532824207, -1.69025385814294,
                             -0.699779467181614, -0.16236167247556, -0.0165036277133095 };
    const auto& numerator = filter.getNumerator();
    const auto& feedback = filter.getFeedback();
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR (numerator[static_cast<size_t> (k)], b[k], 1e-14 * std::abs (b[k])) << "b" << k;
        EXPECT_EQ (numerator[static_cast<size_t> (6 - k)], numerator[static_cast<size_t> (k)]) << "symmetric b" << k;
    }
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR (feedback[static_cast<size_t> (k)], d[k], 1e-14 * std::abs (d[k])) << "d" << (k + 1);
}

// Each rate and mode is given the frequency where -3.0103 dB should fall. For example, 32000 Hz in
// mode 2 expects 20000 × 32000 / 48000 ≈ 13333 Hz.
TEST (ChebyFilter, EdgeFollowsRateBandAndModeAndMovesWithTheActualRate)
{
    struct Case { float rateHz; int mode; double edgeHz; };
    // the edge at the actual rate is f_c * actual / nominal
    const Case cases[] = {
        { 22050.0f, 1, 10000.0 },               // 44100 set, 20 kHz whatever the mode
        { 32000.0f, 2, 20000.0 * 32000.0 / 48000.0 },
        { 44100.0f, 1, 10000.0 },
        { 44100.0f, 3, 20000.0 },
        { 48000.0f, 2, 15000.0 },
        { 64000.0f, 3, 20000.0 * 64000.0 / 48000.0 },
        { 88200.0f, 1, 10000.0 },
        { 96000.0f, 7, 20000.0 },               // any other mode: 20 kHz
        { 176400.0f, 2, 15000.0 },
        { 192000.0f, 3, 20000.0 },
        { 384000.0f, 1, 10000.0 },
    };
    // Each case builds a fresh filter, so no design or history carries from one rate to the next.
    for (const auto& c : cases)
    {
        ChebyFilter filter;
        prepared (filter, c.rateHz, c.mode);
        EXPECT_NEAR (measuredGainDb (filter, c.rateHz, c.edgeHz), edgeGainDb, edgeToleranceDb)
            << c.rateHz << " Hz, mode " << c.mode;
    }
}

// Ratios of 6, 15 and 20 to b0 are the binomial coefficients of (1 + z⁻¹)⁶. A constant input of 1
// held for 4000 samples must settle to an output of 1 within 1e-12.
TEST (ChebyFilter, NumeratorIsBinomialWithUnityGainAtZeroHz)
{
    ChebyFilter filter;
    prepared (filter, 96000.0f, 1);
    const auto& b = filter.getNumerator();
    EXPECT_NEAR (b[1] / b[0], 6.0, 1e-12);
    EXPECT_NEAR (b[2] / b[0], 15.0, 1e-12);
    EXPECT_NEAR (b[3] / b[0], 20.0, 1e-12);

    double y = 0.0;
    for (int n = 0; n < 4000; ++n)
        y = filter.processLeft (1.0);
    EXPECT_NEAR (y, 1.0, 1e-12);
}

// An impulse enters only on the left. The right output must stay exactly 0, and the mono path must
// give exactly the left output of the stereo path at every sample.
TEST (ChebyFilter, ChannelsKeepSeparateHistoriesAndMonoUsesTheLeft)
{
    ChebyFilter stereo, mono;
    prepared (stereo, 44100.0f, 1);
    prepared (mono, 44100.0f, 1);
    for (int n = 0; n < 200; ++n)
    {
        double left = n == 0 ? 1.0 : 0.0, right = 0.0, single = left;
        stereo.processStereoSample (left, right);
        mono.processMonoSample (single);
        EXPECT_EQ (right, 0.0);
        EXPECT_EQ (single, left);
    }
}

// After reset, the impulse response must repeat bit for bit, so no state survives reset.
TEST (ChebyFilter, ResetForgetsThePast)
{
    ChebyFilter filter;
    prepared (filter, 48000.0f, 3);
    double first[64];
    for (int n = 0; n < 64; ++n)
        first[n] = filter.processLeft (n == 0 ? 1.0 : 0.0);
    filter.reset();
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ (filter.processLeft (n == 0 ? 1.0 : 0.0), first[n]);
}

// designForEdge places -3.0103 dB at 3680 Hz for 88200 Hz and keeps 100 Hz within 1e-3 dB of
// unity. A later update brings back the mode's own design, with its edge at 20 kHz.
TEST (ChebyFilter, AnEdgeDesignedOutsideTheTableIsDown3dBThereAndUpdateReturnsToTheTable)
{
    // the anti-aliasing low-pass of a cabinet at 8 kHz, run at the library's 88200 Hz
    ChebyFilter filter;
    prepared (filter, 88200.0f, 3);
    filter.designForEdge (3680.0, 88200.0);
    EXPECT_NEAR (measuredGainDb (filter, 88200.0, 3680.0), edgeGainDb, edgeToleranceDb);
    EXPECT_NEAR (measuredGainDb (filter, 88200.0, 100.0), 0.0, 1e-3);

    filter.update();
    EXPECT_NEAR (measuredGainDb (filter, 88200.0, 20000.0), edgeGainDb, edgeToleranceDb);
}
