/*
 * Turns an analog Q(s) / P(s) into digital coefficients. Substituting s = K (1 - 1/z) / (1 + 1/z)
 * and multiplying through by (1 + 1/z)^order turns each s^i term into K^i (1 - 1/z)^i (1 +
 * 1/z)^(order - i). expansionOf gives those polynomials, and bilinearTransform sums them,
 * weighted, into both sides before normalising by the constant term.
 */
#include "BilinearTransform.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace halvorin
{

namespace
{
    /** Coefficients of (1 - 1/z)^i (1 + 1/z)^(order - i) in ascending powers of 1/z.
        They are small integers, exact in double. */
    std::array<double, maxBilinearOrder + 1> expansionOf (int order, int i) noexcept
    {
        std::array<double, maxBilinearOrder + 1> c {};
        c[0] = 1.0;
        // Multiplies in (1 - 1/z) for the first i factors and (1 + 1/z) for the rest; n runs
        // downward so each c[n - 1] read is still the previous product. Order 2, i 1: [1] -> [1,
        // -1] -> [1, 0, -1].
        for (int factor = 0; factor < order; ++factor)
        {
            const double sign = factor < i ? -1.0 : 1.0;
            for (int n = factor + 1; n > 0; --n)
                c[static_cast<std::size_t> (n)] += sign * c[static_cast<std::size_t> (n - 1)];
        }
        return c;
    }
} // namespace

bool bilinearTransform (int order, const double* denominator, const double* numerator, double sampleRateHz,
                        double* a, double* b) noexcept
{
    const double k = 2.0 * sampleRateHz;

    std::array<double, maxBilinearOrder + 1> rawA {};
    std::array<double, maxBilinearOrder + 1> rawB {};
    // K^i scales the s^i coefficient.
    double kPower = 1.0;
    for (int i = 0; i <= order; ++i)
    {
        const auto c = expansionOf (order, i);
        const double scaledP = denominator[i] * kPower;
        const double scaledQ = numerator[i] * kPower;
        for (int n = 0; n <= order; ++n)
        {
            rawA[static_cast<std::size_t> (n)] += scaledP * c[static_cast<std::size_t> (n)];
            rawB[static_cast<std::size_t> (n)] += scaledQ * c[static_cast<std::size_t> (n)];
        }
        kPower *= k;
    }

    // Every expansion starts with c[0] = 1, so rawA[0] is P(K).
    const double a0 = rawA[0];
    if (a0 == 0.0)
        return false;

    for (int n = 0; n <= order; ++n)
    {
        rawA[static_cast<std::size_t> (n)] /= a0;
        rawB[static_cast<std::size_t> (n)] /= a0;
        if (! std::isfinite (rawA[static_cast<std::size_t> (n)]) || ! std::isfinite (rawB[static_cast<std::size_t> (n)]))
            return false;
    }

    // Set exactly rather than from rawA[0] / a0; a and b are written only after every check has
    // passed.
    a[0] = 1.0;
    for (int n = 1; n <= order; ++n)
        a[n] = rawA[static_cast<std::size_t> (n)];
    for (int n = 0; n <= order; ++n)
        b[n] = rawB[static_cast<std::size_t> (n)];
    return true;
}

} // namespace halvorin
