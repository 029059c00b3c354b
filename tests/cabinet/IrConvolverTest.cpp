#include "support/AllocationCounter.h"

#include "cabinet/IrConvolver.h"

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using halvorin::IrConvolver;

namespace
{
using Signal = std::vector<double>;

constexpr float shortModeRateHz = 44100.0f;
constexpr float longModeRateHz = 96000.0f;

Signal silentResponse() { return Signal (IrConvolver::maxResponseSamples, 0.0); }

Signal singleTap (int position, double value = 1.0)
{
    auto response = silentResponse();
    response[static_cast<size_t> (position)] = value;
    return response;
}

Signal randomSignal (int length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    Signal signal (static_cast<size_t> (length));
    for (auto& x : signal)
        x = uniform (random);
    return signal;
}

/** A convolver in the mode of the rate, cleared, with the response loaded and
    taken over as at the start of a processing call. */
std::unique_ptr<IrConvolver> convolverWith (float rateHz, const Signal& left, const Signal& right)
{
    auto convolver = std::make_unique<IrConvolver>();
    convolver->setMode (rateHz);
    convolver->clearResponses();
    convolver->clear();
    convolver->resetConvolvers();
    convolver->loadResponses (left.data(), right.data());
    convolver->commit();
    return convolver;
}

std::unique_ptr<IrConvolver> convolverWith (float rateHz, const Signal& response)
{
    return convolverWith (rateHz, response, response);
}

/** Runs the signal through processMono in blocks of random length, calling commit
    before every block as the owners do. */
Signal processInRandomBlocks (IrConvolver& convolver, Signal signal, unsigned seed, int maxBlock = 700)
{
    std::mt19937 random (seed);
    std::uniform_int_distribution<int> blockLength (1, maxBlock);
    const int total = static_cast<int> (signal.size());
    for (int start = 0; start < total;)
    {
        const int n = std::min (blockLength (random), total - start);
        convolver.commit();
        convolver.processMono (signal.data() + start, n);
        start += n;
    }
    return signal;
}

/** 0.2 times the first `taps` taps of the response applied to the input. */
Signal directConvolution (const Signal& response, int taps, const Signal& input)
{
    Signal output (input.size(), 0.0);
    for (size_t t = 0; t < input.size(); ++t)
    {
        double sum = 0.0;
        for (size_t k = 0; k < static_cast<size_t> (taps) && k <= t; ++k)
            sum += response[k] * input[t - k];
        output[t] = IrConvolver::outputGain * sum;
    }
    return output;
}

double maxAbs (const Signal& s)
{
    double m = 0.0;
    for (double x : s)
        m = std::max (m, std::abs (x));
    return m;
}

double maxDifference (const Signal& a, const Signal& b, size_t from = 0)
{
    double m = 0.0;
    for (size_t i = from; i < a.size(); ++i)
        m = std::max (m, std::abs (a[i] - b[i]));
    return m;
}

// double-precision FFT round-off of a unit-level signal stays many orders below this
constexpr double fftRoundOff = 1e-12;
} // namespace

TEST (IrConvolver, SingleTapDelaysTheInputByExactlyItsPositionInEverySegment)
{
    struct Case { float rateHz; int tap; };
    // head, first tap of the middle segment, first tap of the tail, last tap
    const Case cases[] = { { shortModeRateHz, 0 }, { shortModeRateHz, 64 }, { shortModeRateHz, 512 }, { shortModeRateHz, 4095 },
                           { longModeRateHz, 0 }, { longModeRateHz, 128 }, { longModeRateHz, 1024 }, { longModeRateHz, 8191 } };
    for (const auto& c : cases)
    {
        auto convolver = convolverWith (c.rateHz, singleTap (c.tap));
        const auto input = randomSignal (20000, 7);
        const auto output = processInRandomBlocks (*convolver, input, 11);
        double worst = 0.0;
        for (size_t t = 0; t < input.size(); ++t)
        {
            const double expected = t >= static_cast<size_t> (c.tap) ? 0.2 * input[t - static_cast<size_t> (c.tap)] : 0.0;
            worst = std::max (worst, std::abs (output[t] - expected));
        }
        EXPECT_LT (worst, fftRoundOff) << c.rateHz << " Hz, tap " << c.tap;
    }
}

