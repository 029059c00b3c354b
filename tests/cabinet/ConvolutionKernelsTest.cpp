#include "cabinet/ConvolutionKernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace kernels = halvorin::kernels;

namespace
{
std::vector<double> randomValues (size_t count, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    std::vector<double> values (count);
    for (auto& v : values)
        v = uniform (random);
    return values;
}
} // namespace

TEST (ConvolutionKernels, VectorBuildGivesBitIdenticalResultsToThePortableBuild)
{
    if (kernels::bestIsa() != kernels::Isa::avx)
        GTEST_SKIP() << "this processor runs the portable build only";

    const auto coefficients = randomValues (128, 1);
    const auto x = randomValues (127 + 300, 2);
    for (int taps : { 64, 128 })
        for (int n : { 1, 7, 31, 32, 45, 256, 300 })
        {
            std::vector<double> portable (static_cast<size_t> (n)), vector (static_cast<size_t> (n));
            kernels::directFir (kernels::Isa::portable, coefficients.data(), taps, x.data() + 127, portable.data(), n);
            kernels::directFir (kernels::Isa::avx, coefficients.data(), taps, x.data() + 127, vector.data(), n);
            EXPECT_EQ (portable, vector) << taps << " taps, " << n << " samples";
        }

    constexpr int bins = 1025;
    const auto a = randomValues (2 * bins, 3), b = randomValues (2 * bins, 4);
    std::vector<double> portable (2 * bins), vector (2 * bins);
    kernels::multiplySpectra (kernels::Isa::portable, a.data(), a.data() + bins, b.data(), b.data() + bins,
                              portable.data(), portable.data() + bins, bins);
    kernels::multiplySpectra (kernels::Isa::avx, a.data(), a.data() + bins, b.data(), b.data() + bins,
                              vector.data(), vector.data() + bins, bins);
    EXPECT_EQ (portable, vector);

    // a running sum: the products are added to what is already there
    portable = a;
    vector = a;
    kernels::multiplyAddSpectra (kernels::Isa::portable, a.data(), a.data() + bins, b.data(), b.data() + bins,
                                 portable.data(), portable.data() + bins, bins);
    kernels::multiplyAddSpectra (kernels::Isa::avx, a.data(), a.data() + bins, b.data(), b.data() + bins,
                                 vector.data(), vector.data() + bins, bins);
    EXPECT_EQ (portable, vector);
}

TEST (ConvolutionKernels, MultiplyAddAddsTheComplexProductOfEveryBin)
{
    // (1 + 2i)(3 - i) = 5 + 5i and (-2 + 0.5i)(4 + 2i) = -9 - 2i, added to 10 + 20i and 1 - 1i
    const double aRe[] = { 1.0, -2.0 }, aIm[] = { 2.0, 0.5 }, bRe[] = { 3.0, 4.0 }, bIm[] = { -1.0, 2.0 };
    for (auto isa : { kernels::Isa::portable, kernels::bestIsa() })
    {
        double sumRe[] = { 10.0, 1.0 }, sumIm[] = { 20.0, -1.0 };
        kernels::multiplyAddSpectra (isa, aRe, aIm, bRe, bIm, sumRe, sumIm, 2);
        EXPECT_EQ (sumRe[0], 15.0);
        EXPECT_EQ (sumIm[0], 25.0);
        EXPECT_EQ (sumRe[1], -8.0);
        EXPECT_EQ (sumIm[1], -3.0);
    }
}

TEST (ConvolutionKernels, DirectFirAddsEveryTapOfTheHead)
{
    // a known case: coefficients 1, 2, 3, ... on a unit impulse give them back in order
    std::vector<double> coefficients (128);
    for (size_t k = 0; k < coefficients.size(); ++k)
        coefficients[k] = static_cast<double> (k + 1);
    std::vector<double> x (127 + 200, 0.0);
    x[127] = 1.0;
    for (auto isa : { kernels::Isa::portable, kernels::bestIsa() })
        for (int taps : { 64, 128 })
        {
            std::vector<double> out (200);
            kernels::directFir (isa, coefficients.data(), taps, x.data() + 127, out.data(), 200);
            for (int t = 0; t < 200; ++t)
                ASSERT_EQ (out[static_cast<size_t> (t)], t < taps ? t + 1.0 : 0.0) << taps << " taps, t = " << t;
        }
}
