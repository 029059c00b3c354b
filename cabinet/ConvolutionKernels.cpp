#include "ConvolutionKernels.h"

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    #define HALVORIN_AVX_BUILD 1
    #define HALVORIN_TARGET_AVX __attribute__ ((target ("avx")))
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

HALVORIN_INLINE void multiply (const double* __restrict aRe, const double* __restrict aIm, const double* __restrict bRe,
                               const double* __restrict bIm, double* __restrict productRe, double* __restrict productIm,
                               int numBins) noexcept
{
    for (int i = 0; i < numBins; ++i)
    {
        productRe[i] = aRe[i] * bRe[i] - aIm[i] * bIm[i];
        productIm[i] = aRe[i] * bIm[i] + aIm[i] * bRe[i];
    }
}

HALVORIN_INLINE void multiplyAdd (const double* __restrict aRe, const double* __restrict aIm, const double* __restrict bRe,
                                  const double* __restrict bIm, double* __restrict sumRe, double* __restrict sumIm,
                                  int numBins) noexcept
{
    for (int i = 0; i < numBins; ++i)
    {
        sumRe[i] = sumRe[i] + (aRe[i] * bRe[i] - aIm[i] * bIm[i]);
        sumIm[i] = sumIm[i] + (aRe[i] * bIm[i] + aIm[i] * bRe[i]);
    }
}

void firPortable (const double* c, int taps, const double* x, double* out, int n) noexcept
{
    if (taps == 64)
        fir<64, 8> (c, x, out, n);
    else
        fir<128, 8> (c, x, out, n);
}

void multiplyPortable (const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* pRe, double* pIm, int numBins) noexcept
{
    multiply (aRe, aIm, bRe, bIm, pRe, pIm, numBins);
}

void multiplyAddPortable (const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* sRe, double* sIm, int numBins) noexcept
{
    multiplyAdd (aRe, aIm, bRe, bIm, sRe, sIm, numBins);
}

#if HALVORIN_AVX_BUILD
// Only "avx", not "fma": separate multiplies and adds round exactly like the
// portable build.
HALVORIN_TARGET_AVX void firAvx (const double* c, int taps, const double* x, double* out, int n) noexcept
{
    if (taps == 64)
        fir<64, 32> (c, x, out, n);
    else
        fir<128, 32> (c, x, out, n);
}

HALVORIN_TARGET_AVX void multiplyAvx (const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* pRe, double* pIm, int numBins) noexcept
{
    multiply (aRe, aIm, bRe, bIm, pRe, pIm, numBins);
}

HALVORIN_TARGET_AVX void multiplyAddAvx (const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* sRe, double* sIm, int numBins) noexcept
{
    multiplyAdd (aRe, aIm, bRe, bIm, sRe, sIm, numBins);
}

bool processorHasAvx() noexcept
{
    // may run before any constructor of the runtime: initialise the feature bits first
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx");
}

// decided once when the library is loaded, so no call ever pays for the check
const bool avxAvailable = processorHasAvx();
#endif
} // namespace

Isa bestIsa() noexcept
{
#if HALVORIN_AVX_BUILD
    return avxAvailable ? Isa::avx : Isa::portable;
#else
    return Isa::portable;
#endif
}

void directFir (Isa isa, const double* coefficients, int taps, const double* x, double* out, int n) noexcept
{
#if HALVORIN_AVX_BUILD
    if (isa == Isa::avx && avxAvailable)
        return firAvx (coefficients, taps, x, out, n);
#endif
    firPortable (coefficients, taps, x, out, n);
}

void multiplySpectra (Isa isa, const double* aRe, const double* aIm, const double* bRe, const double* bIm,
                      double* productRe, double* productIm, int numBins) noexcept
{
#if HALVORIN_AVX_BUILD
    if (isa == Isa::avx && avxAvailable)
        return multiplyAvx (aRe, aIm, bRe, bIm, productRe, productIm, numBins);
#endif
    multiplyPortable (aRe, aIm, bRe, bIm, productRe, productIm, numBins);
}

void multiplyAddSpectra (Isa isa, const double* aRe, const double* aIm, const double* bRe, const double* bIm,
                         double* sumRe, double* sumIm, int numBins) noexcept
{
#if HALVORIN_AVX_BUILD
    if (isa == Isa::avx && avxAvailable)
        return multiplyAddAvx (aRe, aIm, bRe, bIm, sumRe, sumIm, numBins);
#endif
    multiplyAddPortable (aRe, aIm, bRe, bIm, sumRe, sumIm, numBins);
}

} // namespace halvorin::kernels
