#include "AmpTestSignals.h"

#include "amp/HalvorinAmp1.h"
#include "amp/HalvorinAmp2.h"
#include "amp/HalvorinAmp3.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using halvorin::AmpAssembly;
using halvorin::HalvorinAmp1;
using halvorin::HalvorinAmp2;
using halvorin::HalvorinAmp3;
using halvorin::Random15;
using namespace halvorin::test;

namespace
{
/** The plug-in's default amp settings, ampGain .. ampVol. */
constexpr std::array<float, 13> defaultValues { 0.375f, 1.0f, 0.0f, 0.7813f, 0.0f, 0.6718f, 0.8437f,
                                                0.0f,   0.3437f, 0.625f, 0.0f, 0.5f, 0.5782f };

/** What the processor does when an amp becomes the running one. */
template <typename Amp>
void selectAmp (Amp& amp, float rateHz, const std::array<float, 13>& values = defaultValues)
{
    amp.setSampleRate (rateHz);
    amp.reset();
    for (int i = 0; i < AmpAssembly::numParameters; ++i)
        amp.setParameter (i, values[static_cast<size_t> (i)]);
    amp.update();
}

template <typename Amp>
class AmpAssemblies : public ::testing::Test
{
};
using AmpTypes = ::testing::Types<HalvorinAmp1, HalvorinAmp2, HalvorinAmp3>;
TYPED_TEST_SUITE (AmpAssemblies, AmpTypes);

/** Lets every coefficient and gain ramp of a running amp finish. */
template <typename Amp>
void settle (Amp& amp)
{
    std::vector<float> left (8192, 0.0f), right (8192, 0.0f);
    amp.processStereoBlock (left.data(), right.data(), 8192);
}
} // namespace

TYPED_TEST (AmpAssemblies, OutputsExactSilenceUntilTheFirstUpdate)
{
    auto amp = std::make_unique<TypeParam>();
    auto left = square (0.9f, 100, 1024);
    auto right = square (-0.5f, 60, 1024);
    amp->processStereoBlock (left.data(), right.data(), 1024);
    EXPECT_EQ (peakOf (left, 0, 1024), 0.0);
    EXPECT_EQ (peakOf (right, 0, 1024), 0.0);

    // written but not yet updated: still silent
    amp->setSampleRate (48000.0f);
    amp->reset();
    for (int i = 0; i < AmpAssembly::numParameters; ++i)
        amp->setParameter (i, defaultValues[static_cast<size_t> (i)]);
    auto mono = square (0.9, 100, 1024);
    amp->processMonoBlock (mono.data(), 1024);
    EXPECT_EQ (peakOf (mono, 0, 1024), 0.0);

    amp->update();
    auto sound = square (0.9, 100, 1024);
    amp->processMonoBlock (sound.data(), 1024);
    EXPECT_GT (peakOf (sound, 0, 1024), 1e-4);
}

TYPED_TEST (AmpAssemblies, CarryTheirDisplayNamesAndThirteenParameters)
{
    TypeParam amp;
    EXPECT_EQ (amp.getNumParameters(), 13);
    const std::string name = amp.getName();
    EXPECT_TRUE (name == "Halvorin Amp 1" || name == "Halvorin Amp 2" || name == "Halvorin Amp 3") << name;
    amp.setParameter (13, 1.0f); // not an amp parameter: ignored
    amp.setParameter (-1, 1.0f);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (amp.getParameter (i), 0.0f) << i;
}

