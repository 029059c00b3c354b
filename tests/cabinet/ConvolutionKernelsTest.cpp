/*
 * Checks the convolution kernels that run in a portable build and in AVX and AVX-512 builds, each
 * chosen by the Isa passed as the first argument. The vector builds must give results bit for bit
 * equal to the portable build for directFir and sumOfProducts. The other tests check hand-worked
 * values for each build: complex sums added in order, an impulse through the FIR head, and round
 * trips between interleaved and split bin layouts.
 */
#include "cabinet/ConvolutionKernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace kernels = halvorin::kernels;

namespace
{
std::vector<double> randomValues (size_t count, unsigned seed)
{
    // A fixed seed makes the inputs identical on every run; values are uniform in [-1, 1).
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    std::vector<double> values (count);
    for (auto& v : values)
        v = uniform (random);
    return values;
}
} // namespace

TEST (ConvolutionKernels, VectorBuildsGiveBitIdenticalResultsToThePortableBuild)
{
    if (kernels::bestIsa() == kernels::Isa::portable)
        GTEST_SKIP() << "this processor runs the portable build only";

    std::vector<kernels::Isa> vectorBuilds;
    for (auto isa : { kernels::Isa::avx, kernels::Isa::avx512 })
        if (isa <= kernels::bestIsa())
            vectorBuilds.push_back (isa);

    const auto coefficients = randomValues (128, 1);
    // directFir reads up to taps − 1 samples before its input pointer, so the first 127 values
    // serve as history for 128 taps.
    const auto x = randomValues (127 + 300, 2);
    for (int taps : { 64, 128 })
        for (int n : { 1, 7, 31, 32, 45, 256, 300 })
        {
            std::vector<double> portable (static_cast<size_t> (n)), vector (static_cast<size_t> (n));
            // Counts of 1, 7, 31, 45 and 300 leave partial runs that whole vectors do not cover.
            kernels::directFir (kernels::Isa::portable, coefficients.data(), taps, x.data() + 127, portable.data(), n);
            for (auto isa : vectorBuilds)
            {
                kernels::directFir (isa, coefficients.data(), taps, x.data() + 127, vector.data(), n);
                EXPECT_EQ (portable, vector) << "build " << static_cast<int> (isa) << ", " << taps << " taps, " << n << " samples";
            }
        }

    // seven products as the partitioned convolver sums them, on bin counts with and
    // without a partial run at the end
    constexpr int products = 7;
    // Each array holds real parts in its first stride values and imaginary parts in the next; 1032
    // is at least the largest bin count of 1025.
    constexpr int stride = 1032;
    std::vector<std::vector<double>> a, b;
    std::vector<const double*> aPointers, bPointers;
    for (unsigned p = 0; p < products; ++p)
    {
        a.push_back (randomValues (2 * stride, 3 + 2 * p));
        b.push_back (randomValues (2 * stride, 4 + 2 * p));
        aPointers.push_back (a.back().data());
        bPointers.push_back (b.back().data());
    }
    for (int count : { 1, products })
        for (int bins : { 1, 9, 24, 65, 513, 1025 })
        {
            std::vector<double> portable (2 * stride), vector (2 * stride);
            kernels::sumOfProducts (kernels::Isa::portable, aPointers.data(), bPointers.data(), count, stride,
                                    portable.data(), portable.data() + stride, bins);
            for (auto isa : vectorBuilds)
            {
                kernels::sumOfProducts (isa, aPointers.data(), bPointers.data(), count, stride, vector.data(),
                                        vector.data() + stride, bins);
                EXPECT_EQ (portable, vector) << "build " << static_cast<int> (isa) << ", " << count << " products, " << bins << " bins";
            }
        }
}

