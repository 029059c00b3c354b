/*
 * Measures impulse responses in the frequency domain for the tests. One FFTW real-to-complex plan
 * of transformSize points zero-pads and transforms each impulse, and its output becomes either the
 * power spectrum held by ImpulseResponseSpectrum or a truncated complex spectrum that
 * powerSpectrum and blendSpectrum square later. Band levels, the centroid and the pink-noise gain
 * are read from the bins and skip the DC bin. exactSixthOctaveLevelsDb instead evaluates the
 * transform at exact frequencies with Goertzel recursions, so its levels do not depend on the bin
 * grid. All callers share the one transform's buffers, and each result is copied out before the
 * next run.
 */
#include "ImpulseResponseAnalysis.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace halvorin::test
{

namespace
{
constexpr double pi = 3.14159265358979323846;
// Mean power is floored here before log10, so a silent or empty band reads -300 dB instead of
// minus infinity.
constexpr double tinyPower = 1.0e-30;

/** One FFTW plan for the test program's whole life; FFTW_ESTIMATE leaves the buffers alone. */
struct ForwardTransform
{
    // The output holds transformSize / 2 + 1 bins, from DC to Nyquist, which is all a real input's
    // conjugate-symmetric spectrum needs.
    ForwardTransform()
        : input (fftw_alloc_real (ImpulseResponseSpectrum::transformSize)),
          output (fftw_alloc_complex (ImpulseResponseSpectrum::transformSize / 2 + 1)),
          plan (fftw_plan_dft_r2c_1d (ImpulseResponseSpectrum::transformSize, input, output, FFTW_ESTIMATE))
    {
    }

    ~ForwardTransform()
    {
        fftw_destroy_plan (plan);
        fftw_free (output);
        fftw_free (input);
    }

    // The impulse goes to the front of the input buffer and the rest is zeroed, so length must not
    // exceed transformSize; the spectrum stays in output until the next run.
    void run (const double* impulse, int length)
    {
        std::copy (impulse, impulse + length, input);
        std::fill (input + length, input + ImpulseResponseSpectrum::transformSize, 0.0);
        fftw_execute (plan);
    }

    double* input;
    fftw_complex* output;
    fftw_plan plan;
};

// The transform is built on first use as a function-local static and destroyed at program exit.
ForwardTransform& forwardTransform()
{
    static ForwardTransform transform;
    return transform;
}

// Returns the first bin whose frequency is at or above hz; 100 Hz with 1.3458 Hz bins gives
// ceil(74.3) = 75.
int binAtOrAbove (double hz, double binHz) { return static_cast<int> (std::ceil (hz / binHz)); }
} // namespace

ImpulseResponseSpectrum::ImpulseResponseSpectrum (const double* impulse, int length, double sampleRateHz)
    : rateHz (sampleRateHz), power (transformSize / 2 + 1)
{
    analyse (impulse, length);
}

// The resize restores the full bin count when the object was built from a shorter power vector;
// the sample rate stays as it was.
void ImpulseResponseSpectrum::analyse (const double* impulse, int length)
{
    auto& transform = forwardTransform();
    transform.run (impulse, length);
    power.resize (transformSize / 2 + 1);
    for (std::size_t k = 0; k < power.size(); ++k)
        power[k] = transform.output[k][0] * transform.output[k][0] + transform.output[k][1] * transform.output[k][1];
}

// The vector may hold fewer bins than a full transform, and the band methods clamp their ranges to
// its size.
ImpulseResponseSpectrum::ImpulseResponseSpectrum (std::vector<double> binPower, double sampleRateHz)
    : rateHz (sampleRateHz), power (std::move (binPower))
{
}

double ImpulseResponseSpectrum::bandLevelDb (double lowHz, double highHz) const
{
    // Bins run from the first at or above lowHz up to, but not including, the first at or above
    // highHz; the divisor is at least 1, so an empty range gives the tinyPower floor.
    const int first = std::max (1, binAtOrAbove (lowHz, binHz()));
    const int end = std::min (static_cast<int> (power.size()), binAtOrAbove (highHz, binHz()));
    double sum = 0.0;
    for (int k = first; k < end; ++k)
        sum += power[static_cast<std::size_t> (k)];
    return 10.0 * std::log10 (std::max (sum / std::max (end - first, 1), tinyPower));
}

double ImpulseResponseSpectrum::sixthOctaveLevelDb (double centreHz) const
{
    // 2^(1/12) is half a sixth-octave, so a 1000 Hz centre spans about 943.9 to 1059.5 Hz.
    const double halfBand = std::pow (2.0, 1.0 / 12.0);
    return bandLevelDb (centreHz / halfBand, centreHz * halfBand);
}

std::vector<double> ImpulseResponseSpectrum::sixthOctaveLevelsDb (const std::vector<double>& centresHz) const
{
    std::vector<double> levels;
    for (double centre : centresHz)
        levels.push_back (sixthOctaveLevelDb (centre));
    return levels;
}

double ImpulseResponseSpectrum::centroidHz (double lowHz, double highHz) const
{
    const int first = std::max (1, binAtOrAbove (lowHz, binHz()));
    const int end = std::min (static_cast<int> (power.size()), binAtOrAbove (highHz, binHz()));
    double weighted = 0.0, total = 0.0;
    for (int k = first; k < end; ++k)
    {
        // Each bin's frequency k * binHz is weighted by that bin's power.
        weighted += k * binHz() * power[static_cast<std::size_t> (k)];
        total += power[static_cast<std::size_t> (k)];
    }
    return weighted / total;
}

double ImpulseResponseSpectrum::pinkGainDb (double lowHz, double highHz) const
{
    const int first = std::max (1, binAtOrAbove (lowHz, binHz()));
    // Unlike bandLevelDb, this range includes the bin at highHz and stops at the last stored bin.
    const int last = std::min (static_cast<int> (power.size()) - 1, static_cast<int> (std::floor (highHz / binHz())));
    double weighted = 0.0, weights = 0.0;
    for (int k = first; k <= last; ++k)
    {
        const double hz = k * binHz();
        // Weighting by 1/f gives every octave equal weight, as pink noise puts equal power in each
        // octave of linear bins.
        weighted += power[static_cast<std::size_t> (k)] / hz;
        weights += 1.0 / hz;
    }
    return 10.0 * std::log10 (weighted / weights);
}

ComplexSpectrum complexSpectrum (const double* impulse, int length, double sampleRateHz, double highestHz)
{
    auto& transform = forwardTransform();
    transform.run (impulse, length);
    ComplexSpectrum s;
    s.sampleRateHz = sampleRateHz;
    // Keeps bins up to the first at or above highestHz plus one, capped at the half spectrum;
    // 20000 Hz at 48000 Hz gives ceil(27306.7) + 1 = 27308 bins.
    const auto bins = std::min (static_cast<std::size_t> (ImpulseResponseSpectrum::transformSize / 2 + 1),
                                static_cast<std::size_t> (std::ceil (highestHz / sampleRateHz * ImpulseResponseSpectrum::transformSize)) + 1);
    s.re.resize (bins);
    s.im.resize (bins);
    for (std::size_t k = 0; k < bins; ++k)
    {
        s.re[k] = transform.output[k][0];
        s.im[k] = transform.output[k][1];
    }
    return s;
}

ImpulseResponseSpectrum powerSpectrum (const ComplexSpectrum& spectrum)
{
    std::vector<double> power (spectrum.re.size());
    for (std::size_t k = 0; k < power.size(); ++k)
        power[k] = spectrum.re[k] * spectrum.re[k] + spectrum.im[k] * spectrum.im[k];
    return ImpulseResponseSpectrum (std::move (power), spectrum.sampleRateHz);
}

ImpulseResponseSpectrum blendSpectrum (const ComplexSpectrum& a, const ComplexSpectrum& b)
{
    // The complex bins are averaged before squaring, so phase differences between the responses
    // cancel or reinforce; the shorter spectrum sets the length and a's rate is kept.
    std::vector<double> power (std::min (a.re.size(), b.re.size()));
    for (std::size_t k = 0; k < power.size(); ++k)
    {
        const double re = 0.5 * (a.re[k] + b.re[k]);
        const double im = 0.5 * (a.im[k] + b.im[k]);
        power[k] = re * re + im * im;
    }
    return ImpulseResponseSpectrum (std::move (power), a.sampleRateHz);
}

std::vector<double> sixthOctaveCentres (double lowHz, double highHz)
{
    std::vector<double> centres;
    // The 1e-9 margins keep a limit lying exactly on a centre from being lost to rounding; 20 to
    // 20000 Hz gives i from -33 to 25.
    const int first = static_cast<int> (std::ceil (6.0 * std::log2 (lowHz / 1000.0) - 1.0e-9));
    const int last = static_cast<int> (std::floor (6.0 * std::log2 (highHz / 1000.0) + 1.0e-9));
    for (int i = first; i <= last; ++i)
        centres.push_back (1000.0 * std::pow (2.0, i / 6.0));
    return centres;
}

std::vector<double> exactSixthOctaveLevelsDb (const double* impulse, int length, double sampleRateHz,
                                              const std::vector<double>& centresHz)
{
    constexpr int pointsPerBand = 8;
    std::vector<double> levels (centresHz.size());
    for (std::size_t band = 0; band < centresHz.size(); ++band)
    {
        // One Goertzel recursion per point, the eight of a band side by side in local
        // state. In double precision its error over 8192 samples stays far below
        // 0.001 dB even at 20 Hz.
        double coefficient[pointsPerBand], s1[pointsPerBand] = {}, s2[pointsPerBand] = {};
        for (int p = 0; p < pointsPerBand; ++p)
        {
            // The eight points sit at the midpoints of equal slices of the band's ±1/12 octave,
            // from -7/96 to +7/96 octave around the centre.
            const double octaves = (p + 0.5) / pointsPerBand / 6.0 - 1.0 / 12.0;
            coefficient[p] = 2.0 * std::cos (2.0 * pi * centresHz[band] * std::pow (2.0, octaves) / sampleRateHz);
        }
        for (int n = 0; n < length; ++n)
        {
            const double x = impulse[n];
            for (int p = 0; p < pointsPerBand; ++p)
            {
                // This is the Goertzel step s0 = x + 2cos(w) s1 - s2, run for each point across
                // the whole impulse.
                const double s0 = x + coefficient[p] * s1[p] - s2[p];
                s2[p] = s1[p];
                s1[p] = s0;
            }
        }
        double sum = 0.0;
        for (int p = 0; p < pointsPerBand; ++p)
            sum += s1[p] * s1[p] + s2[p] * s2[p] - coefficient[p] * s1[p] * s2[p]; // |X(w)|^2
        // The band level is the mean of the eight point powers in dB, floored in the same way as
        // bandLevelDb.
        levels[band] = 10.0 * std::log10 (std::max (sum / pointsPerBand, tinyPower));
    }
    return levels;
}

} // namespace halvorin::test
