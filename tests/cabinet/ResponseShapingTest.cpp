#include "cabinet/ResponseShaping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace halvorin;

namespace
{
constexpr double pi = 3.141592653589793;

std::vector<double> sine (double frequencyHz, double rateHz, int length)
{
    std::vector<double> x (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
        x[static_cast<size_t> (i)] = std::sin (2.0 * pi * frequencyHz * i / rateHz);
    return x;
}

struct SineFit
{
    double amplitude;
    double residualRms; // what is left after removing the best-fitting sine
};

/** Least-squares fit of a sine of the given frequency over whole periods. */
SineFit fitSine (const std::vector<double>& y, int from, int length, double frequencyHz, double rateHz)
{
    double a = 0.0, b = 0.0;
    for (int i = from; i < from + length; ++i)
    {
        a += y[static_cast<size_t> (i)] * std::sin (2.0 * pi * frequencyHz * i / rateHz);
        b += y[static_cast<size_t> (i)] * std::cos (2.0 * pi * frequencyHz * i / rateHz);
    }
    a *= 2.0 / length;
    b *= 2.0 / length;
    double residual = 0.0;
    for (int i = from; i < from + length; ++i)
    {
        const double fitted = a * std::sin (2.0 * pi * frequencyHz * i / rateHz) + b * std::cos (2.0 * pi * frequencyHz * i / rateHz);
        residual += (y[static_cast<size_t> (i)] - fitted) * (y[static_cast<size_t> (i)] - fitted);
    }
    return { std::hypot (a, b), std::sqrt (residual / length) };
}

double rms (const std::vector<double>& y, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < y.size(); ++i)
        sum += y[i] * y[i];
    return std::sqrt (sum / static_cast<double> (y.size() - from));
}
} // namespace