TYPED_TEST (AmpAssemblies, RouteEveryParameterToItsMember)
{
    auto amp = std::make_unique<TypeParam>();
    selectAmp (*amp, 44100.0f);
    const auto& compressor = amp->getCompressor();
    const auto& tone = amp->getToneStack();

    amp->setParameter (AmpAssembly::gain, 0.8125f);
    EXPECT_EQ (amp->getGainStage().getParameter (0), 0.8125f);
    amp->setParameter (AmpAssembly::compressorOn, 0.0f);
    EXPECT_EQ (compressor.getParameter (0), 0.0f);
    amp->setParameter (AmpAssembly::compressorAmount, 1.0f);
    EXPECT_EQ (compressor.getParameter (1), AmpAssembly::compressorThresholdFor (1.0f));
    amp->setParameter (AmpAssembly::volume, 0.3f);
    EXPECT_EQ (amp->getPowerAmp().getParameter (0), 0.3f);
    EXPECT_EQ (amp->getWorkingValue (AmpAssembly::volume), 0.3f);
    EXPECT_EQ (amp->getParameter (AmpAssembly::volume), 0.3f);

    // a tone value reaches its filter: after the running update the filter heads for
    // the same design as a lone filter given the amp's settings
    settle (*amp);
    struct ToneCase { int index; float value; };
    for (auto c : { ToneCase { AmpAssembly::contour, 0.2f }, ToneCase { AmpAssembly::low, 0.9f },
                    ToneCase { AmpAssembly::high, 0.1f }, ToneCase { AmpAssembly::midLowFrequency, 0.3f },
                    ToneCase { AmpAssembly::midLow, 0.85f }, ToneCase { AmpAssembly::midHighFrequency, 0.7f },
                    ToneCase { AmpAssembly::midHigh, 0.15f }, ToneCase { AmpAssembly::lowBoostOn, 1.0f },
                    ToneCase { AmpAssembly::highBoostOn, 1.0f } })
    {
        amp->setParameter (c.index, c.value);
        amp->updateParameter (c.index);
        auto v = [&amp] (int index) { return amp->getWorkingValue (index); };

        std::remove_cv_t<std::remove_reference_t<decltype (tone.getContour())>> contour;
        contour.setSampleRate (44100.0f);
        contour.setContour (v (AmpAssembly::contour));
        contour.update();
        std::remove_cv_t<std::remove_reference_t<decltype (tone.getLowHigh())>> lowHigh;
        lowHigh.setSampleRate (44100.0f);
        lowHigh.setLow (v (AmpAssembly::low));
        lowHigh.setHigh (v (AmpAssembly::high));
        lowHigh.update();
        halvorin::HalvorinMidLow midLow;
        midLow.setSampleRate (44100.0f);
        midLow.setLevel (v (AmpAssembly::midLow));
        midLow.setFrequency (v (AmpAssembly::midLowFrequency));
        midLow.update();
        halvorin::HalvorinMidHigh midHigh;
        midHigh.setSampleRate (44100.0f);
        midHigh.setLevel (v (AmpAssembly::midHigh));
        midHigh.setFrequency (v (AmpAssembly::midHighFrequency));
        midHigh.update();
        halvorin::HalvorinLowHighBoost3 boost;
        boost.setSampleRate (44100.0f);
        boost.setLowBoost (v (AmpAssembly::lowBoostOn));
        boost.setHighBoost (v (AmpAssembly::highBoostOn));
        boost.update();

        EXPECT_EQ (tone.getContour().getTargetCoefficients().b, contour.getTargetCoefficients().b) << c.index;
        EXPECT_EQ (tone.getLowHigh().getTargetCoefficients().b, lowHigh.getTargetCoefficients().b) << c.index;
        EXPECT_EQ (tone.getMidLow().getTargetCoefficients().b, midLow.getTargetCoefficients().b) << c.index;
        EXPECT_EQ (tone.getMidHigh().getTargetCoefficients().b, midHigh.getTargetCoefficients().b) << c.index;
        EXPECT_EQ (tone.getBoost().getTargetCoefficients().b, boost.getTargetCoefficients().b) << c.index;
        EXPECT_EQ (tone.getBoost().getTargetCoefficients().a, boost.getTargetCoefficients().a) << c.index;

        // only the filter the value feeds starts a ramp
        const int ramping = int (tone.getContour().isRamping()) + int (tone.getLowHigh().isRamping())
                            + int (tone.getMidLow().isRamping()) + int (tone.getMidHigh().isRamping())
                            + int (tone.getBoost().isRamping());
        EXPECT_EQ (ramping, 1) << c.index;
        settle (*amp);
    }
}