TEST (IrConvolver, TapZeroGivesScaledFloatInputFromTheFirstSampleAfterTheCommit)
{
    auto convolver = convolverWith (shortModeRateHz, singleTap (0));
    const auto input = randomSignal (1000, 3);
    std::vector<float> buffer (input.begin(), input.end());
    convolver->processMono (buffer.data(), static_cast<int> (buffer.size()));
    for (size_t t = 0; t < input.size(); ++t)
        ASSERT_EQ (buffer[t], static_cast<float> (0.2 * static_cast<double> (static_cast<float> (input[t])))) << t;
}

TEST (IrConvolver, RandomResponseMatchesDirectConvolutionWithRandomBlockSizes)
{
    for (float rateHz : { shortModeRateHz, longModeRateHz })
    {
        auto convolver = std::make_unique<IrConvolver>();
        convolver->setMode (rateHz);
        const int length = convolver->getResponseLength();
        // the whole 8192 taps are random: what lies beyond the mode's length must not sound
        const auto response = randomSignal (IrConvolver::maxResponseSamples, 21);
        convolver = convolverWith (rateHz, response);

        const auto input = randomSignal (3 * length + 1000, 22);
        const auto output = processInRandomBlocks (*convolver, input, 23);
        const auto expected = directConvolution (response, length, input);
        EXPECT_LT (maxDifference (output, expected) / maxAbs (expected), 1e-9) << rateHz << " Hz";
    }
}

TEST (IrConvolver, TapsBeyondTheModeLengthContributeNothing)
{
    for (float rateHz : { shortModeRateHz, longModeRateHz })
    {
        auto convolver = std::make_unique<IrConvolver>();
        convolver->setMode (rateHz);
        auto response = randomSignal (IrConvolver::maxResponseSamples, 5);
        std::fill (response.begin(), response.begin() + convolver->getResponseLength(), 0.0);
        convolver = convolverWith (rateHz, response);
        const auto output = processInRandomBlocks (*convolver, randomSignal (20000, 6), 7);
        EXPECT_EQ (maxAbs (output), 0.0) << rateHz << " Hz";
    }
}

TEST (IrConvolver, MonoGivesTheLeftOutputOfStereo)
{
    const auto left = randomSignal (IrConvolver::maxResponseSamples, 1);
    const auto right = randomSignal (IrConvolver::maxResponseSamples, 2);
    for (float rateHz : { shortModeRateHz, longModeRateHz })
    {
        auto mono = convolverWith (rateHz, left, right);
        auto stereo = convolverWith (rateHz, left, right);
        const auto input = randomSignal (9000, 3);
        std::vector<float> monoBuffer (input.begin(), input.end());
        std::vector<float> leftBuffer = monoBuffer;
        std::vector<float> rightBuffer (monoBuffer.rbegin(), monoBuffer.rend());
        for (int start = 0; start < 9000; start += 300)
        {
            mono->processMono (monoBuffer.data() + start, 300);
            stereo->processStereo (leftBuffer.data() + start, rightBuffer.data() + start, 300);
        }
        EXPECT_EQ (monoBuffer, leftBuffer) << rateHz << " Hz";
    }
}

