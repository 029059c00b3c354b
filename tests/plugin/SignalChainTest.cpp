#include "ProcessorTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/SineMeasure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace halvorin;
using namespace halvorin::test;

namespace
{
constexpr float defaultInputGain = 2.0f * 0.4688f;
constexpr float defaultOutputGain = 0.5468f;

std::vector<float> impulse (int numSamples, int at, float height)
{
    std::vector<float> signal (static_cast<size_t> (numSamples), 0.0f);
    signal[static_cast<size_t> (at)] = height;
    return signal;
}

int firstNonZero (const std::vector<float>& signal)
{
    for (size_t i = 0; i < signal.size(); ++i)
        if (signal[i] != 0.0f)
            return static_cast<int> (i);
    return -1;
}
} // namespace

// Off, the input comes out unchanged but as late as the rig's output, so that a
// host's delay compensation keeps the track where it was.
TEST (SignalChain, PowerOffLeavesStereoBitForBitLaterByTheLatencyAndCopiesMonoToBothOutputs)
{
    auto processor = makePreparedProcessor (2, 2, 44100.0, 256);
    processor->setParameter (bypass, 0.0f);
    const auto left = sine (1000, 110.0, 44100.0, 0.7f);
    const auto right = sine (1000, 220.0, 44100.0, -0.3f);
    const auto out = processCompensated (*processor, { left, right }, 256);
    EXPECT_EQ (out[0], left);
    EXPECT_EQ (out[1], right);

    auto monoToStereo = makePreparedProcessor (1, 2, 44100.0, 256);
    monoToStereo->setParameter (bypass, 0.0f);
    const auto monoOut = process (*monoToStereo, { left }, 256);
    const auto latency = static_cast<size_t> (monoToStereo->getLatencySamples());
    for (size_t i = 0; i < left.size(); ++i)
    {
        const float expected = i < latency ? 0.0f : left[i - latency];
        ASSERT_EQ (monoOut[0][i], expected) << i;
        ASSERT_EQ (monoOut[1][i], expected) << i;
    }
}

TEST (SignalChain, WithModulesOffTheChainIsInputGainTimesTwoTimesOutputGain)
{
    for (auto [inputs, outputs] : { std::pair { 2, 2 }, std::pair { 1, 2 }, std::pair { 1, 1 } })
    {
        auto processor = makePreparedProcessor (inputs, outputs, 48000.0, 512);
        switchModulesOff (*processor);
        const auto in = sine (4096, 82.4, 48000.0, 0.4f);
        const auto out = processCompensated (*processor, { in, in }, 512);

        // inChannel defaults to the left input, processed in mono and copied to a stereo output
        for (size_t i = 0; i < in.size(); i += 37)
            for (const auto& channel : out)
                ASSERT_NEAR (channel[i], in[i] * defaultInputGain * 2.0f * defaultOutputGain, 1e-6f)
                    << inputs << " in, " << outputs << " out, sample " << i;
    }
}

TEST (SignalChain, InputSelectionRightSumAndStereo)
{
    const auto left = sine (2048, 100.0, 44100.0, 0.5f);
    const auto right = sine (2048, 300.0, 44100.0, 0.25f);
    const float gain = defaultInputGain * 2.0f * defaultOutputGain;

    struct Case { float inChannel; int inputs; int outputs; };
    for (auto c : { Case { 1.0f / 3.0f, 2, 2 }, Case { 2.0f / 3.0f, 2, 2 }, Case { 1.0f, 2, 2 },
                    Case { 1.0f / 3.0f, 1, 2 }, Case { 1.0f, 1, 2 } })
    {
        auto processor = makePreparedProcessor (c.inputs, c.outputs, 44100.0, 256);
        switchModulesOff (*processor);
        processor->setParameter (inChannel, c.inChannel);
        const auto out = processCompensated (*processor, { left, right }, 256);

        for (size_t i = 0; i < left.size(); i += 11)
        {
            float expectedLeft = 0.0f, expectedRight = 0.0f;
            if (c.inputs == 1)
            {
                // a mono bus has no right input: "right" gives silence, "stereo" processes the one channel in mono
                expectedLeft = expectedRight = (c.inChannel < 0.5f ? 0.0f : left[i]) * gain;
            }
            else if (c.inChannel < 0.5f)
                expectedLeft = expectedRight = right[i] * gain;
            else if (c.inChannel < 0.9f)
                expectedLeft = expectedRight = (left[i] + right[i]) * 0.5f * gain;
            else
            {
                expectedLeft = left[i] * gain;
                expectedRight = right[i] * gain;
            }
            ASSERT_NEAR (out[0][i], expectedLeft, 1e-6f) << "inChannel " << c.inChannel << " with " << c.inputs << " inputs, sample " << i;
            ASSERT_NEAR (out[1][i], expectedRight, 1e-6f) << "inChannel " << c.inChannel << " with " << c.inputs << " inputs, sample " << i;
        }
    }
}

