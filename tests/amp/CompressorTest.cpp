/*
 * Checks HalvorinCompressor6's static curve, its 30 ms attack and program-dependent release, the
 * threshold glide, switching on and off, and that the envelope never turns subnormal. Each test
 * builds a compressor through compressorOn, feeds constant or synthetic blocks through
 * processMonoBlock or processStereoBlock, and then reads the detector back through getEnvelope,
 * getMeanSquare, getPeakSquare and getThreshold. Blocks are processed in place, so each vector
 * holds the output afterwards.
 */
#include "AmpTestSignals.h"

#include "amp/HalvorinCompressor6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using halvorin::HalvorinCompressor6;
using namespace halvorin::test;

namespace
{
// Parameter 0 is the on switch and parameter 1 the threshold, and both are set before the single
// update. The compressor therefore starts on with its threshold applied rather than gliding toward
// it.
std::unique_ptr<HalvorinCompressor6> compressorOn (float rateHz, float threshold)
{
    auto compressor = std::make_unique<HalvorinCompressor6>();
    compressor->setSampleRate (rateHz);
    compressor->reset();
    compressor->setParameter (0, 1.0f);
    compressor->setParameter (1, threshold);
    compressor->update();
    return compressor;
}

std::vector<double> constant (double level, int numSamples) { return std::vector<double> (static_cast<size_t> (numSamples), level); }
} // namespace

TEST (HalvorinCompressor6, PassesASignalAtTheThresholdAtUnityGain)
{
    constexpr float threshold = 0.25f;
    auto compressor = compressorOn (44100.0f, threshold);
    // This is a whole second exactly at the threshold, compared with ASSERT_EQ sample by sample,
    // so any gain reduction at all, even in the last bit, fails the test.
    auto block = constant (threshold, 44100);
    compressor->processMonoBlock (block.data(), 44100);
    // the envelope approaches the level from below and never passes it
    for (double y : block)
        ASSERT_EQ (y, static_cast<double> (threshold));
}

TEST (HalvorinCompressor6, TenTimesTheThresholdComesOutAtTheEighthRootOfTen)
{
    // 8:1: 20 dB above the threshold leaves 2.5 dB, 10^(1/8) = 1.3335 times the threshold
    constexpr float threshold = 0.05f;
    auto compressor = compressorOn (48000.0f, threshold);
    // The channels carry equal magnitudes of opposite sign, so the expected outputs are mirror
    // images and the detector must treat a negative sample by its magnitude.
    auto left = constant (10.0 * threshold, 48000);
    auto right = constant (-10.0 * threshold, 48000);
    compressor->processStereoBlock (left.data(), right.data(), 48000);
    // after one second the 30 ms attack has settled to e^-33 of the step
    EXPECT_NEAR (left.back(), std::pow (10.0, 0.125) * threshold, 1e-9);
    EXPECT_NEAR (right.back(), -std::pow (10.0, 0.125) * threshold, 1e-9);
}

TEST (HalvorinCompressor6, AttackReachesTheLevelWithAThirtyMillisecondTimeConstant)
{
    auto compressor = compressorOn (44100.0f, 1.0f);
    // 1323 samples is 0.03 x 44100, one time constant. A detector rising from zero therefore
    // stands at 1 - e^-1, about 63.2 % of 0.5, which is about 0.316.
    auto block = constant (0.5, 1323); // 30 ms
    compressor->processMonoBlock (block.data(), 1323);
    EXPECT_NEAR (compressor->getEnvelope(), 0.5 * (1.0 - std::exp (-1.0)), 1e-6);
}

TEST (HalvorinCompressor6, SilenceSettlesTheDetectorAndLeavesUnityGain)
{
    auto compressor = compressorOn (44100.0f, 0.1f);
    auto loud = constant (0.9, 4410);
    compressor->processMonoBlock (loud.data(), 4410);
    auto silence = constant (0.0, 44100);
    compressor->processMonoBlock (silence.data(), 44100);
    // The 1e-20 tolerance means the squares must settle at exactly 1e-8 after a second of silence,
    // not at zero.
    EXPECT_NEAR (compressor->getMeanSquare(), 1e-8, 1e-20);
    EXPECT_NEAR (compressor->getPeakSquare(), 1e-8, 1e-20);
    EXPECT_LT (compressor->getEnvelope(), 0.9 * std::exp (-9.0)); // a second at 0.1 s

    // A 0.05 peak is half the 0.1 threshold, so the sine must come out bit-identical.
    auto quiet = sine (0.05, 220.0, 44100.0, 4410);
    const auto original = quiet;
    compressor->processMonoBlock (quiet.data(), 4410);
    EXPECT_EQ (quiet, original);
}

TEST (HalvorinCompressor6, SteadySignalReleasesWithATenthOfASecond)
{
    auto compressor = compressorOn (44100.0f, 0.1f);
    auto steady = constant (0.8, 44100);
    compressor->processMonoBlock (steady.data(), 44100);
    const double start = compressor->getEnvelope();
    auto silence = constant (0.0, 4410);
    compressor->processMonoBlock (silence.data(), 4410);
    // peak and mean squares fall together, so the crest factor stays 1: exactly e^-1 after 0.1 s
    EXPECT_NEAR (compressor->getEnvelope(), start * std::exp (-1.0), 1e-9);
}

