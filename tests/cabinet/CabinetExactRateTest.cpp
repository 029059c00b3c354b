// A cabinet must sound the same whatever the host rate: at rates that are no power-
// of-two multiple of a library family's rate the responses are resampled to the
// exact rate.

#include "support/AllocationCounter.h"

#include "cabinet/HalvorinCabinet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <vector>

using halvorin::HalvorinCabinet;

namespace
{
using Parameters = std::array<float, HalvorinCabinet::parameterCount>;

/** The plug-in's default cabinet: mono, a 4x10 with a Dynamic 112 and a Dynamic 421. */
Parameters defaultCabinet()
{
    return { 0.0f, 0.0f,
             1.0f, 2.0f / 3.0f, 0.2f, 0.0f, 0.0f, 0.1094f, 0.2343f, 0.5f, 0.4374f, 0.0f, 0.0f,
             1.0f, 2.0f / 3.0f, 0.4f, 0.0f, 0.0f, 0.85155f, 0.2811f, 0.5f, 0.6562f, 0.0f, 0.0f,
             0.60004f };
}

/** Only channel A, the direct-injection box at its flat, clean point: the whole band. */
Parameters flatDirectInjection()
{
    auto p = defaultCabinet();
    p[HalvorinCabinet::cabOnB] = 0.0f;
    p[HalvorinCabinet::cabTypeA] = 0.0f;
    p[HalvorinCabinet::diToneA] = 0.5f;
    return p;
}

/** The cabinet's impulse response, divided by the convolver's 0.2. */
std::vector<double> impulseResponse (float rateHz, const Parameters& parameters)
{
    HalvorinCabinet cabinet;
    cabinet.setSampleRate (rateHz);
    cabinet.reset();
    for (int i = 0; i < HalvorinCabinet::parameterCount; ++i)
        cabinet.setParameter (i, parameters[static_cast<std::size_t> (i)]);
    cabinet.update();

    std::vector<float> y (static_cast<std::size_t> (cabinet.getResponseLength()) + 256, 0.0f);
    y[0] = 1.0f;
    cabinet.processMonoBlock (y.data(), static_cast<int> (y.size()));
    return { y.begin(), y.end() };
}

double gainDb (const std::vector<double>& h, double frequencyHz, double rateHz)
{
    constexpr double twoPi = 6.283185307179586;
    const auto step = std::polar (1.0, -twoPi * frequencyHz / rateHz);
    std::complex<double> phasor { 1.0, 0.0 }, sum;
    for (double v : h)
    {
        sum += v * phasor;
        phasor *= step;
    }
    return 20.0 * std::log10 (std::abs (sum) / 0.2);
}

/** Time of the largest sample, with a parabola through it and its neighbours. */
double peakMs (const std::vector<double>& h, double rateHz)
{
    const auto peak = static_cast<std::size_t> (
        std::max_element (h.begin(), h.end(), [] (double a, double b) { return std::fabs (a) < std::fabs (b); }) - h.begin());
    const double a = std::fabs (h[peak - 1]), b = std::fabs (h[peak]), c = std::fabs (h[peak + 1]);
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return 1000.0 * (static_cast<double> (peak) + offset) / rateHz;
}

const double checkedHz[] = { 40.0, 63.0, 100.0, 160.0, 250.0, 400.0, 630.0, 1000.0, 1600.0, 2500.0, 4000.0, 6300.0, 10000.0 };
} // namespace

TEST (CabinetExactRate, OnlyRatesTheBandsReachKeepTheirFactors)
{
    for (float rateHz : { 22050.0f, 24000.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f })
        EXPECT_TRUE (HalvorinCabinet::bandReachesRateExactly (rateHz)) << rateHz;
    for (float rateHz : { 8000.0f, 11025.0f, 16000.0f, 32000.0f, 64000.0f, 120000.0f, 352800.0f, 384000.0f })
        EXPECT_FALSE (HalvorinCabinet::bandReachesRateExactly (rateHz)) << rateHz;
}

TEST (CabinetExactRate, EveryRateHasTheResponseAndTheDelayOf48kHz)
{
    // Both the default cabinet and the full-band D.I.: from 40 Hz to 10 kHz within
    // 1 dB of 48 kHz, and the click's peak at the same time.
    for (const auto& parameters : { defaultCabinet(), flatDirectInjection() })
    {
        const auto reference = impulseResponse (48000.0f, parameters);
        const double referencePeakMs = peakMs (reference, 48000.0);
        for (float rateHz : { 32000.0f, 44100.0f, 64000.0f, 88200.0f, 96000.0f, 120000.0f, 176400.0f, 192000.0f, 384000.0f })
        {
            const auto h = impulseResponse (rateHz, parameters);
            double worst = 0.0;
            for (double hz : checkedHz)
            {
                const double difference = gainDb (h, hz, rateHz) - gainDb (reference, hz, 48000.0);
                EXPECT_NEAR (difference, 0.0, 1.0) << rateHz << " Hz rate, at " << hz << " Hz";
                worst = std::max (worst, std::fabs (difference));
            }
            // the 48 kHz reference's own decimation low-passes delay it by 0.05 ms
            const double delayMs = peakMs (h, rateHz);
            EXPECT_NEAR (delayMs, referencePeakMs, 0.06) << rateHz << " Hz rate";
            std::printf ("%6.0f Hz: worst %.2f dB against 48 kHz, peak at %.3f ms (48 kHz: %.3f ms)\n", rateHz, worst, delayMs,
                         referencePeakMs);
        }
    }
}

TEST (CabinetExactRate, RatesFarBelowKeepLevelAndSpectrumUpTo80PercentOfTheirNyquistFrequency)
{
    // The full-band D.I. shows aliasing at once; 0.8 x Nyquist is where the rates the
    // bands reach exactly (22050 Hz) also begin to fall with their low-passes.
    for (const auto& parameters : { defaultCabinet(), flatDirectInjection() })
    {
        const auto reference = impulseResponse (48000.0f, parameters);
        for (float rateHz : { 8000.0f, 11025.0f, 12000.0f, 16000.0f })
        {
            const auto h = impulseResponse (rateHz, parameters);
            for (double hz = 40.0; hz <= 0.4 * rateHz; hz *= std::pow (2.0, 1.0 / 3.0))
                EXPECT_NEAR (gainDb (h, hz, rateHz) - gainDb (reference, hz, 48000.0), 0.0, 2.0) << rateHz << " Hz rate, at " << hz << " Hz";
        }
    }
}

TEST (CabinetExactRate, RebuildAtAnExactRateAllocatesNothing)
{
    for (float rateHz : { 11025.0f, 32000.0f, 384000.0f })
    {
        HalvorinCabinet cabinet;
        cabinet.setSampleRate (rateHz);
        cabinet.reset();
        for (int i = 0; i < HalvorinCabinet::parameterCount; ++i)
            cabinet.setParameter (i, defaultCabinet()[static_cast<std::size_t> (i)]);
        const halvorin::test::ScopedAllocationCount counter;
        cabinet.update();
        EXPECT_EQ (counter.count(), 0) << rateHz << " Hz";
    }
}