TEST (SignalChain, InputGainRampsLinearlyOverTheRateBandLength)
{
    struct Case { double rateHz; int rampSamples; };
    for (auto c : { Case { 44100.0, 2048 }, Case { 34049.0, 1024 }, Case { 34050.0, 2048 }, Case { 135999.0, 4096 },
                    Case { 136000.0, 8192 } })
    {
        auto processor = makePreparedProcessor (1, 1, c.rateHz, 512);
        switchModulesOff (*processor);
        processor->setParameter (inputVol, 0.5f);
        processor->prepareToPlay (c.rateHz, 512); // starts at gain 1.0 with the ramp idle
        processor->setParameter (inputVol, 1.0f);

        const std::vector<float> dc (static_cast<size_t> (c.rampSamples + 600), 0.25f);
        const auto out = processCompensated (*processor, { dc }, 512);
        const float scale = 0.25f * 2.0f * defaultOutputGain;
        for (int i = 0; i < c.rampSamples + 600; i += 7)
        {
            const float expectedGain = i < c.rampSamples ? 1.0f + static_cast<float> (i + 1) / static_cast<float> (c.rampSamples) : 2.0f;
            // the ramp accumulates a float step per sample: allow a few ulps per thousand steps
            ASSERT_NEAR (out[0][static_cast<size_t> (i)] / scale, expectedGain, 2e-5f) << c.rateHz << " Hz, sample " << i;
        }
    }
}

TEST (SignalChain, DryPathIsDelayedByTheCabinetDelayWhileACabinetChannelIsOn)
{
    struct Case { double rateHz; bool cabinetOn; int delaySamples; };
    for (auto c : { Case { 22050.0, true, 7 }, Case { 44100.0, true, 14 }, Case { 48000.0, true, 14 },
                    Case { 96000.0, true, 20 }, Case { 192000.0, true, 80 }, Case { 44100.0, false, 0 } })
    {
        auto processor = makePreparedProcessor (1, 2, c.rateHz, 128);
        switchModulesOff (*processor);
        processor->setParameter (dryWet, 0.0f);
        processor->setParameter (cabOnA, c.cabinetOn ? 1.0f : 0.0f);
        processor->prepareToPlay (c.rateHz, 128);

        const auto out = processCompensated (*processor, { impulse (512, 0, 0.5f) }, 128);
        EXPECT_EQ (firstNonZero (out[0]), c.delaySamples) << c.rateHz << " Hz";
        // the dry copy is the input after selection and gain, times 2, then the output gain
        EXPECT_NEAR (out[0][static_cast<size_t> (c.delaySamples)], 0.5f * defaultInputGain * 2.0f * defaultOutputGain, 1e-6f);
    }
}

TEST (SignalChain, ClipIndicatorHoldsAboutOneSecondAndNeverLightsWithTheLimiterOn)
{
    constexpr double rateHz = 44100.0;
    constexpr int block = 441; // 10 ms per block
    auto processor = makePreparedProcessor (1, 1, rateHz, block);
    switchModulesOff (*processor);

    const auto loudBlock = impulse (block, 10, 1.0f); // 1.0 x 0.9376 x 2 x 0.5468 > full scale
    const std::vector<float> quietBlock (static_cast<size_t> (block), 0.0f);

    process (*processor, { loudBlock }, block);
    EXPECT_EQ (processor->getClipIndicator(), 1.0f);
    for (int i = 0; i < 95; ++i) // 0.96 s later
        process (*processor, { quietBlock }, block);
    EXPECT_EQ (processor->getClipIndicator(), 1.0f);
    for (int i = 0; i < 10; ++i) // 1.06 s later
        process (*processor, { quietBlock }, block);
    EXPECT_EQ (processor->getClipIndicator(), 0.0f);

    processor->setParameter (limOn, 1.0f);
    for (int i = 0; i < 3; ++i)
    {
        process (*processor, { loudBlock }, block);
        EXPECT_EQ (processor->getClipIndicator(), 0.0f);
    }
}

