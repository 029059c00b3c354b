#pragma once

#include <complex>
#include <vector>

#include <fftw3.h>

namespace halvorin::irgen
{

/** The real FFTs of one design grid of `size` points (bins 0 .. size/2), with their
    plans made once. Plans come from FFTW_ESTIMATE: it leaves the arrays alone while
    planning and picks the same algorithm on every run, so the output is reproducible
    to the bit. Not thread-safe: one object per thread. */
class MinimumPhaseTransforms final
{
public:
    using Complex = std::complex<double>;

    explicit MinimumPhaseTransforms (int transformSize);
    ~MinimumPhaseTransforms();

    MinimumPhaseTransforms (const MinimumPhaseTransforms&) = delete;
    MinimumPhaseTransforms& operator= (const MinimumPhaseTransforms&) = delete;

    int size() const noexcept { return transformSize; }
    int binCount() const noexcept { return transformSize / 2 + 1; }

    /** The minimum-phase spectrum whose natural-log magnitude is logMagnitude
        (binCount values), by folding the real cepstrum onto positive quefrencies. */
    void minimumPhaseFromLog (const std::vector<double>& logMagnitude, std::vector<Complex>& spectrum);

    /** The same from a magnitude; magnitudes below -140 dB count as -140 dB, so a
        zero (at 0 Hz, say) does not turn into an infinite cepstrum. */
    void minimumPhase (const std::vector<double>& magnitude, std::vector<Complex>& spectrum);

    /** The real sequence (size values) of a one-sided spectrum, scaled by 1/size so
        that it inverts toSpectrum. The imaginary parts at 0 Hz and at half the rate
        are ignored. */
    void toImpulse (const std::vector<Complex>& spectrum, std::vector<double>& impulse);

    /** The spectrum of the first `length` values of impulse, zero-padded to size. */
    void toSpectrum (const double* impulse, int length, std::vector<Complex>& spectrum);

    static constexpr double magnitudeFloor = 1.0e-7;

private:
    int transformSize;
    double* realBuffer = nullptr;
    fftw_complex* complexBuffer = nullptr;
    fftw_plan forwardPlan = nullptr;
    fftw_plan inversePlan = nullptr;
    std::vector<double> logBuffer;
};

} // namespace halvorin::irgen