TEST (ResampleResponse, LengthIsTheInputLengthScaledByTheRateRatioRoundedDown)
{
    struct Case { std::int64_t n, from, to, expected; };
    const Case cases[] {
        { 1000, 48000, 44100, 918 }, // 918.75
        { 4800, 48000, 44100, 4410 },
        { 4801, 48000, 44100, 4410 }, // 4410.92
        { 7, 48000, 44100, 6 },
        { 1, 48000, 44100, 0 },
        { 100, 44100, 96000, 217 }, // 217.69
        { 300, 44100, 44100, 300 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (resampleResponse (std::vector<double> (static_cast<size_t> (c.n), 0.5), c.n, c.from, c.to).size(),
                   static_cast<size_t> (c.expected))
            << c.n << " samples " << c.from << " -> " << c.to;
}

TEST (ResampleResponse, AZeroRateGivesNoResponse)
{
    EXPECT_TRUE (resampleResponse ({ 1.0, 0.5 }, 2, 0, 44100).empty());
    EXPECT_TRUE (resampleResponse ({ 1.0, 0.5 }, 2, 44100, 0).empty());
}

TEST (ResampleResponse, KeepingOnlyTheStartGivesTheSameSamplesAsTheFullComputation)
{
    std::mt19937 random (17);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    std::vector<double> input (20000);
    for (auto& x : input)
        x = uniform (random);

    struct Case { std::int64_t from, to; };
    for (auto c : { Case { 48000, 44100 }, Case { 44100, 96000 }, Case { 192000, 44100 }, Case { 44100, 44100 } })
    {
        SCOPED_TRACE (std::to_string (c.from) + " -> " + std::to_string (c.to));
        const auto full = resampleResponse (input, 20000, c.from, c.to);
        const auto start = resampleResponse (input, 20000, c.from, c.to, 4096);
        ASSERT_EQ (start.size(), 4096u);
        for (size_t j = 0; j < start.size(); ++j)
            ASSERT_EQ (start[j], full[j]) << "sample " << j;
        EXPECT_LE (neededInputSamples (20000, c.from, c.to, 4096), 4096 * c.from / c.to + 5);
    }
}

TEST (ResampleResponse, MissingInputSamplesCountAsZero)
{
    const std::vector<double> stored { 0.9, -0.3, 0.7, 0.1 };
    auto padded = stored;
    padded.resize (500, 0.0);
    EXPECT_EQ (resampleResponse (stored, 500, 48000, 44100), resampleResponse (padded, 500, 48000, 44100));
    EXPECT_EQ (resampleResponse (stored, 500, 44100, 88200), resampleResponse (padded, 500, 44100, 88200));
}

TEST (ResampleResponse, ConstantStaysConstant)
{
    // the low-pass has unity gain at 0 Hz and the interpolation reproduces
    // constants; 1e-9 allows for coefficient rounding once the filter settled
    for (auto rates : { std::pair<int, int> { 48000, 44100 }, std::pair<int, int> { 44100, 96000 } })
    {
        const auto y = resampleResponse (std::vector<double> (4000, 0.25), 4000, rates.first, rates.second);
        for (size_t j = 1000; j < y.size() - 10; ++j)
            ASSERT_NEAR (y[j], 0.25, 1e-9) << rates.first << " -> " << rates.second << " sample " << j;
    }
}

TEST (ResampleResponse, AToneKeepsItsPitchAndLevel)
{
    // a 1 kHz tone at 48 kHz must come out as a 1 kHz tone at 44.1 kHz. The
    // amplitude tolerance covers the low-pass (far below its 20 kHz edge) and the
    // cubic interpolation error at 1/48 of the rate; a wrong step would leave
    // most of the signal in the residual.
    struct Case { int from, to; };
    for (auto c : { Case { 48000, 44100 }, Case { 44100, 48000 }, Case { 44100, 96000 }, Case { 96000, 44100 } })
    {
        SCOPED_TRACE (std::to_string (c.from) + " -> " + std::to_string (c.to));
        const auto y = resampleResponse (sine (1000.0, c.from, 48000), 48000, c.from, c.to);
        const auto fit = fitSine (y, c.to / 10, c.to / 10, 1000.0, c.to); // 100 whole periods after 0.1 s
        EXPECT_NEAR (fit.amplitude, 1.0, 1e-3);
        EXPECT_LT (fit.residualRms, 1e-3);
    }
}

TEST (ResampleResponse, ContentAboveTheNewNyquistFrequencyIsFilteredBeforeDownsampling)
{
    // 30 kHz at 96 kHz would fold to 14.1 kHz at 44.1 kHz. The 20 kHz Butterworth
    // of the 96 kHz band is about 35 dB down at 30 kHz; 26 dB leaves margin for
    // the interpolation.
    const auto y = resampleResponse (sine (30000.0, 96000.0, 9600), 9600, 96000, 44100);
    EXPECT_LT (rms (y, 500), 0.05 / std::sqrt (2.0));
}

TEST (FadeOutWindow, WeightIsOneAtThePeakAndPointZeroEightAtTheEnd)
{
    constexpr int count = 4096;
    constexpr int peak = 100;
    std::vector<double> response (count, 0.5);
    response[peak] = -1.0; // the magnitude decides
    applyFadeOutWindow (response.data(), nullptr, count);

    // tolerances: one rounding of cos near its extremes
    EXPECT_NEAR (response[peak], -1.0, 1e-15);
    EXPECT_NEAR (response[count - 1], 0.5 * 0.08, 1e-15);
    for (int j = peak + 2; j < count; ++j)
        ASSERT_LT (response[static_cast<size_t> (j)], response[static_cast<size_t> (j - 1)]) << "falls after the peak, at " << j;
    // centred on the peak: samples before it get the mirrored weights
    for (int k = 1; k <= peak; ++k)
        ASSERT_NEAR (response[static_cast<size_t> (peak - k)], response[static_cast<size_t> (peak + k)], 1e-12) << k;
    // halfway between peak and end the Hamming window is at 0.54
    EXPECT_NEAR (response[peak + (count - 1 - peak) / 2], 0.5 * 0.54, 0.5 * 0.46 * pi / (count - 1 - peak));
}

TEST (FadeOutWindow, BothSidesShareTheWindowOfTheLouderPeak)
{
    constexpr int count = 1000;
    std::vector<double> left (count, 0.1), right (count, 0.1);
    left[10] = 0.5;
    right[300] = 0.9;
    applyFadeOutWindow (left.data(), right.data(), count);
    EXPECT_NEAR (right[300], 0.9, 1e-15);
    EXPECT_NEAR (left[300], 0.1, 1e-15);
    EXPECT_NEAR (left[count - 1], 0.1 * 0.08, 1e-15);
    EXPECT_NEAR (right[count - 1], 0.1 * 0.08, 1e-15);
    EXPECT_EQ (left[500], right[500]);
}

TEST (FadeOutWindow, APeakAtTheLastSampleLeavesTheResponseFinite)
{
    // the window's half period is zero here; nothing follows the peak to fade
    std::vector<double> single { -0.7 };
    applyFadeOutWindow (single.data(), nullptr, 1);
    EXPECT_EQ (single[0], -0.7);

    std::vector<double> rising { 0.1, 0.2, 0.9 };
    std::vector<double> otherSide { 0.0, 0.0, 0.0 };
    applyFadeOutWindow (rising.data(), otherSide.data(), 3);
    EXPECT_EQ (rising, (std::vector<double> { 0.1, 0.2, 0.9 }));

    applyFadeOutWindow (nullptr, nullptr, 0); // nothing to do, nothing read
}