TEST (HalvorinCompressor6, PeakyMaterialReleasesFasterThanATenthOfASecond)
{
    auto compressor = compressorOn (44100.0f, 0.1f);
    auto click = constant (0.0, 4410);
    // The click is the last of the 101 samples processed, so afterClick is read right at the peak.
    // The next 44 samples, 1 ms, are silence.
    click[100] = 1.0;
    compressor->processMonoBlock (click.data(), 101);
    const double afterClick = compressor->getEnvelope();
    compressor->processMonoBlock (click.data() + 101, 44);
    // a 0.1 s release would keep e^(-44/4410) = 99 % after 1 ms
    EXPECT_LT (compressor->getEnvelope(), 0.8 * afterClick);
}

TEST (HalvorinCompressor6, ReleaseIsNeverLongerThanATenthOfASecond)
{
    // the release time is 0.1 s x mean square / peak square: the peak-held square
    // must never fall below the mean square once a sample has been seen
    auto compressor = compressorOn (44100.0f, 0.05f);
    std::mt19937 random (7u);
    std::exponential_distribution<double> bursts (3.0);
    std::vector<double> block (64);
    for (int n = 0; n < 2000; ++n)
    {
        // Burst levels are exponential with mean 1/3 and capped at 4, and every fifth block is
        // silent, so the detector sees attacks, releases and full silences.
        const double level = std::min (bursts (random), 4.0) * (n % 5 == 0 ? 0.0 : 1.0);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = level * std::sin (0.3 * static_cast<double> (i + static_cast<size_t> (n) * 64)) * (i % 16 == 0 ? 1.0 : 0.1);
        compressor->processMonoBlock (block.data(), 64);
        ASSERT_GE (compressor->getPeakSquare(), compressor->getMeanSquare()) << "block " << n;
    }
}

TEST (HalvorinCompressor6, ThresholdChangeWhileOnGlidesOverTheRampLength)
{
    struct Case { float rateHz; int rampSamples; };
    // The ramp length doubles with the rate, so the glide lasts about 46 ms at both rates.
    for (auto c : { Case { 44100.0f, 2048 }, Case { 88200.0f, 4096 } })
    {
        auto compressor = compressorOn (c.rateHz, 0.5f);
        EXPECT_EQ (compressor->getThreshold(), 0.5);
        compressor->setParameter (1, 0.25f);
        compressor->startThresholdGlide();

        std::vector<double> block (1, 0.1);
        for (int n = 1; n <= c.rampSamples + 100; ++n)
        {
            compressor->processMonoBlock (block.data(), 1);
            // The threshold falls linearly from 0.5 to 0.25. At 44100 Hz, n = 1024 is halfway,
            // giving 0.5 - 0.25 x 0.5 = 0.375.
            const double expected = n < c.rampSamples ? 0.5 - 0.25 * n / c.rampSamples : 0.25;
            ASSERT_NEAR (compressor->getThreshold(), expected, 1e-12) << c.rateHz << " Hz, sample " << n;
        }
    }
}

TEST (HalvorinCompressor6, SwitchingOnAppliesTheThresholdAtOnce)
{
    auto compressor = std::make_unique<HalvorinCompressor6>();
    compressor->setSampleRate (44100.0f);
    compressor->reset();
    compressor->setParameter (0, 0.0f);
    compressor->setParameter (1, 0.5f);
    compressor->update();

    // The compressor is switched on with a new threshold in one update, so no glide from 0.5 is
    // expected, only the float 0.1 widened to double.
    compressor->setParameter (0, 1.0f);
    compressor->setParameter (1, 0.1f);
    compressor->update();
    EXPECT_EQ (compressor->getThreshold(), static_cast<double> (0.1f));
    EXPECT_TRUE (compressor->isActive());
}

TEST (HalvorinCompressor6, SwitchedOffLeavesTheBlockUntouchedAfterItsFade)
{
    auto compressor = compressorOn (44100.0f, 0.01f);
    compressor->setParameter (0, 0.0f);
    compressor->update();
    std::vector<float> fade (1102, 0.5f); // the 25 ms fade at 44100 Hz
    compressor->processMonoBlock (fade.data(), 1102);
    EXPECT_FALSE (compressor->isActive());

    auto block = square (0.9f, 50, 512);
    const auto original = block;
    // Once inactive, the compressor must pass this square wave bit-identical, even though it is
    // far above the 0.01 threshold.
    compressor->processMonoBlock (block.data(), 512);
    EXPECT_EQ (block, original);
}

TEST (HalvorinCompressor6, LongSilenceNeverLeavesASubnormalEnvelope)
{
    auto compressor = compressorOn (44100.0f, 0.1f);
    auto loud = constant (1.0, 4410);
    compressor->processMonoBlock (loud.data(), 4410);
    std::vector<double> silence (4410, 0.0);
    for (int n = 0; n < 70; ++n) // seven seconds: the 0.1 s release takes the envelope below 1e-25
    {
        compressor->processMonoBlock (silence.data(), 4410);
        ASSERT_NE (std::fpclassify (compressor->getEnvelope()), FP_SUBNORMAL) << n;
    }
    EXPECT_EQ (compressor->getEnvelope(), 0.0);
}
