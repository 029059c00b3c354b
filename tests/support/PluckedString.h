#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace halvorin::test
{

/** A plucked string as a sum of decaying partials, for testing pitch detection.

    Partial n sounds at n f1 sqrt((1 + B n^2) / (1 + B)): a stiff string's
    partials are sharp of their harmonic places by about 865 B (n^2 - 1) cents,
    and the first partial, the note a tuner must show, is exactly f1. Its
    amplitude is that of a string plucked at pluckPosition of its length,
    |sin(n pi p)| / n^2, unless the second partial is set louder (a pickup near
    the middle of the string, or a pluck there); the higher a partial, the
    faster it decays. A short burst of noise stands for the pick's attack. The
    whole pluck is scaled to its peak level. The peg may turn while it rings. */
struct PluckedString final
{
    double firstPartialHz = 41.2034;
    double inharmonicity = 1.0e-4;        // B
    double secondPartialDb = std::nan (""); // partial 2 against partial 1; NaN: as the pluck gives it
    double pluckPosition = 0.22;
    double decaySeconds = 0.6;            // partial 1's amplitude falls by 1/e in this time
    double peakDbfs = -6.0;
    double attackNoiseDb = -20.0;         // the pick's burst against the peak
    double startSeconds = 0.0;
    double stopSeconds = 1.0e9;           // a hand mutes the string here
    // a turn of the tuning peg while the string rings: every partial glides by
    // glideCents, evenly from glideStartSeconds over glideSeconds
    double glideCents = 0.0;
    double glideStartSeconds = 0.0;
    double glideSeconds = 1.0;
    std::uint32_t seed = 1;

    double partialHz (int n) const noexcept
    {
        return n * firstPartialHz * std::sqrt ((1.0 + inharmonicity * n * n) / (1.0 + inharmonicity));
    }
};

/** Adds the string into out (whose length it keeps) at the sample rate. */
inline void addPluck (std::vector<float>& out, const PluckedString& string, double sampleRateHz)
{
    constexpr double pi = 3.14159265358979323846;
    constexpr int mostPartials = 24;
    constexpr double highestPartialHz = 3000.0;
    constexpr double attackNoiseSeconds = 0.002;

    const auto start = std::min (out.size(), static_cast<std::size_t> (std::llround (string.startSeconds * sampleRateHz)));
    const auto stop = std::min (out.size(), static_cast<std::size_t> (std::llround (string.stopSeconds * sampleRateHz)));
    if (stop <= start)
        return;
    std::vector<double> pluck (stop - start, 0.0);

    for (int n = 1; n <= mostPartials && string.partialHz (n) < std::min (highestPartialHz, 0.45 * sampleRateHz); ++n)
    {
        const auto pluckShape = [&string, pi] (int k) { return std::fabs (std::sin (k * pi * string.pluckPosition)) / (k * k); };
        double amplitude = pluckShape (n);
        if (n == 2 && ! std::isnan (string.secondPartialDb))
            amplitude = pluckShape (1) * std::pow (10.0, string.secondPartialDb / 20.0);

        // one complex rotation per sample: e^((-1/tau + j w) / rate)
        const double tau = string.decaySeconds / (1.0 + 0.4 * (n - 1));
        const double decay = std::exp (-1.0 / (tau * sampleRateHz));
        const double step = 2.0 * pi * string.partialHz (n) / sampleRateHz;
        double stepRe = decay * std::cos (step), stepIm = decay * std::sin (step);
        const auto glideStart = static_cast<double> (string.glideStartSeconds) * sampleRateHz - static_cast<double> (start);
        const auto glideLength = string.glideSeconds * sampleRateHz;
        double re = 1.0, im = 0.0;
        for (std::size_t i = 0; i < pluck.size(); ++i)
        {
            if (string.glideCents != 0.0 && i >= glideStart && i <= glideStart + glideLength + 1.0)
            {
                const double done = std::min (1.0, (static_cast<double> (i) - glideStart) / glideLength);
                const double glided = step * std::pow (2.0, done * string.glideCents / 1200.0);
                stepRe = decay * std::cos (glided);
                stepIm = decay * std::sin (glided);
            }
            pluck[i] += amplitude * im;
            const double nextRe = re * stepRe - im * stepIm;
            im = re * stepIm + im * stepRe;
            re = nextRe;
        }
    }

    double peak = 0.0;
    for (double y : pluck)
        peak = std::max (peak, std::fabs (y));

    // the pick: seeded white noise decaying within a few milliseconds
    std::uint32_t state = string.seed;
    const double noiseLevel = peak * std::pow (10.0, string.attackNoiseDb / 20.0);
    for (std::size_t i = 0; i < pluck.size() && i < static_cast<std::size_t> (10.0 * attackNoiseSeconds * sampleRateHz); ++i)
    {
        state = state * 1664525u + 1013904223u;
        const double white = static_cast<double> (state >> 8) / static_cast<double> (1u << 24) * 2.0 - 1.0;
        pluck[i] += noiseLevel * white * std::exp (-static_cast<double> (i) / (attackNoiseSeconds * sampleRateHz));
    }

    peak = 0.0;
    for (double y : pluck)
        peak = std::max (peak, std::fabs (y));
    const double gain = peak > 0.0 ? std::pow (10.0, string.peakDbfs / 20.0) / peak : 0.0;
    for (std::size_t i = 0; i < pluck.size(); ++i)
        out[start + i] += static_cast<float> (gain * pluck[i]);
}

/** The frequency of an equal-tempered note against A4 = 440 Hz, detuned by cents. */
inline double noteHz (int midiNote, double detuneCents = 0.0)
{
    return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0 + detuneCents / 1200.0);
}

} // namespace halvorin::test