TEST (ConvolutionKernels, SumOfProductsAddsTheComplexProductsOfEveryBinInOrder)
{
    // products (1 + 2i)(3 - i) = 5 + 5i and (0.5 - i)(2 + 2i) = 3 - i in bin 0,
    // (-2 + 0.5i)(4 + 2i) = -9 - 2i and (1 + 0i)(-1 + 3i) = -1 + 3i in bin 1; the second
    // pair is taken twice
    // bin 2: 1e16, then 1 and 1. Added in order each 1 rounds away (1e16 + 1 ties to
    // the even 1e16); added in any other order the two ones would make 1e16 + 2
    const double a0[] = { 1.0, -2.0, 1e16, /* imaginary */ 2.0, 0.5, 0.0 };
    const double b0[] = { 3.0, 4.0, 1.0, /* imaginary */ -1.0, 2.0, 0.0 };
    const double a1[] = { 0.5, 1.0, 1.0, /* imaginary */ -1.0, 0.0, 0.0 };
    const double b1[] = { 2.0, -1.0, 1.0, /* imaginary */ 2.0, 3.0, 0.0 };
    const double* a[] = { a0, a1, a1 };
    const double* b[] = { b0, b1, b1 };
    for (auto isa : { kernels::Isa::portable, kernels::Isa::avx, kernels::Isa::avx512 })
    {
        double sum[6] = {};
        // With count 1, only the first pair is used: bin 0 gives 5 + 5i and bin 1 gives -9 - 2i.
        kernels::sumOfProducts (isa, a, b, 1, 3, sum, sum + 3, 3);
        EXPECT_EQ (sum[0], 5.0);
        EXPECT_EQ (sum[3], 5.0);
        EXPECT_EQ (sum[1], -9.0);
        EXPECT_EQ (sum[4], -2.0);

        kernels::sumOfProducts (isa, a, b, 3, 3, sum, sum + 3, 3);
        // 5 + 3 + 3 = 11 and 5 − 1 − 1 = 3, so this call overwrites the output rather than adding
        // to the values from the previous call.
        EXPECT_EQ (sum[0], 11.0);
        EXPECT_EQ (sum[3], 3.0);
        EXPECT_EQ (sum[1], -11.0);
        EXPECT_EQ (sum[4], 4.0);
        // The result holds only for in-order addition: 1e16 + 1 rounds back to 1e16 twice.
        EXPECT_EQ (sum[2], 1e16);
    }
}

TEST (ConvolutionKernels, DirectFirAddsEveryTapOfTheHead)
{
    // a known case: coefficients 1, 2, 3, ... on a unit impulse give them back in order
    std::vector<double> coefficients (128);
    for (size_t k = 0; k < coefficients.size(); ++k)
        coefficients[k] = static_cast<double> (k + 1);
    std::vector<double> x (127 + 200, 0.0);
    // A unit impulse at x[127] is output sample 0, so out[t] equals coefficient t, i.e. t + 1,
    // while t < taps.
    x[127] = 1.0;
    for (auto isa : { kernels::Isa::portable, kernels::Isa::avx, kernels::Isa::avx512 })
        for (int taps : { 64, 128 })
        {
            std::vector<double> out (200);
            kernels::directFir (isa, coefficients.data(), taps, x.data() + 127, out.data(), 200);
            for (int t = 0; t < 200; ++t)
                ASSERT_EQ (out[static_cast<size_t> (t)], t < taps ? t + 1.0 : 0.0) << taps << " taps, t = " << t;
        }
}

TEST (ConvolutionKernels, BinLayoutsAndSumsMoveEveryValueToItsPlace)
{
    // lengths shorter than, equal to and past a whole number of vectors
    for (auto isa : { kernels::Isa::portable, kernels::Isa::avx, kernels::Isa::avx512 })
        for (int n : { 1, 8, 9, 65, 513 })
        {
            const auto count = static_cast<size_t> (n);
            std::vector<double> bins (2 * count);
            // Interleaved input: bin i has real part 2i and imaginary part 2i + 1.
            for (size_t i = 0; i < bins.size(); ++i)
                bins[i] = static_cast<double> (i);

            std::vector<double> re (count), im (count);
            kernels::deinterleaveBins (isa, bins.data(), re.data(), im.data(), n);
            for (size_t i = 0; i < count; ++i)
            {
                ASSERT_EQ (re[i], 2.0 * i) << n << " bins, bin " << i;
                ASSERT_EQ (im[i], 2.0 * i + 1.0) << n << " bins, bin " << i;
            }

            // Filling with -1 shows any slot the interleave fails to write.
            std::vector<double> back (2 * count, -1.0);
            kernels::interleaveBins (isa, re.data(), im.data(), back.data(), n);
            EXPECT_EQ (back, bins) << n << " bins";

            // im[i] = 2i + 1 added to re[i] = 2i
            kernels::addInto (isa, im.data(), re.data(), n);
            for (size_t i = 0; i < count; ++i)
                ASSERT_EQ (re[i], 4.0 * i + 1.0) << n << " values, value " << i;
        }
}