TEST (IrConvolver, BothChannelsOnTheSameInputGiveEachItsOwnResponse)
{
    // The right channel takes the left one's input transforms only while both got
    // the same samples and their blocks lie alike; each side must still be exactly
    // a convolver of its own response. The right side first gets other samples,
    // then the same but for a few; a new pair of responses fades in after a third, and in the last
    // third now and then a mono block runs the left alone (the right one does not
    // hear it, and its blocks fall out of step).
    const auto left = randomSignal (IrConvolver::maxResponseSamples, 11);
    const auto right = randomSignal (IrConvolver::maxResponseSamples, 12);
    const auto nextLeft = randomSignal (IrConvolver::maxResponseSamples, 13);
    const auto nextRight = randomSignal (IrConvolver::maxResponseSamples, 14);
    constexpr int length = 24000;
    const auto input = randomSignal (length, 15);
    const auto otherInput = randomSignal (length, 16);

    for (float rateHz : { shortModeRateHz, longModeRateHz })
    {
        auto stereo = convolverWith (rateHz, left, right);
        auto leftAlone = convolverWith (rateHz, left);
        auto rightAlone = convolverWith (rateHz, right);
        std::vector<float> stereoLeft (input.begin(), input.end()), stereoRight = stereoLeft;
        // the first 3000 samples differ, and ten early in a later block of every
        // convolver, so the first whole-block match comes well after them
        std::copy (otherInput.begin(), otherInput.begin() + 3000, stereoRight.begin());
        std::copy (otherInput.begin() + 4100, otherInput.begin() + 4110, stereoRight.begin() + 4100);
        auto aloneLeft = stereoLeft, aloneRight = stereoRight;

        std::mt19937 random (17);
        std::uniform_int_distribution<int> blockLength (1, 700);
        int blocks = 0;
        bool swapped = false;
        for (int start = 0; start < length; ++blocks)
        {
            if (! swapped && start >= length / 3)
            {
                stereo->loadResponses (nextLeft.data(), nextRight.data());
                leftAlone->loadResponses (nextLeft.data(), nextLeft.data());
                rightAlone->loadResponses (nextRight.data(), nextRight.data());
                swapped = true;
            }
            const int n = std::min (blockLength (random), length - start);
            for (auto* c : { stereo.get(), leftAlone.get(), rightAlone.get() })
                c->commit();
            leftAlone->processMono (aloneLeft.data() + start, n);
            if (blocks % 7 == 6 && start >= 2 * length / 3)
            {
                stereo->processMono (stereoLeft.data() + start, n);
                // the right side heard nothing: neither does its reference
                std::fill (stereoRight.begin() + start, stereoRight.begin() + start + n, 0.0f);
                std::fill (aloneRight.begin() + start, aloneRight.begin() + start + n, 0.0f);
            }
            else
            {
                stereo->processStereo (stereoLeft.data() + start, stereoRight.data() + start, n);
                rightAlone->processMono (aloneRight.data() + start, n);
            }
            start += n;
        }
        EXPECT_EQ (stereoLeft, aloneLeft) << rateHz << " Hz";
        EXPECT_EQ (stereoRight, aloneRight) << rateHz << " Hz";
    }
}

namespace
{
/** One input through three convolvers in blocks of random length: one that keeps
    the first response, one loaded with the second from the start, and one that
    loads the second after `swapAt` samples (rounded up to its block boundary) and
    the third, when given, after `secondSwapAt`. */
struct SwapRun
{
    Signal kept, fresh, swapped;
    size_t swapSample = 0;
};

SwapRun runWithSwap (float rateHz, const Signal& first, const Signal& second, size_t swapAt, const Signal* third = nullptr,
                     size_t secondSwapAt = 0, std::vector<bool>* fadingAtBlockStart = nullptr)
{
    const auto input = randomSignal (12000, 41);
    auto kept = convolverWith (rateHz, first);
    auto fresh = convolverWith (rateHz, second);
    auto swapped = convolverWith (rateHz, first);
    SwapRun run { input, input, input };

    std::mt19937 random (42);
    std::uniform_int_distribution<int> blockLength (1, 300);
    bool loadedSecond = false, loadedThird = false;
    for (size_t start = 0; start < input.size();)
    {
        if (! loadedSecond && start >= swapAt)
        {
            swapped->loadResponses (second.data(), second.data());
            run.swapSample = start;
            loadedSecond = true;
        }
        if (third != nullptr && ! loadedThird && start >= secondSwapAt)
        {
            swapped->loadResponses (third->data(), third->data());
            loadedThird = true;
        }
        const int n = static_cast<int> (std::min<size_t> (static_cast<size_t> (blockLength (random)), input.size() - start));
        for (auto* c : { kept.get(), fresh.get(), swapped.get() })
            c->commit();
        if (fadingAtBlockStart != nullptr)
            fadingAtBlockStart->push_back (swapped->isFading());
        kept->processMono (run.kept.data() + start, n);
        fresh->processMono (run.fresh.data() + start, n);
        swapped->processMono (run.swapped.data() + start, n);
        start += static_cast<size_t> (n);
    }
    return run;
}

/** How far the swapped output strays, relative to the kept one's peak, from the
    linear blend of the kept and the fresh outputs during a fade from the swap. */
double blendError (const SwapRun& run, size_t fadeSamples)
{
    double worst = 0.0;
    for (size_t t = run.swapSample; t < run.swapSample + fadeSamples; ++t)
    {
        const double weight = static_cast<double> (t - run.swapSample + 1) / static_cast<double> (fadeSamples);
        worst = std::max (worst, std::abs (run.swapped[t] - ((1.0 - weight) * run.kept[t] + weight * run.fresh[t])));
    }
    return worst / maxAbs (run.kept);
}
} // namespace

