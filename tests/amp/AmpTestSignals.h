#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace halvorin::test
{

constexpr double twoPi = 6.283185307179586;

inline std::vector<double> sine (double amplitude, double frequencyHz, double sampleRateHz, int numSamples)
{
    std::vector<double> signal (static_cast<size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
        signal[static_cast<size_t> (i)] = amplitude * std::sin (twoPi * frequencyHz * i / sampleRateHz);
    return signal;
}

/** A bass-like test phrase: a decaying 55 Hz tone with harmonics, peak about 0.5. */
inline std::vector<float> bassLike (int numSamples, double sampleRateHz = 48000.0)
{
    std::vector<float> signal (static_cast<size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRateHz;
        double s = 0.0;
        for (int h = 1; h <= 5; ++h)
            s += std::sin (twoPi * 55.0 * h * t) / h;
        signal[static_cast<size_t> (i)] = static_cast<float> (0.3 * std::exp (-2.0 * t) * s);
    }
    return signal;
}

/** A full-scale square wave of the given period in samples. */
template <typename Sample>
std::vector<Sample> square (Sample amplitude, int periodSamples, int numSamples)
{
    std::vector<Sample> signal (static_cast<size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
        signal[static_cast<size_t> (i)] = (i % periodSamples) < periodSamples / 2 ? amplitude : -amplitude;
    return signal;
}

/** Amplitude of the component at frequencyHz over [start, start + count): a DFT
    bin, so harmonics and broadband noise (dither) hardly enter the figure when
    count spans whole periods. */
template <typename Sample>
double amplitudeAt (const std::vector<Sample>& signal, double frequencyHz, double sampleRateHz, int start, int count)
{
    double re = 0.0, im = 0.0;
    for (int i = start; i < start + count; ++i)
    {
        const double phase = twoPi * frequencyHz * i / sampleRateHz;
        re += signal[static_cast<size_t> (i)] * std::cos (phase);
        im += signal[static_cast<size_t> (i)] * std::sin (phase);
    }
    return 2.0 * std::hypot (re, im) / count;
}

template <typename Sample>
double peakOf (const std::vector<Sample>& signal, int start, int count)
{
    double peak = 0.0;
    for (int i = start; i < start + count; ++i)
        peak = std::max (peak, std::abs (static_cast<double> (signal[static_cast<size_t> (i)])));
    return peak;
}

template <typename Sample>
bool allFinite (const std::vector<Sample>& signal)
{
    return std::all_of (signal.begin(), signal.end(), [] (Sample x) { return std::isfinite (x); });
}

/** A one-parameter stage prepared as its owner prepares it: rate, reset,
    parameter 0, update. */
template <typename Module>
std::unique_ptr<Module> preparedStage (float rateHz, float parameter0)
{
    auto module = std::make_unique<Module>();
    module->setSampleRate (rateHz);
    module->reset();
    module->setParameter (0, parameter0);
    module->update();
    return module;
}

} // namespace halvorin::test
