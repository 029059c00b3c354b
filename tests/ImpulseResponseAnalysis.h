#pragma once

#include <vector>

namespace halvorin::test
{

/** Power spectrum of an impulse response, zero-padded to 65536 points (1.35 Hz bins
    at 88200 Hz), for band levels, centroids and loudness. */
class ImpulseResponseSpectrum final
{
public:
    static constexpr int transformSize = 65536;

    ImpulseResponseSpectrum (const double* impulse, int length, double sampleRateHz);
    ImpulseResponseSpectrum (std::vector<double> binPower, double sampleRateHz);

    /** Measures another response at the same rate, reusing the storage. */
    void analyse (const double* impulse, int length);

    /** 10 log10 of the mean bin power in [lowHz, highHz). */
    double bandLevelDb (double lowHz, double highHz) const;
    /** Level of the sixth-octave band centred at centreHz. */
    double sixthOctaveLevelDb (double centreHz) const;
    std::vector<double> sixthOctaveLevelsDb (const std::vector<double>& centresHz) const;
    /** Power-weighted mean frequency over [lowHz, highHz). */
    double centroidHz (double lowHz, double highHz) const;
    /** Gain to pink noise band-limited to [lowHz, highHz]: the mean of |H|^2 over log
        frequency, in dB. */
    double pinkGainDb (double lowHz, double highHz) const;

    const std::vector<double>& binPower() const noexcept { return power; }
    double binHz() const noexcept { return rateHz / transformSize; }

private:
    double rateHz;
    std::vector<double> power;
};

/** The complex spectrum the power spectrum above is made from, up to a highest
    frequency, kept for blends (the spectrum of (A + B) / 2 is the mean of the spectra). */
struct ComplexSpectrum
{
    std::vector<double> re, im;
    double sampleRateHz = 0.0;
};

ComplexSpectrum complexSpectrum (const double* impulse, int length, double sampleRateHz, double highestHz);
ImpulseResponseSpectrum powerSpectrum (const ComplexSpectrum& spectrum);
/** Power spectrum of the mean of two complex spectra. */
ImpulseResponseSpectrum blendSpectrum (const ComplexSpectrum& a, const ComplexSpectrum& b);

/** Sixth-octave centres 1000 * 2^(i/6) from the first at or above lowHz to the last at
    or below highHz. */
std::vector<double> sixthOctaveCentres (double lowHz, double highHz);

/** Sixth-octave levels (dB) from the exact discrete-time Fourier transform at the same
    frequencies in Hz whatever the sample rate, each band the mean power of eight
    log-spaced points. FFT bins of two rates fall on different frequencies and sample
    steep slopes differently; this does not. */
std::vector<double> exactSixthOctaveLevelsDb (const double* impulse, int length, double sampleRateHz,
                                              const std::vector<double>& centresHz);

} // namespace halvorin::test