TEST (IrConvolver, FadeLastsTwentyMillisecondsAtTheRate)
{
    IrConvolver convolver;
    for (auto [rateHz, samples] : { std::pair { 22050.0f, 441 }, { 44100.0f, 882 }, { 48000.0f, 960 }, { 96000.0f, 1920 }, { 192000.0f, 3840 } })
    {
        convolver.setMode (rateHz);
        EXPECT_EQ (convolver.getFadeLength(), samples) << rateHz << " Hz";
    }
}

TEST (IrConvolver, ResponseChangeCrossfadesFromTheNextBlockBoundaryAndEndsOnTheNewResponseExactly)
{
    // Both responses run side by side from the change on; the new one sounds as if
    // it had always been loaded, so the output is the linear blend of the two
    // unchanged convolvers' outputs and, once the fade is over, the new one's.
    for (float rateHz : { shortModeRateHz, longModeRateHz })
    {
        const auto before = randomSignal (IrConvolver::maxResponseSamples, 31);
        const auto after = randomSignal (IrConvolver::maxResponseSamples, 32);
        const auto run = runWithSwap (rateHz, before, after, 3700);
        const auto fadeSamples = static_cast<size_t> (std::lround (0.02 * rateHz));
        const double scale = maxAbs (run.kept);

        for (size_t t = 0; t < run.swapSample; ++t)
            ASSERT_EQ (run.swapped[t], run.kept[t]) << "heard before the block boundary at " << t;
        EXPECT_LT (blendError (run, fadeSamples), 1e-12) << rateHz << " Hz";
        EXPECT_LT (maxDifference (run.swapped, run.fresh, run.swapSample + fadeSamples) / scale, 1e-12) << rateHz << " Hz";
        double oldShare = 0.0;
        for (size_t t = run.swapSample; t < run.swapSample + fadeSamples / 2; ++t)
            oldShare = std::max (oldShare, std::abs (run.swapped[t] - run.fresh[t]));
        EXPECT_GT (oldShare, 0.1 * scale) << "the old response left at once";
    }
}

