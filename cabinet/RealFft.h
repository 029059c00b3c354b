#pragma once

#include <complex>

struct fftw_plan_s;

namespace halvorin
{

/** Real FFT of one fixed size on FFTW's double-precision plans, forward and
    inverse, both unnormalised. A spectrum is N/2 + 1 complex bins (bins 0 and N/2
    purely real), FFTW's interleaved real-input layout.

    Plans are made once, by the constructor, with FFTW_ESTIMATE: construction stays
    fast and deterministic and never touches the caller's arrays. FFTW's planner is
    not thread-safe, so planning and destruction go through one process-wide lock;
    that lock is never taken by the transforms themselves. The transforms use
    FFTW's new-array execute functions, which are safe to call from any thread,
    allocate nothing and wait for nothing. Every array passed to them must be
    aligned to alignmentBytes, as the arrays the plans were made with. */
class RealFft final
{
public:
    using Complex = std::complex<double>;
    static constexpr int alignmentBytes = 64;

    explicit RealFft (int size);
    ~RealFft();

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    int getSize() const noexcept { return size; }
    int getNumBins() const noexcept { return size / 2 + 1; }

    /** size real samples in, N/2 + 1 bins out. The input is left unchanged. */
    void forward (const double* timeDomain, Complex* spectrum) const noexcept;

    /** N/2 + 1 bins in (overwritten as scratch), size real samples out, N times the
        inverse transform. */
    void inverse (Complex* spectrum, double* timeDomain) const noexcept;

private:
    int size = 0;
    fftw_plan_s* forwardPlan = nullptr;
    fftw_plan_s* inversePlan = nullptr;
};

} // namespace halvorin
