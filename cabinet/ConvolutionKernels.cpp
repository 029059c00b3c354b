#include "ConvolutionKernels.h"

#include <algorithm>

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    #define HALVORIN_AVX_BUILD 1
    #define HALVORIN_TARGET_AVX __attribute__ ((target ("avx")))
    // the FIR's partial sums are vectorised by the compiler, which takes 512-bit
    // registers only when asked to (GCC; clang knows no such target option)
    #if defined(__clang__)
        #define HALVORIN_TARGET_AVX512 __attribute__ ((target ("avx512f")))
    #else
        #define HALVORIN_TARGET_AVX512 __attribute__ ((target ("avx512f,prefer-vector-width=512")))
    #endif
    #define HALVORIN_INLINE inline __attribute__ ((always_inline))
#else
    #define HALVORIN_AVX_BUILD 0
    #define HALVORIN_INLINE inline
#endif

namespace halvorin::kernels
{

namespace
{
/** Works out `lanes` outputs side by side from t on while they fit; each output
    still adds its taps in order k = 0, 1, ... Returns where it stopped. */
template <int taps, int lanes>
HALVORIN_INLINE int firRun (const double* coefficients, const double* x, double* out, int t, int n) noexcept
{
    for (; t + lanes <= n; t += lanes)
    {
        double sum[lanes] = {};
        for (int k = 0; k < taps; ++k)
        {
            const double c = coefficients[k];
            const double* xk = x + t - k;
            for (int j = 0; j < lanes; ++j)
                sum[j] += c * xk[j];
        }
        for (int j = 0; j < lanes; ++j)
            out[t + j] = sum[j];
    }
    return t;
}

// the widest run keeps every partial sum in a vector register: eight of them
template <int taps, int wideLanes>
HALVORIN_INLINE void fir (const double* coefficients, const double* x, double* out, int n) noexcept
{
    int t = firRun<taps, wideLanes> (coefficients, x, out, 0, n);
    t = firRun<taps, 4> (coefficients, x, out, t, n);
    firRun<taps, 1> (coefficients, x, out, t, n);
}

template <int wideLanes>
HALVORIN_INLINE void firOfLength (const double* coefficients, int taps, const double* x, double* out, int n) noexcept
{
    if (taps == 64)
        fir<64, wideLanes> (coefficients, x, out, n);
    else
        fir<128, wideLanes> (coefficients, x, out, n);
}

// Runs of bins as GCC/clang vectors: each operation below acts lane by lane in the
// order written, so every lane rounds exactly like the scalar loop.
typedef double Doubles2 __attribute__ ((vector_size (16)));
typedef double Doubles4 __attribute__ ((vector_size (32)));
typedef double Doubles8 __attribute__ ((vector_size (64)));

/** One bin's products summed in order: the run that is left over after the vectors,
    and the reference the vector runs match. */
HALVORIN_INLINE void sumBin (const double* const* a, const double* const* b, int count, std::ptrdiff_t imagOffset,
                             double* sumRe, double* sumIm, int i) noexcept
{
    double re = 0.0, im = 0.0;
    for (int p = 0; p < count; ++p)
    {
        const double aRe = a[p][i], aIm = a[p][i + imagOffset], bRe = b[p][i], bIm = b[p][i + imagOffset];
        const double productRe = aRe * bRe - aIm * bIm;
        const double productIm = aRe * bIm + aIm * bRe;
        // the first product is the sum itself, not 0 + product (which would turn -0 into +0)
        re = p == 0 ? productRe : re + productRe;
        im = p == 0 ? productIm : im + productIm;
    }
    sumRe[i] = re;
    sumIm[i] = im;
}

template <typename Vector>
HALVORIN_INLINE void load (Vector& re, Vector& im, const double* from, std::ptrdiff_t imagOffset) noexcept
{
    __builtin_memcpy (&re, from, sizeof (Vector));
    __builtin_memcpy (&im, from + imagOffset, sizeof (Vector));
}

template <typename Vector>
HALVORIN_INLINE void product (const double* a, const double* b, std::ptrdiff_t imagOffset, Vector& re, Vector& im) noexcept
{
    Vector aRe, aIm, bRe, bIm;
    load (aRe, aIm, a, imagOffset);
    load (bRe, bIm, b, imagOffset);
    re = aRe * bRe - aIm * bIm;
    im = aRe * bIm + aIm * bRe;
}

/** Two vectors of bins per step, so two independent sums are in flight. */
template <typename Vector>
HALVORIN_INLINE void sumProducts (const double* const* a, const double* const* b, int count, std::ptrdiff_t imagOffset,
                                  double* sumRe, double* sumIm, int numBins) noexcept
{
    constexpr int lanes = static_cast<int> (sizeof (Vector) / sizeof (double));
    int i = 0;
    for (; i + 2 * lanes <= numBins; i += 2 * lanes)
    {
        Vector re0, im0, re1, im1;
        product (a[0] + i, b[0] + i, imagOffset, re0, im0);
        product (a[0] + i + lanes, b[0] + i + lanes, imagOffset, re1, im1);
        for (int p = 1; p < count; ++p)
        {
            Vector productRe0, productIm0, productRe1, productIm1;
            product (a[p] + i, b[p] + i, imagOffset, productRe0, productIm0);
            product (a[p] + i + lanes, b[p] + i + lanes, imagOffset, productRe1, productIm1);
            re0 = re0 + productRe0;
            im0 = im0 + productIm0;
            re1 = re1 + productRe1;
            im1 = im1 + productIm1;
        }
        __builtin_memcpy (sumRe + i, &re0, sizeof (Vector));
        __builtin_memcpy (sumIm + i, &im0, sizeof (Vector));
        __builtin_memcpy (sumRe + i + lanes, &re1, sizeof (Vector));
        __builtin_memcpy (sumIm + i + lanes, &im1, sizeof (Vector));
    }
    for (; i < numBins; ++i)
        sumBin (a, b, count, imagOffset, sumRe, sumIm, i);
}

HALVORIN_INLINE void deinterleave (const double* __restrict bins, double* __restrict re, double* __restrict im, int numBins) noexcept
{
    for (int i = 0; i < numBins; ++i)
    {
        re[i] = bins[2 * i];
        im[i] = bins[2 * i + 1];
    }
}

HALVORIN_INLINE void interleave (const double* __restrict re, const double* __restrict im, double* __restrict bins, int numBins) noexcept
{
    for (int i = 0; i < numBins; ++i)
    {
        bins[2 * i] = re[i];
        bins[2 * i + 1] = im[i];
    }
}

HALVORIN_INLINE void add (const double* __restrict from, double* __restrict to, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        to[i] += from[i];
}

void firPortable (const double* c, int taps, const double* x, double* out, int n) noexcept
{
    firOfLength<8> (c, taps, x, out, n);
}

void sumOfProductsPortable (const double* const* a, const double* const* b, int count, std::ptrdiff_t imagOffset,
                            double* sumRe, double* sumIm, int numBins) noexcept
{
    sumProducts<Doubles2> (a, b, count, imagOffset, sumRe, sumIm, numBins);
}

void deinterleavePortable (const double* bins, double* re, double* im, int numBins) noexcept { deinterleave (bins, re, im, numBins); }
void interleavePortable (const double* re, const double* im, double* bins, int numBins) noexcept { interleave (re, im, bins, numBins); }
void addPortable (const double* from, double* to, int n) noexcept { add (from, to, n); }

#if HALVORIN_AVX_BUILD
// No "fma" target, and this file is built with floating-point contraction off (the
// AVX-512 target would allow fused multiply-adds): separate multiplies and adds
// round exactly like the portable build.
HALVORIN_TARGET_AVX void firAvx (const double* c, int taps, const double* x, double* out, int n) noexcept
{
    firOfLength<32> (c, taps, x, out, n);
}

HALVORIN_TARGET_AVX void sumOfProductsAvx (const double* const* a, const double* const* b, int count, std::ptrdiff_t imagOffset,
                                           double* sumRe, double* sumIm, int numBins) noexcept
{
    sumProducts<Doubles4> (a, b, count, imagOffset, sumRe, sumIm, numBins);
}

HALVORIN_TARGET_AVX512 void firAvx512 (const double* c, int taps, const double* x, double* out, int n) noexcept
{
    firOfLength<64> (c, taps, x, out, n);
}

HALVORIN_TARGET_AVX512 void sumOfProductsAvx512 (const double* const* a, const double* const* b, int count, std::ptrdiff_t imagOffset,
                                                 double* sumRe, double* sumIm, int numBins) noexcept
{
    sumProducts<Doubles8> (a, b, count, imagOffset, sumRe, sumIm, numBins);
}

HALVORIN_TARGET_AVX void deinterleaveAvx (const double* bins, double* re, double* im, int numBins) noexcept { deinterleave (bins, re, im, numBins); }
HALVORIN_TARGET_AVX void interleaveAvx (const double* re, const double* im, double* bins, int numBins) noexcept { interleave (re, im, bins, numBins); }
HALVORIN_TARGET_AVX void addAvx (const double* from, double* to, int n) noexcept { add (from, to, n); }
HALVORIN_TARGET_AVX512 void deinterleaveAvx512 (const double* bins, double* re, double* im, int numBins) noexcept { deinterleave (bins, re, im, numBins); }
HALVORIN_TARGET_AVX512 void interleaveAvx512 (const double* re, const double* im, double* bins, int numBins) noexcept { interleave (re, im, bins, numBins); }
HALVORIN_TARGET_AVX512 void addAvx512 (const double* from, double* to, int n) noexcept { add (from, to, n); }

Isa processorIsa() noexcept
{
    // may run before any constructor of the runtime: initialise the feature bits first
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx512f"))
        return Isa::avx512;
    return __builtin_cpu_supports ("avx") ? Isa::avx : Isa::portable;
}

// decided once when the library is loaded, so no call ever pays for the check
const Isa availableIsa = processorIsa();