TEST (SignalChain, AmpModelChangeFadesOverTwentyFiveMillisecondsAndSwitchesAtTheBlockEnd)
{
    auto processor = makePreparedProcessor (1, 1, 44100.0, 256);
    EXPECT_EQ (processor->getAmpFadeLength(), 1102.0f);
    EXPECT_EQ (processor->getRunningAmp(), HalvorinBassAmpAudioProcessor::amp2); // "Fet" by default

    processor->setParameter (ampType, 0.0f);
    const std::vector<float> silence (256, 0.0f);
    int blocksFading = 0;
    for (int block = 0; block < 10; ++block)
    {
        process (*processor, { silence }, 256);
        if (! processor->isAmpFading())
            break;
        ++blocksFading;
        EXPECT_EQ (processor->getRunningAmp(), HalvorinBassAmpAudioProcessor::amp2);
    }
    // 1102 (or, with float rounding, 1103) samples take five blocks of 256; the switch comes at the end of the fifth
    EXPECT_EQ (blocksFading, 4);
    EXPECT_EQ (processor->getRunningAmp(), HalvorinBassAmpAudioProcessor::amp1);

    EXPECT_EQ (HalvorinBassAmpAudioProcessor::ampModelFor (0.0f, 1.0f), HalvorinBassAmpAudioProcessor::noAmp);
    EXPECT_EQ (HalvorinBassAmpAudioProcessor::ampModelFor (1.0f, 0.4f), HalvorinBassAmpAudioProcessor::amp1);
    EXPECT_EQ (HalvorinBassAmpAudioProcessor::ampModelFor (0.01f, 0.99f), HalvorinBassAmpAudioProcessor::amp2);
    EXPECT_EQ (HalvorinBassAmpAudioProcessor::ampModelFor (1.0f, 1.0f), HalvorinBassAmpAudioProcessor::amp3);
}

TEST (SignalChain, BlocksLongerThanPreparedRunInSlicesWithTheSameResult)
{
    // a host that sends 40000 samples after preparing for 512 gets them processed in slices of 16384
    auto sliced = makePreparedProcessor (2, 2, 48000.0, 512);
    auto regular = makePreparedProcessor (2, 2, 48000.0, 512);
    for (auto* processor : { sliced.get(), regular.get() })
    {
        switchModulesOff (*processor);
        processor->setParameter (inputVol, 0.8f); // a ramp running across the slice boundaries
    }
    const auto in = sine (40000, 55.0, 48000.0, 0.5f);
    const auto slicedOut = process (*sliced, { in, in }, 40000);
    const auto regularOut = process (*regular, { in, in }, 512);
    EXPECT_EQ (slicedOut[0], regularOut[0]);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    sliced->processBlock (empty, midi); // a zero-length block is harmless
}

TEST (SignalChain, ProcessBlockNeverAllocatesInAnyLayoutOrParameterChange)
{
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> anyValue (0.0f, 1.0f);
    std::uniform_int_distribution<int> anyIndex (0, numParameters - 1);

    for (auto [inputs, outputs] : { std::pair { 2, 2 }, std::pair { 1, 2 }, std::pair { 1, 1 } })
    {
        auto processor = makePreparedProcessor (inputs, outputs, 48000.0, 256);
        juce::AudioBuffer<float> buffer (std::max (inputs, outputs), 256);
        juce::MidiBuffer midi;
        const auto in = sine (256, 73.4, 48000.0, 0.6f);
        long allocations = 0;
        int stoppedBlocks = 0;

        for (int block = 0; block < 260; ++block)
        {
            if (block % 5 == 0)
                processor->setParameter (anyIndex (random), anyValue (random));
            if (block % 50 == 0)
                processor->setParameter (ampType, block % 100 == 0 ? 0.0f : 1.0f);
            if (block == 120)
                processor->setParameter (hiq, 1.0f);
            // the power switch and the host's bypass: fades out, stops, restarts from clean state
            processor->setParameter (bypass, block >= 200 && block % 20 < 6 ? 0.0f : 1.0f);
            const bool hostBypassed = block >= 200 && block % 20 >= 10 && block % 20 < 13;
            // the tuner shown (its ring fed, its analysis run between blocks) and the
            // output muting and coming back, also while the rig is switched off
            processor->setTunerShown (block >= 40 && block < 240);
            processor->setMutedWhileTuning (block >= 90);
            if (block % 10 == 0)
                processor->timerCallback();

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.copyFrom (c, 0, in.data(), 256);

            ScopedAllocationCount count;
            if (hostBypassed)
                processor->processBlockBypassed (buffer, midi);
            else
                processor->processBlock (buffer, midi);
            allocations += count.count();
            stoppedBlocks += processor->isRigRunning() ? 0 : 1;
        }
        EXPECT_EQ (allocations, 0) << inputs << " in, " << outputs << " out";
        EXPECT_GT (stoppedBlocks, 0); // the rig did stop, so the restarts were taken
    }
}