TEST (IrConvolver, ALoadDuringAFadeWaitsForItsEnd)
{
    const auto first = randomSignal (IrConvolver::maxResponseSamples, 51);
    const auto second = randomSignal (IrConvolver::maxResponseSamples, 52);
    const auto third = randomSignal (IrConvolver::maxResponseSamples, 53);
    std::vector<bool> fading;
    // the third response is loaded a few hundred samples into the first fade
    const auto run = runWithSwap (shortModeRateHz, first, second, 3000, &third, 3400, &fading);
    EXPECT_TRUE (std::find (fading.begin(), fading.end(), true) != fading.end());

    // the first fade ran to its end on the second response, untouched by the third
    const size_t fadeSamples = 882;
    EXPECT_LT (blendError (run, fadeSamples), 1e-12);

    // then the third took over, and after its own fade it alone sounds
    auto freshThird = convolverWith (shortModeRateHz, third);
    auto thirdOnly = processInRandomBlocks (*freshThird, randomSignal (12000, 41), 1);
    EXPECT_GT (maxDifference (run.swapped, thirdOnly, run.swapSample + fadeSamples) / maxAbs (thirdOnly), 1e-3);
    EXPECT_LT (maxDifference (run.swapped, thirdOnly, run.swapSample + 3 * fadeSamples) / maxAbs (thirdOnly), 1e-12);
}

TEST (IrConvolver, WithoutAFadeAResponseSwapIsHardAndExactAtTheBlockBoundary)
{
    const auto before = randomSignal (IrConvolver::maxResponseSamples, 31);
    const auto after = randomSignal (IrConvolver::maxResponseSamples, 32);
    const auto input = randomSignal (16000, 33);
    constexpr int block = 100;
    constexpr int swapBlock = 37;
    constexpr size_t swapSample = block * swapBlock;

    auto unchanged = convolverWith (shortModeRateHz, before);
    auto swapped = convolverWith (shortModeRateHz, before);
    swapped->setFadeLength (0);
    auto freshAfter = convolverWith (shortModeRateHz, after);

    Signal outUnchanged = input, outSwapped = input, outFresh = input;
    for (int b = 0; b < static_cast<int> (input.size()) / block; ++b)
    {
        for (auto* c : { unchanged.get(), swapped.get(), freshAfter.get() })
            c->commit();
        const size_t at = static_cast<size_t> (b * block);
        unchanged->processMono (outUnchanged.data() + at, block);
        swapped->processMono (outSwapped.data() + at, block);
        freshAfter->processMono (outFresh.data() + at, block);

        // a load between two blocks waits for the next block's commit
        if (b == swapBlock - 1)
            swapped->loadResponses (after.data(), after.data());
    }

    for (size_t t = 0; t < swapSample; ++t)
        ASSERT_EQ (outSwapped[t], outUnchanged[t]) << "heard before the block boundary at " << t;
    // from the boundary on, the new response applies to the earlier input as well
    EXPECT_LT (maxDifference (outSwapped, outFresh, swapSample), fftRoundOff);
}

TEST (IrConvolver, ResetConvolversLeavesOnlyTheHeadAndClearResponsesSilencesAll)
{
    auto response = silentResponse();
    response[3] = 1.0;
    response[700] = 1.0;
    auto convolver = convolverWith (shortModeRateHz, response);
    convolver->resetConvolvers();
    auto output = processInRandomBlocks (*convolver, singleTap (0), 1);
    EXPECT_EQ (output[3], 0.2);
    EXPECT_EQ (output[700], 0.0);

    convolver->clearResponses();
    output = processInRandomBlocks (*convolver, singleTap (0), 2);
    EXPECT_EQ (maxAbs (output), 0.0);
}

// The processor's guard clears a convolver whose input blew up: every segment
// must forget that input (a NaN in a tail's spectrum ring would sound forever),
// and the response must stay.
TEST (IrConvolver, ClearSilencesEverySegmentAndKeepsTheResponse)
{
    for (const float rateHz : { shortModeRateHz, longModeRateHz })
    {
        SCOPED_TRACE (rateHz);
        auto response = silentResponse();
        response[3] = response[300] = response[2500] = 1.0; // head, middle and tail
        auto convolver = convolverWith (rateHz, response);

        Signal poisoned (1000, 0.0);
        poisoned[10] = std::numeric_limits<double>::quiet_NaN();
        processInRandomBlocks (*convolver, poisoned, 3);
        convolver->clear();

        const auto output = processInRandomBlocks (*convolver, singleTap (0), 4);
        for (size_t i = 0; i < output.size(); ++i)
        {
            const double expected = i == 3 || i == 300 || i == 2500 ? 0.2 : 0.0;
            ASSERT_NEAR (output[i], expected, 1e-12) << i;
        }
    }
}