TEST (HalvorinAmp3, GainReachesOnlyTheSecondPreampStage)
{
    HalvorinAmp3 amp;
    selectAmp (amp, 44100.0f);
    amp.setParameter (AmpAssembly::gain, 0.9f);
    amp.updateParameter (AmpAssembly::gain);
    EXPECT_EQ (amp.getPreAmp<0>().getParameter (0), 0.0f);
    EXPECT_EQ (amp.getPreAmp<1>().getParameter (0), 0.9f);
    EXPECT_STREQ (amp.getPreAmp<0>().getName(), "Halvorin Pre Amp 41");
}

TEST (AmpAssembly, CompressorThresholdRunsFromPlusSixToMinusThirtyDecibels)
{
    EXPECT_NEAR (AmpAssembly::compressorThresholdFor (0.0f), 2.0, 1e-4);    // 6.021 dB is 2.00001
    EXPECT_NEAR (AmpAssembly::compressorThresholdFor (1.0f), 0.031623, 1e-6); // -30 dB
    for (float x : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        // single-precision evaluation: about 1e-6 dB of rounding
        EXPECT_NEAR (20.0 * std::log10 (AmpAssembly::compressorThresholdFor (x)), 6.021 - 36.021 * x, 1e-4) << x;
    }
}

TYPED_TEST (AmpAssemblies, ThresholdChangeWhileRunningGlidesOverTheRampOfTheProcessingRate)
{
    struct Case { float rateHz; int rampSamples; };
    for (auto c : { Case { 44100.0f, 2048 }, Case { 88200.0f, 4096 } }) // 88200: hiq at 44100
    {
        auto amp = std::make_unique<TypeParam>();
        selectAmp (*amp, c.rateHz);
        const double from = AmpAssembly::compressorThresholdFor (0.0f);
        EXPECT_EQ (amp->getCompressor().getThreshold(), from);

        amp->setParameter (AmpAssembly::compressorAmount, 1.0f);
        amp->updateParameter (AmpAssembly::compressorAmount);
        const double to = AmpAssembly::compressorThresholdFor (1.0f);
        std::vector<float> block (static_cast<size_t> (c.rampSamples / 2), 0.01f);
        amp->processMonoBlock (block.data(), c.rampSamples / 2);
        EXPECT_NEAR (amp->getCompressor().getThreshold(), (from + to) / 2.0, 1e-9) << c.rateHz;
        amp->processMonoBlock (block.data(), c.rampSamples / 2);
        EXPECT_NEAR (amp->getCompressor().getThreshold(), to, 1e-9) << c.rateHz;
    }
}

TYPED_TEST (AmpAssemblies, CompressorSwitchedOffLeavesItsInputAlone)
{
    auto amp = std::make_unique<TypeParam>();
    selectAmp (*amp, 44100.0f);
    EXPECT_TRUE (amp->getCompressor().isActive());
    amp->setParameter (AmpAssembly::compressorOn, 0.0f);
    amp->updateParameter (AmpAssembly::compressorOn);
    std::vector<float> left (1102, 0.1f), right (1102, 0.1f);
    amp->processStereoBlock (left.data(), right.data(), 1102);
    EXPECT_FALSE (amp->getCompressor().isActive());
}

TYPED_TEST (AmpAssemblies, ResetLeavesNoTraceOfEarlierAudio)
{
    // a re-selected amp must sound exactly like a fresh one, not play out old memories
    auto used = std::make_unique<TypeParam>();
    selectAmp (*used, 48000.0f);
    auto loud = square (4.0f, 37, 20000);
    auto loudRight = square (-3.0f, 111, 20000);
    used->processStereoBlock (loud.data(), loudRight.data(), 20000);

    auto fresh = std::make_unique<TypeParam>();
    Random15::seedShared (77u);
    selectAmp (*fresh, 48000.0f);
    auto expectedLeft = bassLike (4096);
    auto expectedRight = expectedLeft;
    fresh->processStereoBlock (expectedLeft.data(), expectedRight.data(), 4096);

    Random15::seedShared (77u);
    selectAmp (*used, 48000.0f);
    auto left = bassLike (4096);
    auto right = left;
    used->processStereoBlock (left.data(), right.data(), 4096);
    EXPECT_EQ (left, expectedLeft);
    EXPECT_EQ (right, expectedRight);
}