namespace
{
/** A 64-sample stereo WAV response with one impulse per side, in a temporary file. */
juce::File writeTestResponse (float leftHeight, float rightHeight)
{
    const auto file = juce::File::createTempFile (".wav");
    juce::AudioBuffer<float> response (2, 64);
    response.clear();
    response.setSample (0, 0, leftHeight);
    response.setSample (1, 0, rightHeight);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 24, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (response, 0, 64);
    return file;
}
} // namespace

TEST (SignalChain, ATwoChannelUserResponseTurnsAMonoChainStereo)
{
    // a stereo response: a unit impulse on the left, half of one on the right
    const auto file = writeTestResponse (1.0f, 0.5f);

    auto processor = makePreparedProcessor (1, 2, 48000.0, 256);
    switchModulesOff (*processor);
    processCompensated (*processor, { std::vector<float> (256, 0.0f) }, 256);
    processor->setIrPath (file.getFullPathName());
    processor->finishResponseWork(); // the worker loads the file
    EXPECT_TRUE (processor->isUserIrActive());

    const auto in = sine (3072, 110.0, 48000.0, 0.3f);
    const auto out = processCompensated (*processor, { in }, 256);
    double leftEnergy = 0.0, rightEnergy = 0.0;
    // the response fades in over 20 ms (960 samples)
    for (size_t i = 1024; i < in.size(); ++i)
    {
        // the convolver scales by 0.2; one-sample responses pass the signal through otherwise
        ASSERT_NEAR (out[0][i], in[i] * defaultInputGain * 2.0f * defaultOutputGain * 0.2f, 1e-5f) << i;
        ASSERT_NEAR (out[1][i], 0.5f * out[0][i], 1e-5f) << i;
        leftEnergy += out[0][i] * out[0][i];
        rightEnergy += out[1][i] * out[1][i];
    }
    EXPECT_GT (leftEnergy, 0.0);
    EXPECT_NEAR (rightEnergy / leftEnergy, 0.25, 1e-3);

    processor->setIrPath ({});
    processor->finishResponseWork();
    EXPECT_FALSE (processor->isUserIrActive());
    file.deleteFile();
}

namespace
{
/** The processor with only the amp section in the chain (gate, equaliser, cabinet and limiter off). */
std::unique_ptr<HalvorinBassAmpAudioProcessor> ampOnlyProcessor (int channels, double rateHz, int block, float ampTypeValue, bool oversampled)
{
    auto processor = makePreparedProcessor (1, channels, rateHz, block);
    for (int index : { gateOn, geqOn, cabOnA, cabOnB, limOn })
        processor->setParameter (index, 0.0f);
    processor->setParameter (ampType, ampTypeValue);
    processor->setParameter (hiq, oversampled ? 1.0f : 0.0f);
    processor->prepareToPlay (rateHz, block);
    return processor;
}

std::vector<double> asDouble (const std::vector<float>& signal, size_t from)
{
    return std::vector<double> (signal.begin() + static_cast<long> (from), signal.end());
}
} // namespace

TEST (SignalChain, AmpOffLeavesTheGateOutputTimesTwoAfterTheFade)
{
    auto processor = ampOnlyProcessor (1, 44100.0, 256, 0.5f, false);
    const auto in = sine (8192, 110.0, 44100.0, 0.25f);
    processCompensated (*processor, { in }, 256);

    processor->setParameter (ampOn, 0.0f);
    const auto out = processCompensated (*processor, { in }, 256);
    EXPECT_EQ (processor->getRunningAmp(), HalvorinBassAmpAudioProcessor::noAmp);
    // after 1102 samples (five blocks) only the unprocessed path remains: input gain, x2, output gain
    for (size_t i = 5 * 256; i < in.size(); ++i)
        ASSERT_NEAR (out[0][i], in[i] * defaultInputGain * 2.0f * defaultOutputGain, 1e-6f) << i;

    // switching it on again resets the model and fades it in from silence-ready state
    processor->setParameter (ampOn, 1.0f);
    const auto back = processCompensated (*processor, { in }, 256);
    EXPECT_EQ (processor->getRunningAmp(), HalvorinBassAmpAudioProcessor::amp2);
    double difference = 0.0;
    for (size_t i = 5 * 256; i < in.size(); ++i)
        difference = std::max (difference, static_cast<double> (std::fabs (back[0][i] - out[0][i])));
    EXPECT_GT (difference, 1e-3); // the amp is heard again
}

