#pragma once

#include "plugin/HalvorinBassAmpAudioProcessor.h"

#include <memory>
#include <vector>

namespace halvorin::test
{

/** A processor made by the host's factory, with the bus layout set and prepared. */
std::unique_ptr<HalvorinBassAmpAudioProcessor> makePreparedProcessor (int inputs, int outputs, double rateHz, int blockSamples);

/** Sets the values that take every DSP module out of the chain, so that what
    remains is the processor's own arithmetic (input gain, x2, dry/wet, output gain),
    and prepares again so that the switches apply without their 25 ms fades. */
void switchModulesOff (HalvorinBassAmpAudioProcessor& processor);

/** Runs a signal through processBlock in blocks (processBlockBypassed, as a host
    bypasses the plug-in, when hostBypassed); returns the output channels. */
std::vector<std::vector<float>> process (HalvorinBassAmpAudioProcessor& processor,
                                         const std::vector<std::vector<float>>& input, int blockSamples,
                                         bool hostBypassed = false);

/** process() as heard through a host's delay compensation: the output is moved
    earlier by the reported latency (the input runs on with zeros to fill the end). */
std::vector<std::vector<float>> processCompensated (HalvorinBassAmpAudioProcessor& processor,
                                                    const std::vector<std::vector<float>>& input, int blockSamples);

std::vector<float> sine (int numSamples, double frequencyHz, double rateHz, float amplitude);

} // namespace halvorin::test
