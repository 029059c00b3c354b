#include "support/AllocationCounter.h"

#include "cabinet/HalvorinCabinet.h"
#include "dsp/DryDelay.h"
#include "support/SampleSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <complex>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

using halvorin::HalvorinCabinet;

namespace
{
using Parameters = std::array<float, HalvorinCabinet::parameterCount>;

/** The plug-in's default cabinet settings, in the cabinet's parameter order. */
Parameters defaultParameters()
{
    return { 0.0f,                                                                                 // unused
             0.0f,                                                                                 // mono mode
             1.0f, 2.0f / 3.0f, 0.2f, 0.0f, 0.0f, 0.1094f, 0.2343f, 0.5f, 0.4374f, 0.0f, 0.0f,     // A
             1.0f, 2.0f / 3.0f, 0.4f, 0.0f, 0.0f, 0.85155f, 0.2811f, 0.5f, 0.6562f, 0.0f, 0.0f,    // B
             0.60004f };
}

/** Only channel A on, stereo mode, full volume, panned by `pan`. */
Parameters stereoChannelA (float pan)
{
    auto p = defaultParameters();
    p[HalvorinCabinet::cabIrType] = 1.0f;
    p[HalvorinCabinet::cabOnB] = 0.0f;
    p[HalvorinCabinet::micPanA] = pan;
    p[HalvorinCabinet::micVolA] = 1.0f;
    return p;
}

/** Prepared the way the processor prepares it: rate, reset, parameters, update. */
std::unique_ptr<HalvorinCabinet> preparedCabinet (float rateHz, const Parameters& parameters)
{
    auto cabinet = std::make_unique<HalvorinCabinet>();
    cabinet->setSampleRate (rateHz);
    cabinet->reset();
    for (int i = 0; i < HalvorinCabinet::parameterCount; ++i)
        cabinet->setParameter (i, parameters[static_cast<size_t> (i)]);
    cabinet->update();
    return cabinet;
}

struct StereoSignal
{
    std::vector<float> left, right;
};

constexpr int blockSamples = 256;

/** The cabinet's output for a unit impulse on both sides (0.2 x the responses). */
StereoSignal stereoImpulseResponse (HalvorinCabinet& cabinet, int length = 16384)
{
    StereoSignal s { std::vector<float> (static_cast<size_t> (length)), std::vector<float> (static_cast<size_t> (length)) };
    s.left[0] = s.right[0] = 1.0f;
    for (int start = 0; start < length; start += blockSamples)
        cabinet.processStereoBlock (s.left.data() + start, s.right.data() + start, std::min (blockSamples, length - start));
    return s;
}

std::vector<float> monoImpulseResponse (HalvorinCabinet& cabinet, int length = 16384)
{
    std::vector<float> y (static_cast<size_t> (length));
    y[0] = 1.0f;
    for (int start = 0; start < length; start += blockSamples)
        cabinet.processMonoBlock (y.data() + start, std::min (blockSamples, length - start));
    return y;
}

float peakOf (const std::vector<float>& y)
{
    float peak = 0.0f;
    for (float v : y)
        peak = std::max (peak, std::abs (v));
    return peak;
}

/** Gain in dB of the cabinet at a frequency, from its impulse response. */
double gainDb (const std::vector<float>& impulseResponse, double frequencyHz, double rateHz)
{
    constexpr double twoPi = 6.283185307179586;
    std::complex<double> sum;
    for (size_t n = 0; n < impulseResponse.size(); ++n)
        sum += static_cast<double> (impulseResponse[n]) * std::polar (1.0, -twoPi * frequencyHz * static_cast<double> (n) / rateHz);
    return 20.0 * std::log10 (std::abs (sum) / 0.2);
}

const float everyRateHz[] = { 22050.0f, 24000.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f };
} // namespace

