#pragma once

#include <cstddef>

namespace halvorin::kernels
{

/** The inner loops of the convolution engine, in a portable build and, on x86
    processors that have it, a 256-bit AVX build chosen at run time. Neither uses
    fused multiply-add and both add in the same order, so they give bit-identical
    results: a response sounds the same on every machine. */
enum class Isa
{
    portable,
    avx
};

/** The fastest build this processor runs. Asking for the AVX build on a processor
    without it runs the portable one. */
Isa bestIsa() noexcept;

/** out[t] = sum over k = 0 ... taps - 1 (in that order) of coefficients[k] * x[t - k]
    for t < n; the taps - 1 samples before x[0] must be readable. taps is 64 or 128. */
void directFir (Isa isa, const double* coefficients, int taps, const double* x, double* out, int n) noexcept;

/** product = a * b, bin by bin, on spectra held as real and imaginary arrays. */
void multiplySpectra (Isa isa, const double* aRe, const double* aIm, const double* bRe, const double* bIm,
                      double* productRe, double* productIm, int numBins) noexcept;

/** sum += a * b, bin by bin, on spectra held as real and imaginary arrays: each
    product is rounded before it is added, exactly as multiplySpectra forms it. */
void multiplyAddSpectra (Isa isa, const double* aRe, const double* aIm, const double* bRe, const double* bIm,
                         double* sumRe, double* sumIm, int numBins) noexcept;

} // namespace halvorin::kernels