TEST (IrConvolver, LoadsOnAnotherThreadAreTakenOverWholeAtBlockBoundaries)
{
    // every response has head taps 0 and 40 of equal gain g; its middle and tail
    // taps land 20 samples into a block, so a block opening with an impulse shows
    // g at 0 and 40 only if the head was taken over in one piece
    constexpr int block = 64;
    constexpr int numGains = 16;
    auto responseOfGain = [] (int g) {
        auto r = silentResponse();
        r[0] = r[40] = g;
        r[84] = r[1044] = r[2004] = 0.5 * g;
        return r;
    };

    auto convolver = convolverWith (shortModeRateHz, responseOfGain (1));
    // hard switches, so every block shows one whole response
    convolver->setFadeLength (0);
    std::atomic<bool> stop { false };
    std::atomic<int> loads { 0 };
    std::thread loader ([&] {
        std::vector<Signal> responses;
        for (int g = 1; g <= numGains; ++g)
            responses.push_back (responseOfGain (g));
        for (int i = 0; ! stop.load(); ++i)
        {
            const auto& r = responses[static_cast<size_t> (i % numGains)];
            convolver->loadResponses (r.data(), r.data());
            loads.fetch_add (1);
        }
    });

    std::vector<double> left (block), right (block);
    int blocks = 0;
    while (loads.load() < 300 || blocks < 3000)
    {
        std::fill (left.begin(), left.end(), 0.0);
        left[0] = 1.0;
        right = left;
        convolver->commit();
        convolver->processStereo (left.data(), right.data(), block);
        ++blocks;

        const double gain = left[0] / 0.2;
        ASSERT_NEAR (gain, std::round (gain), 1e-9) << "block " << blocks;
        ASSERT_GE (std::round (gain), 1.0);
        ASSERT_LE (std::round (gain), numGains);
        ASSERT_NEAR (left[40], left[0], 1e-9) << "torn head in block " << blocks;
        ASSERT_EQ (right[0], left[0]);
    }
    stop.store (true);
    loader.join();

    // the last complete load is heard at the next boundary
    const auto last = responseOfGain (numGains);
    convolver->loadResponses (last.data(), last.data());
    std::fill (left.begin(), left.end(), 0.0);
    left[0] = 1.0;
    convolver->commit();
    convolver->processMono (left.data(), block);
    EXPECT_NEAR (left[0], 0.2 * numGains, 1e-9);
}

TEST (IrConvolver, CommitAndProcessingAllocateNothing)
{
    const auto response = randomSignal (IrConvolver::maxResponseSamples, 8);
    for (float rateHz : { shortModeRateHz, longModeRateHz })
    {
        auto convolver = convolverWith (rateHz, response);
        std::vector<float> left (2048, 0.5f), right (2048, -0.5f);
        std::vector<double> wide (2048, 0.25);
        convolver->loadResponses (response.data(), response.data());

        const halvorin::test::ScopedAllocationCount counter;
        convolver->commit();
        for (int n : { 1, 63, 64, 511, 1024, 2048 })
        {
            convolver->processStereo (left.data(), right.data(), n);
            convolver->processMono (left.data(), n);
            convolver->processStereo (wide.data(), wide.data(), n);
            convolver->processMono (wide.data(), n);
        }
        EXPECT_EQ (counter.count(), 0) << rateHz << " Hz";
    }
}

TEST (IrConvolver, AllocationCounterSeesAnAllocation)
{
    // guards the test above against a counter that never counts
    const halvorin::test::ScopedAllocationCount counter;
    auto p = std::make_unique<double[]> (16);
    EXPECT_EQ (counter.count(), 1);
}