TYPED_TEST (AmpAssemblies, ExtremeInputStaysFiniteAndDecaysToSilence)
{
    // every knob and switch at 1 and a full-scale square x 6, as the input gain, the
    // x 2 after the gate and a hot source can deliver
    std::array<float, 13> allUp {};
    allUp.fill (1.0f);
    for (float rateHz : { 44100.0f, 96000.0f, 192000.0f })
    {
        auto amp = std::make_unique<TypeParam>();
        selectAmp (*amp, rateHz, allUp);
        const int oneSecond = static_cast<int> (rateHz);
        for (int period : { 2, 50, 400, 4000 })
        {
            auto left = square (6.0f, period, oneSecond / 4);
            auto right = square (-6.0f, period + 1, oneSecond / 4);
            amp->processStereoBlock (left.data(), right.data(), oneSecond / 4);
            ASSERT_TRUE (allFinite (left) && allFinite (right)) << rateHz << " period " << period;
        }
        std::vector<float> left (static_cast<size_t> (2 * oneSecond), 0.0f), right = left;
        amp->processStereoBlock (left.data(), right.data(), 2 * oneSecond);
        ASSERT_TRUE (allFinite (left) && allFinite (right)) << rateHz;

        // the floor: the preamp dither through every boost, from an amp that only heard silence
        auto quietAmp = std::make_unique<TypeParam>();
        selectAmp (*quietAmp, rateHz, allUp);
        std::vector<float> floorLeft (static_cast<size_t> (2 * oneSecond), 0.0f), floorRight = floorLeft;
        quietAmp->processStereoBlock (floorLeft.data(), floorRight.data(), 2 * oneSecond);
        const double noiseFloor = std::max (peakOf (floorLeft, oneSecond, oneSecond), peakOf (floorRight, oneSecond, oneSecond));
        EXPECT_LT (noiseFloor, 1e-2) << rateHz;

        // two seconds after the overload the output is back at that floor (noise peaks
        // vary by some tens of percent between runs)
        EXPECT_LT (peakOf (left, 3 * oneSecond / 2, oneSecond / 2), 2.0 * noiseFloor) << rateHz;
        EXPECT_LT (peakOf (right, 3 * oneSecond / 2, oneSecond / 2), 2.0 * noiseFloor) << rateHz;
        // and it is never subnormal: the dither keeps the states in the normal range
        for (float y : left)
            ASSERT_NE (std::fpclassify (y), FP_SUBNORMAL);
    }
}

namespace
{
/** Largest sample difference, in dB relative to full scale. */
double worstDifferenceDb (const std::vector<float>& a, const std::vector<float>& b)
{
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, std::abs (static_cast<double> (a[i]) - static_cast<double> (b[i])));
    return worst > 0.0 ? 20.0 * std::log10 (worst) : -400.0;
}

/** Renders a signal through a fresh amp at the default settings, stereo (the right
    channel at 0.7 times the left) or mono, on the inline functions or the C library's;
    the dither's sequence starts from the same seed for both. */
template <typename Amp>
std::vector<std::vector<float>> renderAmp (const std::vector<float>& signal, float rateHz, bool stereo, bool libraryMath)
{
    auto amp = std::make_unique<Amp>();
    amp->setLibraryMath (libraryMath);
    Random15::seedShared (2026u);
    selectAmp (*amp, rateHz);
    std::vector<float> left = signal, right = signal;
    for (auto& x : right)
        x *= 0.7f;
    constexpr int block = 128;
    for (size_t start = 0; start < signal.size(); start += block)
    {
        const int n = static_cast<int> (std::min<size_t> (block, signal.size() - start));
        if (stereo)
            amp->processStereoBlock (left.data() + start, right.data() + start, n);
        else
            amp->processMonoBlock (left.data() + start, n);
    }
    return stereo ? std::vector<std::vector<float>> { left, right } : std::vector<std::vector<float>> { left };
}
} // namespace

