#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace halvorin::bench
{

/** A decaying plucked-string-like test signal around 55 Hz with harmonics, so that
    filters, gates and saturators see realistic levels and envelope motion. */
inline std::vector<float> bassLikeSignal (int numSamples, double sampleRateHz)
{
    std::vector<float> signal (static_cast<size_t> (numSamples));
    constexpr double fundamentalHz = 55.0;
    constexpr double twoPi = 6.283185307179586;
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRateHz;
        const double envelope = std::exp (-3.0 * std::fmod (t, 1.0));
        double s = 0.0;
        for (int h = 1; h <= 6; ++h)
            s += std::sin (twoPi * fundamentalHz * h * t) / h;
        signal[static_cast<size_t> (i)] = static_cast<float> (0.3 * envelope * s);
    }
    return signal;
}

/** Reports the real-time factor: seconds of audio processed per CPU second. */
inline void reportRealTime (benchmark::State& state, int samplesPerIteration, double sampleRateHz)
{
    const double audioSeconds = static_cast<double> (state.iterations()) * samplesPerIteration / sampleRateHz;
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.SetItemsProcessed (state.iterations() * samplesPerIteration);
}

} // namespace halvorin::bench
