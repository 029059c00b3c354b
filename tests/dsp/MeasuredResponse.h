#pragma once

#include "support/SineMeasure.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace halvorin::test
{

constexpr double twoPi = 2.0 * pi;

/** Steady-state gain of a linear process at one frequency, measured by running a
    sine through it: process (double* block, int numSamples) works in place and is
    fed in blocks of 256, so that block loops are exercised as the amps use them.

    The process is allowed settleSeconds to forget its start; the amplitudes of
    input and output are then taken over the same stretch of at least
    measureSeconds and ten periods (so that low frequencies are resolved too). */
template <typename ProcessBlock>
double measuredGainDb (ProcessBlock&& process, double frequencyHz, double sampleRateHz, double settleSeconds = 0.25,
                       double measureSeconds = 0.1)
{
    const int settleSamples = static_cast<int> (settleSeconds * sampleRateHz);
    const int measureSamples = static_cast<int> (std::max (measureSeconds, 10.0 / frequencyHz) * sampleRateHz);
    const int total = settleSamples + measureSamples;

    std::vector<double> input (static_cast<size_t> (total));
    for (int n = 0; n < total; ++n)
        input[static_cast<size_t> (n)] = std::sin (twoPi * frequencyHz * n / sampleRateHz);

    auto output = input;
    constexpr int blockSize = 256;
    for (int start = 0; start < total; start += blockSize)
        process (output.data() + start, std::min (blockSize, total - start));

    const std::vector<double> inputTail (input.begin() + settleSamples, input.end());
    const std::vector<double> outputTail (output.begin() + settleSamples, output.end());
    return 20.0 * std::log10 (amplitudeAt (outputTail, frequencyHz, sampleRateHz) / amplitudeAt (inputTail, frequencyHz, sampleRateHz));
}

/** Log-spaced frequencies from lowHz to highHz, pointsPerOctave per octave. */
inline std::vector<double> logFrequencies (double lowHz, double highHz, int pointsPerOctave)
{
    std::vector<double> frequencies;
    for (double f = lowHz; f <= highHz * 1.0000001; f *= std::pow (2.0, 1.0 / pointsPerOctave))
        frequencies.push_back (f);
    return frequencies;
}

} // namespace halvorin::test