TEST (HalvorinCabinet, IsNamedAndSilentUntilTheFirstUpdate)
{
    auto cabinet = std::make_unique<HalvorinCabinet>();
    EXPECT_STREQ (cabinet->getName(), "Halvorin Cabinet");
    EXPECT_EQ (cabinet->getNumParameters(), 25);
    for (int i = 0; i < HalvorinCabinet::parameterCount; ++i)
        cabinet->setParameter (i, defaultParameters()[static_cast<size_t> (i)]);
    EXPECT_EQ (peakOf (monoImpulseResponse (*cabinet)), 0.0f);
    cabinet->update();
    EXPECT_GT (peakOf (monoImpulseResponse (*cabinet)), 0.0f);
}

TEST (HalvorinCabinet, PanZeroSilencesTheRightSideAndHalfPanSplitsChannelAEvenly)
{
    for (float rateHz : { 44100.0f, 96000.0f })
    {
        auto hardLeft = preparedCabinet (rateHz, stereoChannelA (0.0f));
        const auto left = stereoImpulseResponse (*hardLeft);
        EXPECT_EQ (peakOf (left.right), 0.0f) << rateHz << " Hz";
        EXPECT_GT (peakOf (left.left), 0.0f);

        auto centre = preparedCabinet (rateHz, stereoChannelA (0.5f));
        const auto half = stereoImpulseResponse (*centre);
        EXPECT_EQ (half.left, half.right);
        // halving is exact in binary except where the low-passes' denormal guard
        // (adding and taking away 1e-20) meets values near 1e-20, far below float
        // resolution of the output
        const float tolerance = 1e-7f * peakOf (left.left);
        for (size_t t = 0; t < half.left.size(); ++t)
            ASSERT_NEAR (half.left[t], 0.5f * left.left[t], tolerance) << rateHz << " Hz, t = " << t;
    }
}

TEST (HalvorinCabinet, MonoRatioPicksHalfOfChannelAOrB)
{
    for (float rateHz : { 22050.0f, 48000.0f, 192000.0f })
    {
        auto ratioParameters = [] (float ratio) {
            auto p = defaultParameters();
            p[HalvorinCabinet::micRatio] = ratio;
            return p;
        };
        auto onlyOn = [] (int channelSwitch) {
            auto p = defaultParameters();
            p[static_cast<size_t> (channelSwitch == HalvorinCabinet::cabOnA ? HalvorinCabinet::cabOnB : HalvorinCabinet::cabOnA)] = 0.0f;
            return p;
        };
        const auto ratioZero = monoImpulseResponse (*preparedCabinet (rateHz, ratioParameters (0.0f)));
        const auto ratioOne = monoImpulseResponse (*preparedCabinet (rateHz, ratioParameters (1.0f)));
        const auto onlyA = monoImpulseResponse (*preparedCabinet (rateHz, onlyOn (HalvorinCabinet::cabOnA)));
        const auto onlyB = monoImpulseResponse (*preparedCabinet (rateHz, onlyOn (HalvorinCabinet::cabOnB)));
        EXPECT_EQ (ratioZero, onlyA) << rateHz << " Hz";
        EXPECT_EQ (ratioOne, onlyB) << rateHz << " Hz";
        EXPECT_NE (onlyA, onlyB);

        // mono is half of what the same channel gives on a stereo side at full volume
        auto stereoA = stereoChannelA (0.0f);
        stereoA[HalvorinCabinet::micVolA] = 1.0f;
        const auto stereo = stereoImpulseResponse (*preparedCabinet (rateHz, stereoA));
        for (size_t t = 0; t < onlyA.size(); ++t)
            ASSERT_EQ (onlyA[t], 0.5f * stereo.left[t]) << rateHz << " Hz, t = " << t;
    }
}