TEST (IrConvolver, DisengagedItFadesToTheInputAndEngagedAgainItFadesInFromSilentHistories)
{
    const auto response = randomSignal (IrConvolver::maxResponseSamples, 61);
    const auto input = randomSignal (12000, 62);
    constexpr size_t offAt = 3000, onAt = 7000; // block boundaries of the 100-sample blocks
    constexpr int block = 100;
    const auto fadeSamples = static_cast<size_t> (std::lround (0.02 * shortModeRateHz));
    auto wetShare = [&] (size_t count) { return 0.5 - 0.5 * std::cos (3.14159265358979323846 * static_cast<double> (count) / static_cast<double> (fadeSamples)); };

    auto switched = convolverWith (shortModeRateHz, response);
    auto alwaysOn = convolverWith (shortModeRateHz, response);
    auto startedLate = convolverWith (shortModeRateHz, response);
    Signal outSwitched = input, outAlwaysOn = input, outLate (input.size(), 0.0);
    std::copy (input.begin() + static_cast<long> (onAt), input.end(), outLate.begin() + static_cast<long> (onAt));
    bool passedThroughWhileOff = false;
    for (size_t at = 0; at < input.size(); at += block)
    {
        switched->setEngaged (at < offAt || at >= onAt);
        if (! switched->isPassingThrough())
            switched->processMono (outSwitched.data() + at, block);
        else
            passedThroughWhileOff = true;
        alwaysOn->processMono (outAlwaysOn.data() + at, block);
        startedLate->processMono (outLate.data() + at, block);
    }
    EXPECT_TRUE (passedThroughWhileOff);

    double worst = 0.0;
    for (size_t t = 0; t < input.size(); ++t)
    {
        double expected = outAlwaysOn[t];
        if (t >= offAt && t < onAt)
        {
            // fading out, the convolver keeps hearing the input
            const double wet = wetShare (fadeSamples - std::min (fadeSamples, t - offAt + 1));
            expected = (1.0 - wet) * input[t] + wet * outAlwaysOn[t];
        }
        else if (t >= onAt)
        {
            // fading in from histories that heard nothing before the switch
            const double wet = wetShare (std::min (fadeSamples, t - onAt + 1));
            expected = (1.0 - wet) * input[t] + wet * outLate[t];
        }
        worst = std::max (worst, std::abs (outSwitched[t] - expected));
    }
    EXPECT_LT (worst / maxAbs (outAlwaysOn), 1e-12);
}

TEST (IrConvolver, TheFirstEngagementRequestAfterClearingIsTakenAtOnce)
{
    auto convolver = convolverWith (shortModeRateHz, singleTap (0));
    convolver->setEngaged (false);
    EXPECT_TRUE (convolver->isPassingThrough());

    // as a preparation does: cleared, loaded, and engaged before the first block
    convolver->clearResponses();
    const auto response = singleTap (0, 2.0);
    convolver->loadResponses (response.data(), response.data());
    convolver->setEngaged (true);
    EXPECT_FALSE (convolver->isPassingThrough());
    Signal impulse (64, 0.0);
    impulse[0] = 1.0;
    convolver->commit();
    convolver->processMono (impulse.data(), 64);
    EXPECT_EQ (impulse[0], 0.4);

    // later requests fade
    convolver->setEngaged (false);
    EXPECT_FALSE (convolver->isPassingThrough());
}

TEST (IrConvolver, WithoutAFadeLengthEngagementSwitchesAtOnceAndPassingThroughCopiesTheInput)
{
    auto convolver = convolverWith (shortModeRateHz, singleTap (3));
    convolver->setFadeLength (0);
    const auto input = randomSignal (300, 71);
    auto output = input;
    convolver->processMono (output.data(), 300);
    convolver->setEngaged (false);
    EXPECT_TRUE (convolver->isPassingThrough());
    output = input;
    convolver->processMono (output.data(), 300);
    EXPECT_EQ (output, input);

    convolver->setEngaged (true);
    convolver->processMono (output.data(), 300);
    EXPECT_EQ (output[0], 0.0) << "the input heard while passing through counts as silence";
    EXPECT_EQ (output[3], 0.2 * input[0]);
}
