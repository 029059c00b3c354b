/*
 * Runs one size of FFTW real transform both ways over a shared real buffer and complex buffer, so
 * each call overwrites what the last one left. minimumPhaseFromLog inverse-transforms a log
 * magnitude into the real cepstrum, folds it onto positive quefrencies, transforms it forward and
 * exponentiates each bin. minimumPhase takes the floored log first. toImpulse and toSpectrum
 * convert between one-sided spectra and real sequences. Results go into vectors owned by the
 * caller.
 */
#include "MinimumPhaseTransforms.h"

#include <algorithm>
#include <cmath>

namespace halvorin::irgen
{

MinimumPhaseTransforms::MinimumPhaseTransforms (int size) : transformSize (size)
{
    // The plans below are bound to these two arrays, so every fftw_execute reads and writes them.
    // The complex array holds size/2 + 1 bins.
    realBuffer = fftw_alloc_real (static_cast<std::size_t> (transformSize));
    complexBuffer = fftw_alloc_complex (static_cast<std::size_t> (binCount()));
    forwardPlan = fftw_plan_dft_r2c_1d (transformSize, realBuffer, complexBuffer, FFTW_ESTIMATE);
    inversePlan = fftw_plan_dft_c2r_1d (transformSize, complexBuffer, realBuffer, FFTW_ESTIMATE);
    logBuffer.resize (static_cast<std::size_t> (binCount()));
}

MinimumPhaseTransforms::~MinimumPhaseTransforms()
{
    fftw_destroy_plan (forwardPlan);
    fftw_destroy_plan (inversePlan);
    fftw_free (complexBuffer);
    fftw_free (realBuffer);
}

void MinimumPhaseTransforms::minimumPhaseFromLog (const std::vector<double>& logMagnitude, std::vector<Complex>& spectrum)
{
    const int bins = binCount();
    const int half = transformSize / 2;

    // The cepstrum of a real, even log spectrum is real and even.
    for (int k = 0; k < bins; ++k)
    {
        complexBuffer[k][0] = logMagnitude[static_cast<std::size_t> (k)];
        complexBuffer[k][1] = 0.0;
    }
    // FFTW's complex-to-real transform is unnormalised and overwrites its input, so the scale is
    // applied to the output afterwards.
    fftw_execute (inversePlan);

    // Fold the negative quefrencies onto the positive ones: the causal cepstrum is the
    // one of the minimum-phase spectrum with the same magnitude.
    const double scale = 1.0 / transformSize;
    // For size 65536: bins 1..32767 are doubled, 0 and 32768 are kept once, and 32769 onwards are
    // zeroed.
    realBuffer[0] *= scale;
    for (int n = 1; n < half; ++n)
        realBuffer[n] *= 2.0 * scale;
    realBuffer[half] *= scale;
    std::fill (realBuffer + half + 1, realBuffer + transformSize, 0.0);
    fftw_execute (forwardPlan);

    spectrum.resize (static_cast<std::size_t> (bins));
    for (int k = 0; k < bins; ++k)
        spectrum[static_cast<std::size_t> (k)] = std::exp (Complex (complexBuffer[k][0], complexBuffer[k][1]));
}

void MinimumPhaseTransforms::minimumPhase (const std::vector<double>& magnitude, std::vector<Complex>& spectrum)
{
    for (std::size_t k = 0; k < logBuffer.size(); ++k)
        logBuffer[k] = std::log (std::max (magnitude[k], magnitudeFloor));
    minimumPhaseFromLog (logBuffer, spectrum);
}

void MinimumPhaseTransforms::toImpulse (const std::vector<Complex>& spectrum, std::vector<double>& impulse)
{
    const int bins = binCount();
    for (int k = 0; k < bins; ++k)
    {
        complexBuffer[k][0] = spectrum[static_cast<std::size_t> (k)].real();
        complexBuffer[k][1] = spectrum[static_cast<std::size_t> (k)].imag();
    }
    // A real sequence has no imaginary part at 0 Hz or at half the rate, so these are forced to
    // zero.
    complexBuffer[0][1] = 0.0;
    complexBuffer[bins - 1][1] = 0.0;
    fftw_execute (inversePlan);

    impulse.resize (static_cast<std::size_t> (transformSize));
    // The unnormalised inverse multiplies by size; this undoes it, so toImpulse after toSpectrum
    // returns the input.
    const double scale = 1.0 / transformSize;
    for (int n = 0; n < transformSize; ++n)
        impulse[static_cast<std::size_t> (n)] = realBuffer[n] * scale;
}

void MinimumPhaseTransforms::toSpectrum (const double* impulse, int length, std::vector<Complex>& spectrum)
{
    std::copy (impulse, impulse + length, realBuffer);
    // Expects length no greater than size; the rest is zero-padded.
    std::fill (realBuffer + length, realBuffer + transformSize, 0.0);
    fftw_execute (forwardPlan);

    const int bins = binCount();
    spectrum.resize (static_cast<std::size_t> (bins));
    for (int k = 0; k < bins; ++k)
        spectrum[static_cast<std::size_t> (k)] = Complex (complexBuffer[k][0], complexBuffer[k][1]);
}

} // namespace halvorin::irgen