TEST (HalvorinCabinet, PhaseInversionGivesTheNegative)
{
    for (float rateHz : everyRateHz)
    {
        auto normal = defaultParameters();
        normal[HalvorinCabinet::cabOnB] = 0.0f;
        auto inverted = normal;
        inverted[HalvorinCabinet::micPhaseOnA] = 1.0f;
        const auto a = monoImpulseResponse (*preparedCabinet (rateHz, normal));
        const auto b = monoImpulseResponse (*preparedCabinet (rateHz, inverted));
        ASSERT_GT (peakOf (a), 0.0f);

        // Without resampling filters the negation is exact. The filters' denormal
        // guard (adding and taking away 1e-20) rounds a value and its negative apart:
        // by the last bit of a double, or, below 1e-20, onto a grid of about 1e-36.
        // After the output's float rounding that leaves at most one float step, or
        // about 1e-36, now and then.
        const bool filtered = HalvorinCabinet::resamplingBandOf (rateHz) != HalvorinCabinet::ResamplingBand::direct;
        for (size_t t = 0; t < a.size(); ++t)
        {
            const float guardRounding = filtered ? std::abs (a[t]) * 1.2e-7f + 1e-35f : 0.0f;
            ASSERT_NEAR (b[t], -a[t], guardRounding) << rateHz << " Hz, t = " << t;
        }
    }
}

TEST (HalvorinCabinet, DirectInjectionFollowsToneAndCharacterAndIgnoresTheMicrophone)
{
    auto di = defaultParameters();
    di[HalvorinCabinet::cabOnB] = 0.0f;
    di[HalvorinCabinet::cabTypeA] = 0.0f;
    di[HalvorinCabinet::diToneA] = 0.3f;
    di[HalvorinCabinet::diCharacterA] = 0.7f;
    auto otherMicrophone = di;
    otherMicrophone[HalvorinCabinet::micTypeA] = 1.0f;
    otherMicrophone[HalvorinCabinet::micAngleA] = 1.0f;
    otherMicrophone[HalvorinCabinet::micAxisA] = 0.5f;
    otherMicrophone[HalvorinCabinet::micDistanceA] = 1.0f;
    auto otherTone = di;
    otherTone[HalvorinCabinet::diToneA] = 0.9f;

    const auto reference = monoImpulseResponse (*preparedCabinet (44100.0f, di));
    EXPECT_EQ (monoImpulseResponse (*preparedCabinet (44100.0f, otherMicrophone)), reference);
    EXPECT_NE (monoImpulseResponse (*preparedCabinet (44100.0f, otherTone)), reference);
}

TEST (HalvorinCabinet, ResponseHas2048TapsBelow34050Hz4096Below68000HzAnd8192Above)
{
    struct Case { float rateHz; int taps; };
    for (const auto c : { Case { 22050.0f, 2048 }, Case { 44100.0f, 4096 }, Case { 48000.0f, 4096 },
                          Case { 96000.0f, 8192 }, Case { 192000.0f, 8192 } })
    {
        auto cabinet = preparedCabinet (c.rateHz, defaultParameters());
        EXPECT_EQ (cabinet->getResponseLength(), c.taps) << c.rateHz << " Hz";
        const double* response = cabinet->getBuiltResponse (0);
        int lastNonZero = -1;
        for (int k = 0; k < halvorin::IrConvolver::maxResponseSamples; ++k)
            if (response[k] != 0.0)
                lastNonZero = k;
        EXPECT_LT (lastNonZero, c.taps) << c.rateHz << " Hz";
        // the library responses last about 80 ms, so each band uses more than half its taps
        EXPECT_GE (lastNonZero, c.taps / 2) << c.rateHz << " Hz";
    }
}

TEST (HalvorinCabinet, At96000HzTheLibraryResponseIsUsedUnchanged)
{
    auto cabinet = preparedCabinet (96000.0f, stereoChannelA (0.0f));
    halvorin::CabinetIrLibrary library;
    library.setSampleRate (96000.0f);
    std::vector<double> expected (halvorin::CabinetIrLibrary::responseLength);
    const auto p = stereoChannelA (0.0f);
    // German (1 x 12), Dynamic 112, Straight
    library.buildMicResponse (expected.data(), halvorin::CabinetIrLibrary::edgeAmountForAxis (p[HalvorinCabinet::micAxisA]),
                              p[HalvorinCabinet::micDistanceA], 321, false);
    EXPECT_TRUE (std::equal (expected.begin(), expected.end(), cabinet->getBuiltResponse (0)));
}

