/*
 * Helpers for the processor tests. They make a factory-built processor with its bus layout set and
 * prepared, switch every module off, run signals through it block by block (plain or
 * host-bypassed), run with latency compensation, and make sines. A global test environment holds
 * the JUCE runtime from before the first test to after the last, so every test and helper here may
 * use the message manager.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace halvorin::test
{

namespace
{
/** The JUCE runtime (message manager) for the whole test program. */
class JuceEnvironment final : public ::testing::Environment
{
public:
    // Brings up the message manager; TearDown destroys it once every test has run.
    void SetUp() override { runtime = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { runtime.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> runtime;
};

// Registered during static initialisation, before any test runs; gtest owns and deletes the
// environment.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
} // namespace

std::unique_ptr<HalvorinBassAmpAudioProcessor> makePreparedProcessor (int inputs, int outputs, double rateHz, int blockSamples)
{
    std::unique_ptr<HalvorinBassAmpAudioProcessor> processor (
        dynamic_cast<HalvorinBassAmpAudioProcessor*> (createPluginFilter()));

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
    // EXPECT rather than ASSERT, since the function returns a value: a refused layout is reported,
    // and the processor is still prepared.
    EXPECT_TRUE (processor->setBusesLayout (layout));
    // Makes getSampleRate and getBlockSize report these values, which switchModulesOff reads when
    // it prepares again.
    processor->setRateAndBufferSizeDetails (rateHz, blockSamples);
    processor->prepareToPlay (rateHz, blockSamples);
    return processor;
}

void switchModulesOff (HalvorinBassAmpAudioProcessor& processor)
{
    // Each module's on switch is set to 0.
    for (int index : { gateOn, ampOn, geqOn, cabOnA, cabOnB, limOn })
        processor.setParameter (index, 0.0f);
    // a new preparation applies the switches at once instead of fading the modules out
    processor.prepareToPlay (processor.getSampleRate(), processor.getBlockSize());
}

std::vector<std::vector<float>> process (HalvorinBassAmpAudioProcessor& processor,
                                         const std::vector<std::vector<float>>& input, int blockSamples, bool hostBypassed)
{
    // The larger of the two counts, so a mono-in, stereo-out processor gets two channels; the
    // second starts silent and still receives output.
    const int channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    // The first input channel sets the length: every input channel must be at least that long.
    const int total = static_cast<int> (input[0].size());
    std::vector<std::vector<float>> output (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (total)));
    juce::AudioBuffer<float> block (channels, blockSamples);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSamples)
    {
        // The last block takes what is left: 1000 samples in blocks of 256 give three blocks of
        // 256 and one of 232.
        const int n = std::min (blockSamples, total - start);
        // Keeps the allocated memory when the block shrinks; the clear that follows silences
        // channels without input, which would otherwise keep the previous block's output.
        block.setSize (channels, n, false, false, true);
        block.clear();
        // Input channels beyond the buffer's count are ignored.
        for (int c = 0; c < static_cast<int> (input.size()) && c < channels; ++c)
            block.copyFrom (c, 0, input[static_cast<size_t> (c)].data() + start, n);
        if (hostBypassed)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
        for (int c = 0; c < channels; ++c)
            std::copy (block.getReadPointer (c), block.getReadPointer (c) + n, output[static_cast<size_t> (c)].begin() + start);
    }
    return output;
}

std::vector<std::vector<float>> processCompensated (HalvorinBassAmpAudioProcessor& processor,
                                                    const std::vector<std::vector<float>>& input, int blockSamples)
{
    const auto latency = static_cast<size_t> (processor.getLatencySamples());
    auto padded = input;
    for (auto& channel : padded)
        channel.resize (channel.size() + latency, 0.0f);
    auto output = process (processor, padded, blockSamples);
    for (auto& channel : output)
        channel.erase (channel.begin(), channel.begin() + static_cast<std::ptrdiff_t> (latency));
    return output;
}

std::vector<float> sine (int numSamples, double frequencyHz, double rateHz, float amplitude)
{
    std::vector<float> signal (static_cast<size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
        signal[static_cast<size_t> (i)] = amplitude * static_cast<float> (std::sin (2.0 * 3.141592653589793 * frequencyHz * i / rateHz));
    return signal;
}

} // namespace halvorin::test
