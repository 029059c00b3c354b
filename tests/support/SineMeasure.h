#pragma once

#include <cmath>
#include <functional>
#include <vector>

namespace halvorin::test
{

constexpr double pi = 3.14159265358979323846;

/** Amplitude of the component at frequencyHz in a signal, by a Hann-windowed
    projection onto sine and cosine: leakage from the negative-frequency image
    stays far below the -100 dB this has to resolve. */
inline double amplitudeAt (const std::vector<double>& signal, double frequencyHz, double sampleRateHz)
{
    const auto n = signal.size();
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (i) / static_cast<double> (n));
        const double phase = 2.0 * pi * frequencyHz * static_cast<double> (i) / sampleRateHz;
        re += w * signal[i] * std::cos (phase);
        im += w * signal[i] * std::sin (phase);
        windowSum += w;
    }
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

/** Phase of the component at frequencyHz, as the phase of a sine starting at sample 0
    (the Hann-windowed projection of amplitudeAt). */
inline double sinePhaseAt (const std::vector<double>& signal, double frequencyHz, double sampleRateHz)
{
    const auto n = signal.size();
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (i) / static_cast<double> (n));
        const double phase = 2.0 * pi * frequencyHz * static_cast<double> (i) / sampleRateHz;
        re += w * signal[i] * std::cos (phase);
        im += w * signal[i] * std::sin (phase);
    }
    return std::atan2 (re, im);
}

/** How many samples later the component at frequencyHz is in output than in input
    (two signals of the same length, sample for sample), for delays shorter than
    half its period. */
inline double delaySamplesAt (const std::vector<double>& input, const std::vector<double>& output, double frequencyHz,
                              double sampleRateHz)
{
    double difference = sinePhaseAt (input, frequencyHz, sampleRateHz) - sinePhaseAt (output, frequencyHz, sampleRateHz);
    difference = std::remainder (difference, 2.0 * pi);
    return difference / (2.0 * pi * frequencyHz / sampleRateHz);
}

/** Gain in dB of a per-sample process at one frequency: a unit sine is run
    through it, the first settleSamples are skipped as transient, and the
    amplitude of the following measureSamples is measured. */
inline double gainDbAt (const std::function<double (double)>& process, double frequencyHz, double sampleRateHz,
                        int settleSamples = 20000, int measureSamples = 16384)
{
    std::vector<double> tail;
    tail.reserve (static_cast<size_t> (measureSamples));
    for (int i = 0; i < settleSamples + measureSamples; ++i)
    {
        const double y = process (std::sin (2.0 * pi * frequencyHz * i / sampleRateHz));
        if (i >= settleSamples)
            tail.push_back (y);
    }
    // the projection's phase starts at sample 0 of the tail; amplitude does not depend on phase
    return 20.0 * std::log10 (amplitudeAt (tail, frequencyHz, sampleRateHz));
}

} // namespace halvorin::test