TEST (HalvorinCabinet, SoundsTheSameAtEveryRateOfAFamily)
{
    // the resampling keeps level and time scale: the same cabinet has the same
    // response at 100 Hz, 1 kHz and 5 kHz whatever the host rate. What differs is
    // the low-passes' ripple-free roll-off (well above 5 kHz) and, from 136000 Hz,
    // the response cut to its first 4096 library samples (below -50 dB)
    constexpr double toleranceDb = 0.1;
    std::vector<double> reference;
    for (float rateHz : everyRateHz)
    {
        const auto y = monoImpulseResponse (*preparedCabinet (rateHz, defaultParameters()));
        std::vector<double> gains;
        for (double f : { 100.0, 1000.0, 5000.0 })
            gains.push_back (gainDb (y, f, rateHz));
        if (reference.empty())
            reference = gains;
        for (size_t i = 0; i < gains.size(); ++i)
            EXPECT_NEAR (gains[i], reference[i], toleranceDb) << rateHz << " Hz, band " << i;
    }
}

TEST (HalvorinCabinet, DelayIsTheSameTimeAtEveryRateAndIsMeasuredAgainstTheDryDelay)
{
    // two sixth-order Butterworth low-passes with a 10 kHz edge (the quarter band)
    // delay low frequencies by about 2 x 3.86 / (2 pi 10 kHz) = 0.12 ms; the other
    // bands' filters delay less, the direct band not at all
    constexpr double toleranceMs = 0.15;
    double directPeakMs = 0.0;
    for (float rateHz : { 96000.0f, 22050.0f, 44100.0f, 48000.0f, 192000.0f })
    {
        const auto y = monoImpulseResponse (*preparedCabinet (rateHz, defaultParameters()));
        const float peak = peakOf (y);
        const auto peakIndex = std::find_if (y.begin(), y.end(), [peak] (float v) { return std::abs (v) == peak; }) - y.begin();
        const auto onsetIndex = std::find_if (y.begin(), y.end(), [peak] (float v) { return std::abs (v) >= 0.1f * peak; }) - y.begin();
        const int dryDelay = halvorin::DryDelay::delaySamplesForRate (rateHz);

        const double peakMs = 1000.0 * static_cast<double> (peakIndex) / rateHz;
        if (rateHz == 96000.0f)
            directPeakMs = peakMs;
        EXPECT_NEAR (peakMs, directPeakMs, toleranceMs) << rateHz << " Hz";

        std::cout << "cabinet delay at " << rateHz << " Hz: onset (10 % of peak) " << onsetIndex << ", peak " << peakIndex
                  << " samples; dry path delay " << dryDelay << " samples\n";
        RecordProperty ("onset_" + std::to_string (static_cast<int> (rateHz)), static_cast<int> (onsetIndex));
        RecordProperty ("peak_" + std::to_string (static_cast<int> (rateHz)), static_cast<int> (peakIndex));
    }
}

TEST (HalvorinCabinet, ParameterChangeIsNotHeardBeforeTheNextUpdate)
{
    auto changed = preparedCabinet (44100.0f, defaultParameters());
    auto unchanged = preparedCabinet (44100.0f, defaultParameters());
    std::vector<float> a (blockSamples), b (blockSamples);
    auto runBlock = [&] (float input) {
        std::fill (a.begin(), a.end(), input);
        std::fill (b.begin(), b.end(), input);
        changed->processMonoBlock (a.data(), blockSamples);
        unchanged->processMonoBlock (b.data(), blockSamples);
    };

    runBlock (0.5f);
    changed->setParameter (HalvorinCabinet::micTypeA, 1.0f);
    changed->setParameter (HalvorinCabinet::micRatio, 0.0f);
    for (int block = 0; block < 4; ++block)
    {
        runBlock (block % 2 == 0 ? 0.25f : -0.5f);
        ASSERT_EQ (a, b) << "heard before the update, block " << block;
    }
    changed->update();
    runBlock (0.25f);
    EXPECT_NE (a, b);
}

