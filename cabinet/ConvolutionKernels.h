#pragma once

#include <cstddef>

namespace halvorin::kernels
{

/** The inner loops of the convolution engine, in a portable build and, on x86
    processors that have them, a 256-bit AVX and a 512-bit AVX-512 build chosen at
    run time. None uses fused multiply-add and all add in the same order, so they
    give bit-identical results: a response sounds the same on every machine. Later
    builds need more of the processor. */
enum class Isa
{
    portable,
    avx,
    avx512
};

/** The fastest build this processor runs. Asking for a build the processor lacks
    runs the best one it has. */
Isa bestIsa() noexcept;

/** out[t] = sum over k = 0 ... taps - 1 (in that order) of coefficients[k] * x[t - k]
    for t < n; the taps - 1 samples before x[0] must be readable. taps is 64 or 128. */
void directFir (Isa isa, const double* coefficients, int taps, const double* x, double* out, int n) noexcept;

/** sum = a[0] * b[0] + a[1] * b[1] + ... + a[count - 1] * b[count - 1], bin by bin,
    on spectra held as real and imaginary arrays (each imaginary part imagOffset
    doubles after its real part). Every product is rounded before it is added, and
    the products are added in that order; the sums stay in registers and are
    written once. count is 1 to maxProducts. */
constexpr int maxProducts = 8;
void sumOfProducts (Isa isa, const double* const* a, const double* const* b, int count, std::ptrdiff_t imagOffset,
                    double* sumRe, double* sumIm, int numBins) noexcept;

/** Interleaved bins (real, imaginary, real, ...) to real and imaginary arrays. */
void deinterleaveBins (Isa isa, const double* bins, double* re, double* im, int numBins) noexcept;
/** Real and imaginary arrays to interleaved bins. */
void interleaveBins (Isa isa, const double* re, const double* im, double* bins, int numBins) noexcept;

/** to[i] += from[i] for i < n. */
void addInto (Isa isa, const double* from, double* to, int n) noexcept;

} // namespace halvorin::kernels
