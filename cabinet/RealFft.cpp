#include "RealFft.h"

#include <fftw3.h>

#include <mutex>

namespace halvorin
{

namespace
{
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}

fftw_complex* asFftw (RealFft::Complex* bins) noexcept
{
    // std::complex<double> is layout-compatible with double[2], as FFTW documents
    return reinterpret_cast<fftw_complex*> (bins);
}
} // namespace

RealFft::RealFft (int fftSize) : size (fftSize)
{
    // plans are made on arrays of the same alignment that every later call uses
    const std::lock_guard<std::mutex> guard (plannerLock());
    double* samples = fftw_alloc_real (static_cast<size_t> (size));
    fftw_complex* bins = fftw_alloc_complex (static_cast<size_t> (getNumBins()));

    forwardPlan = fftw_plan_dft_r2c_1d (size, samples, bins, FFTW_ESTIMATE);
    inversePlan = fftw_plan_dft_c2r_1d (size, bins, samples, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);

    fftw_free (bins);
    fftw_free (samples);
}

RealFft::~RealFft()
{
    const std::lock_guard<std::mutex> guard (plannerLock());
    fftw_destroy_plan (inversePlan);
    fftw_destroy_plan (forwardPlan);
}

void RealFft::forward (const double* timeDomain, Complex* spectrum) const noexcept
{
    // the r2c transform does not write its input; FFTW's signature is not const
    fftw_execute_dft_r2c (forwardPlan, const_cast<double*> (timeDomain), asFftw (spectrum));
}

void RealFft::inverse (Complex* spectrum, double* timeDomain) const noexcept
{
    fftw_execute_dft_c2r (inversePlan, asFftw (spectrum), timeDomain);
}

} // namespace halvorin