TEST (HalvorinCabinet, DoubleBuffersAreLeftUntouched)
{
    auto cabinet = preparedCabinet (44100.0f, defaultParameters());
    std::vector<double> left (64, 0.5), right (64, -0.5);
    cabinet->processStereoBlock (left.data(), right.data(), 64);
    cabinet->processMonoBlock (left.data(), 64);
    EXPECT_EQ (left, std::vector<double> (64, 0.5));
    EXPECT_EQ (right, std::vector<double> (64, -0.5));
}

TEST (HalvorinCabinet, ProcessingAndUpdateAllocateNothing)
{
    for (float rateHz : { 22050.0f, 44100.0f, 96000.0f, 192000.0f })
    {
        auto cabinet = preparedCabinet (rateHz, defaultParameters());
        std::vector<float> left (1024, 0.1f), right (1024, -0.1f);
        const halvorin::test::ScopedAllocationCount counter;
        cabinet->update();
        cabinet->processStereoBlock (left.data(), right.data(), 1024);
        cabinet->setParameter (HalvorinCabinet::cabIrType, 1.0f);
        cabinet->update();
        cabinet->processMonoBlock (left.data(), 1000);
        EXPECT_EQ (counter.count(), 0) << rateHz << " Hz";
    }
}

TEST (HalvorinCabinet, RebuildsOnTheMessageThreadWhileTheAudioThreadProcessesAndSetsParameters)
{
    auto cabinet = preparedCabinet (48000.0f, defaultParameters());
    std::atomic<bool> stop { false };
    std::atomic<int> rebuilds { 0 };
    std::thread messageThread ([&] {
        while (! stop.load())
        {
            cabinet->update();
            rebuilds.fetch_add (1);
        }
    });

    std::vector<float> left (blockSamples), right (blockSamples);
    for (int block = 0; block < 2000 || rebuilds.load() < 50; ++block)
    {
        // the processor writes changed cabinet values at the start of its block
        cabinet->setParameter (HalvorinCabinet::micTypeA, static_cast<float> (block % 6) / 5.0f);
        cabinet->setParameter (HalvorinCabinet::cabIrType, static_cast<float> (block % 2));
        std::fill (left.begin(), left.end(), 0.25f);
        std::fill (right.begin(), right.end(), -0.25f);
        cabinet->processStereoBlock (left.data(), right.data(), blockSamples);
        ASSERT_TRUE (std::all_of (left.begin(), left.end(), [] (float v) { return std::isfinite (v); }));
    }
    stop.store (true);
    messageThread.join();

    // the last rebuild after the last change equals a cabinet prepared with those values
    cabinet->update();
    auto finalParameters = defaultParameters();
    for (int i = 0; i < HalvorinCabinet::parameterCount; ++i)
        finalParameters[static_cast<size_t> (i)] = cabinet->getParameter (i);
    auto fresh = preparedCabinet (48000.0f, finalParameters);
    for (int side = 0; side < 2; ++side)
        EXPECT_TRUE (std::equal (fresh->getBuiltResponse (side), fresh->getBuiltResponse (side) + 8192, cabinet->getBuiltResponse (side)));
}