    #define HALVORIN_BUILDS(name) name##Portable, name##Avx, name##Avx512
#else
    #define HALVORIN_BUILDS(name) name##Portable, name##Portable, name##Portable
#endif

/** Runs the build the caller asked for, or the best one below it that the processor has. */
template <typename Function, typename... Args>
HALVORIN_INLINE void runBuild (Isa isa, Function portable, [[maybe_unused]] Function avx, [[maybe_unused]] Function avx512,
                               Args... args) noexcept
{
#if HALVORIN_AVX_BUILD
    isa = std::min (isa, availableIsa);
    if (isa == Isa::avx512)
        return avx512 (args...);
    if (isa == Isa::avx)
        return avx (args...);
#endif
    portable (args...);
}
} // namespace

Isa bestIsa() noexcept
{
#if HALVORIN_AVX_BUILD
    return availableIsa;
#else
    return Isa::portable;
#endif
}

void directFir (Isa isa, const double* coefficients, int taps, const double* x, double* out, int n) noexcept
{
    runBuild (isa, HALVORIN_BUILDS (fir), coefficients, taps, x, out, n);
}

void sumOfProducts (Isa isa, const double* const* a, const double* const* b, int count, std::ptrdiff_t imagOffset,
                    double* sumRe, double* sumIm, int numBins) noexcept
{
    runBuild (isa, HALVORIN_BUILDS (sumOfProducts), a, b, count, imagOffset, sumRe, sumIm, numBins);
}

void deinterleaveBins (Isa isa, const double* bins, double* re, double* im, int numBins) noexcept
{
    runBuild (isa, HALVORIN_BUILDS (deinterleave), bins, re, im, numBins);
}

void interleaveBins (Isa isa, const double* re, const double* im, double* bins, int numBins) noexcept
{
    runBuild (isa, HALVORIN_BUILDS (interleave), re, im, bins, numBins);
}

void addInto (Isa isa, const double* from, double* to, int n) noexcept
{
    runBuild (isa, HALVORIN_BUILDS (add), from, to, n);
}

} // namespace halvorin::kernels