TEST (SignalChain, TogglingOversamplingResetsTheRunningModelAndDoublesItsRate)
{
    // a model restarted from silence gives the same output as a new processor prepared with hiq on
    const auto in = sine (4096, 82.4, 48000.0, 0.3f);
    auto toggled = ampOnlyProcessor (1, 48000.0, 256, 0.0f, false);
    process (*toggled, { in }, 256);
    toggled->setParameter (hiq, 1.0f);
    const std::vector<float> silence (256, 0.0f);
    process (*toggled, { silence }, 256); // the toggle is taken here

    auto fresh = ampOnlyProcessor (1, 48000.0, 256, 0.0f, true);
    process (*fresh, { silence }, 256);

    const auto toggledOut = process (*toggled, { in }, 256);
    const auto freshOut = process (*fresh, { in }, 256);
    // the ×2 before the amp and the oversampling filters restart identically; the dither
    // draws from a shared generator, so allow its level (well below -100 dBFS)
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (toggledOut[0][i], freshOut[0][i], 1e-4f) << i;
}

TEST (SignalChain, OversamplingPassesALowSineAtUnityAndLowersAliasing)
{
    constexpr double rateHz = 44100.0;
    // clean "Fet" amp at low gain: the oversampled path alone should add no level change
    auto lowGain = [] (bool oversampled) {
        auto processor = ampOnlyProcessor (1, rateHz, 512, 0.5f, oversampled);
        processor->setParameter (ampGain, 0.05f);
        processor->prepareToPlay (rateHz, 512);
        return processor;
    };
    auto plain = lowGain (false);
    auto doubled = lowGain (true);
    const auto low = sine (32768, 100.0, rateHz, 0.05f);
    const auto plainOut = process (*plain, { low }, 512);
    const auto doubledOut = process (*doubled, { low }, 512);
    const double plainDb = 20.0 * std::log10 (amplitudeAt (asDouble (plainOut[0], 16384), 100.0, rateHz));
    const double doubledDb = 20.0 * std::log10 (amplitudeAt (asDouble (doubledOut[0], 16384), 100.0, rateHz));
    // the elliptic filters are flat within 0.001 dB there, twice (up and down)
    EXPECT_NEAR (doubledDb, plainDb, 0.01);

    // a driven high note: its harmonics above the host Nyquist frequency fold back into the
    // band at the host rate; at twice the rate they are filtered away before they can fold
    auto driven = [] (bool oversampled) {
        auto processor = ampOnlyProcessor (1, rateHz, 512, 1.0f, oversampled);
        processor->setParameter (ampGain, 1.0f);
        processor->prepareToPlay (rateHz, 512);
        return processor;
    };
    auto drivenPlain = driven (false);
    auto drivenDoubled = driven (true);
    constexpr double noteHz = 3300.0;
    const auto high = sine (32768, noteHz, rateHz, 0.5f);
    const auto a = asDouble (process (*drivenPlain, { high }, 512)[0], 16384);
    const auto b = asDouble (process (*drivenDoubled, { high }, 512)[0], 16384);
    // harmonics 7..13 of 3300 Hz lie above 22050 Hz and fold back to 21 kHz, 17.7 kHz, ...
    double aliasPlain = 0.0, aliasDoubled = 0.0;
    for (int harmonic = 7; harmonic <= 13; ++harmonic)
    {
        double folded = std::fmod (harmonic * noteHz, rateHz);
        if (folded > rateHz / 2)
            folded = rateHz - folded;
        aliasPlain += std::pow (amplitudeAt (a, folded, rateHz), 2.0);
        aliasDoubled += std::pow (amplitudeAt (b, folded, rateHz), 2.0);
    }
    EXPECT_LT (aliasDoubled, aliasPlain * 0.5) << "aliased power " << aliasDoubled << " with hiq, " << aliasPlain << " without";
}