namespace
{
/** A 110 Hz sine through the cabinet in host blocks; each element of `settings`
    is applied in turn (parameters written, then one rebuild as the processor's
    timer does it), one timer period of 50 ms apart. Returns the output (left, or
    left then right for stereo) with the index where the first change was heard. */
struct ChangeRun
{
    std::vector<float> left, right;
    size_t changeSample = 0;
};

using Setting = std::vector<std::pair<int, float>>;

constexpr double changeRateHz = 48000.0;
constexpr int timerPeriodSamples = 2400;
constexpr int settleSamples = 16384; // longer than the 4096-tap response and its fade

ChangeRun runChanges (const Parameters& start, const std::vector<Setting>& settings)
{
    auto cabinet = preparedCabinet (static_cast<float> (changeRateHz), start);
    const bool stereo = start[HalvorinCabinet::cabIrType] > 0.0f;
    const size_t total = static_cast<size_t> (2 * settleSamples) + settings.size() * static_cast<size_t> (timerPeriodSamples);
    ChangeRun run { std::vector<float> (total), std::vector<float> (total), static_cast<size_t> (settleSamples) };

    size_t nextChange = run.changeSample;
    size_t applied = 0;
    for (size_t t = 0; t < total; t += blockSamples)
    {
        if (applied < settings.size() && t >= nextChange)
        {
            for (auto [index, value] : settings[applied])
                cabinet->setParameter (index, value);
            cabinet->update();
            ++applied;
            nextChange += timerPeriodSamples;
        }
        const int n = static_cast<int> (std::min<size_t> (blockSamples, total - t));
        halvorin::test::fillSine (run.left.data() + t, n, t, 110.0, changeRateHz, 0.5);
        std::copy (run.left.data() + t, run.left.data() + t + n, run.right.data() + t);
        if (stereo)
            cabinet->processStereoBlock (run.left.data() + t, run.right.data() + t, n);
        else
            cabinet->processMonoBlock (run.left.data() + t, n);
    }
    if (! stereo)
        run.right = run.left;
    return run;
}

/** The largest step of the output once the sine has settled through a cabinet
    that always had these settings. */
double steadyStep (Parameters parameters)
{
    const auto run = runChanges (parameters, {});
    return std::max (halvorin::test::largestStep (run.left, settleSamples, run.left.size()),
                     halvorin::test::largestStep (run.right, settleSamples, run.right.size()));
}
} // namespace

TEST (HalvorinCabinet, ChangingTheCabinetWhileASinePlaysStepsNoMoreThanTheSteadySine)
{
    // The largest sample-to-sample step while settings change stays within 1.5 times
    // the largest of the steady steps of every setting passed through: a hard switch
    // of responses jumps several times higher.
    auto stereo = defaultParameters();
    stereo[HalvorinCabinet::cabIrType] = 1.0f;
    stereo[HalvorinCabinet::micVolA] = 0.3f;

    std::vector<Setting> drag;
    for (int step = 1; step <= 24; ++step)
        drag.push_back ({ { HalvorinCabinet::micAxisA, 0.1094f + 0.03f * static_cast<float> (step) },
                          { HalvorinCabinet::micDistanceA, 0.2343f + 0.02f * static_cast<float> (step) } });

    struct Case
    {
        const char* what;
        Parameters start;
        std::vector<Setting> settings;
    };
    const Case cases[] = {
        { "microphone type", defaultParameters(), { { { HalvorinCabinet::micTypeA, 1.0f } } } },
        { "cabinet type", defaultParameters(), { { { HalvorinCabinet::cabTypeA, 0.0f }, { HalvorinCabinet::cabTypeA + HalvorinCabinet::channelBOffset, 1.0f } } } },
        { "phase", defaultParameters(), { { { HalvorinCabinet::micPhaseOnA + HalvorinCabinet::channelBOffset, 1.0f } } } },
        { "channel B off", defaultParameters(), { { { HalvorinCabinet::cabOnB, 0.0f } } } },
        { "microphone dragged", defaultParameters(), drag },
        { "stereo volume", stereo, { { { HalvorinCabinet::micVolA, 1.0f } }, { { HalvorinCabinet::micPanA, 0.0f } } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        double steady = steadyStep (c.start);
        auto parameters = c.start;
        for (const auto& setting : c.settings)
        {
            for (auto [index, value] : setting)
                parameters[static_cast<size_t> (index)] = value;
            steady = std::max (steady, steadyStep (parameters));
        }

        const auto run = runChanges (c.start, c.settings);
        const double during = std::max (halvorin::test::largestStep (run.left, run.changeSample, run.left.size()),
                                        halvorin::test::largestStep (run.right, run.changeSample, run.right.size()));
        EXPECT_LE (during, 1.5 * steady) << "steady " << steady;
        RecordProperty (std::string ("step_ratio_") + c.what, std::to_string (during / steady));
        std::cout << c.what << ": largest step " << during / steady << " x the steady sine's\n";
    }
}