TYPED_TEST (AmpAssemblies, InlineFunctionsStayWithinMinus100DecibelsOfTheLibraryOnes)
{
    // the bass phrase as the gate hands it on (x 2), and a sine driven far into
    // the preamp, the compressor and the power amp; host rate and hiq's twice it
    const auto phrase = bassLike (24000);
    std::vector<float> phraseIntoAmp (phrase.size());
    std::transform (phrase.begin(), phrase.end(), phraseIntoAmp.begin(), [] (float x) { return 2.0f * x; });
    std::vector<float> drivenSine (12000);
    for (size_t i = 0; i < drivenSine.size(); ++i)
        drivenSine[i] = static_cast<float> (8.0 * std::sin (twoPi * 82.4 * static_cast<double> (i) / 48000.0));

    for (const auto* signal : { &phraseIntoAmp, &drivenSine })
        for (const float rateHz : { 48000.0f, 96000.0f })
            for (const bool stereo : { true, false })
            {
                const auto reference = renderAmp<TypeParam> (*signal, rateHz, stereo, true);
                const auto fast = renderAmp<TypeParam> (*signal, rateHz, stereo, false);
                ASSERT_TRUE (allFinite (fast[0]));
                for (size_t c = 0; c < reference.size(); ++c)
                    EXPECT_LT (worstDifferenceDb (fast[c], reference[c]), -100.0)
                        << (signal == &drivenSine ? "driven sine" : "phrase") << " at " << rateHz << " Hz, channel " << c
                        << (stereo ? " of stereo" : " of mono");
            }
}

TEST (AmpAssemblyInterleaving, MonoChunksGiveExactlyTheWholeBlockRunAtEveryBlockSizeAndThroughCompressorFades)
{
    // the Fet and Drive amps end in a tanh integrator, so their mono blocks run
    // the compressor, the integrator and the power amp side by side, chunk by
    // chunk; every member must see the same samples in the same order as in
    // the member-by-member run, at block sizes below, at and around the
    // 64-sample chunk, and while the compressor fades out and back in (then it
    // runs on its own first)
    auto check = [] (auto interleaved, auto wholeBlock, const char* name) {
        auto compressing = defaultValues;
        compressing[AmpAssembly::compressorAmount] = 0.8f; // a threshold the sine crosses
        for (auto* amp : { interleaved.get(), wholeBlock.get() })
            selectAmp (*amp, 48000.0f, compressing);
        wholeBlock->setInterleaving (false);

        auto input = sine (0.8, 55.0, 48000.0, 6000);
        std::vector<float> a (input.begin(), input.end()), b = a;
        size_t offset = 0;
        int blockIndex = 0;
        for (int block : { 1, 63, 64, 65, 100, 256, 1000, 128, 2, 512, 700, 64, 333 })
        {
            if (blockIndex == 5 || blockIndex == 9)
                for (auto* amp : { interleaved.get(), wholeBlock.get() })
                {
                    amp->setParameter (AmpAssembly::compressorOn, blockIndex == 5 ? 0.0f : 1.0f);
                    amp->updateParameter (AmpAssembly::compressorOn);
                }
            ++blockIndex;
            const auto n = std::min (static_cast<size_t> (block), a.size() - offset);
            Random15::seedShared (99u); // the same dither for both runs
            interleaved->processMonoBlock (a.data() + offset, static_cast<int> (n));
            Random15::seedShared (99u);
            wholeBlock->processMonoBlock (b.data() + offset, static_cast<int> (n));
            offset += n;
        }
        ASSERT_GT (offset, 3000u);
        EXPECT_GT (peakOf (a, 0, static_cast<int> (offset)), 0.01) << name;
        for (size_t i = 0; i < offset; ++i)
            ASSERT_EQ (a[i], b[i]) << name << " sample " << i;
    };
    check (std::make_unique<HalvorinAmp2>(), std::make_unique<HalvorinAmp2>(), "Fet");
    check (std::make_unique<HalvorinAmp3>(), std::make_unique<HalvorinAmp3>(), "Drive");
}
