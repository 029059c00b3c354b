#include "CurveTable.h"

#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>

namespace halvorin
{

namespace
{
constexpr int numNodes = CurveTable::degree + 1;
using Polynomial = std::array<long double, numNodes>;

/** The monomial coefficients of the Chebyshev polynomials T0 ... T7, by
    T(k+1)(s) = 2 s Tk(s) - T(k-1)(s); all are small integers, exact in long double. */
std::array<Polynomial, numNodes> chebyshevPolynomials()
{
    std::array<Polynomial, numNodes> T {};
    T[0][0] = 1.0L;
    T[1][1] = 1.0L;
    for (size_t k = 1; k + 1 < numNodes; ++k)
        for (size_t p = 0; p < numNodes; ++p)
            T[k + 1][p] = (p > 0 ? 2.0L * T[k][p - 1] : 0.0L) - T[k - 1][p];
    return T;
}
} // namespace

CurveTable::CurveTable (double lowestValue, double highestValue, int stepExponent, const Definition& curve)
    : lowest (lowestValue),
      highest (highestValue),
      stepsPerUnit (std::ldexp (1.0, stepExponent))
{
    const double firstPoint = lowest * stepsPerUnit;
    const double lastPoint = highest * stepsPerUnit;
    assert (firstPoint == std::round (firstPoint) && lastPoint == std::round (lastPoint) && lastPoint > firstPoint);
    assert (std::abs (firstPoint) < 1e6 && std::abs (lastPoint) < 1e6);

    lowestInSteps = firstPoint;
    highestInSteps = lastPoint;
    const auto first = static_cast<std::int64_t> (firstPoint);
    firstGridPoint = static_cast<std::uint32_t> (first);
    lastSegment = static_cast<std::uint32_t> (static_cast<std::int64_t> (lastPoint) - first);
    segments.resize (static_cast<size_t> (lastSegment) + 1);

    static const auto T = chebyshevPolynomials();
    const long double pi = 3.14159265358979323846264338327950288L;
    const long double step = std::ldexp (1.0L, -stepExponent);

    for (size_t j = 0; j < segments.size(); ++j)
    {
        const long double centre = static_cast<long double> (first + static_cast<std::int64_t> (j)) * step;

        // the curve at the Chebyshev points s_i of [-1, 1], s = 2 t
        std::array<long double, numNodes> values {};
        std::array<long double, numNodes> nodes {};
        for (size_t i = 0; i < numNodes; ++i)
        {
            nodes[i] = std::cos (pi * (static_cast<long double> (i) + 0.5L) / numNodes);
            values[i] = curve (centre + nodes[i] * 0.5L * step);
        }

        // interpolant = sum a_k T_k(s), a_k = (2 / n) sum_i f(s_i) T_k(s_i), a_0 halved
        Polynomial inS {};
        for (size_t k = 0; k < numNodes; ++k)
        {
            long double a = 0.0L;
            for (size_t i = 0; i < numNodes; ++i)
                a += values[i] * std::cos (static_cast<long double> (k) * pi * (static_cast<long double> (i) + 0.5L) / numNodes);
            a *= (k == 0 ? 1.0L : 2.0L) / numNodes;
            for (size_t p = 0; p < numNodes; ++p)
                inS[p] += a * T[k][p];
        }

        // in t = s / 2: the coefficient of t^p is 2^p times that of s^p
        auto& c = segments[j].c;
        for (size_t p = 0; p < numNodes; ++p)
            c[p] = static_cast<double> (std::ldexp (inS[p], static_cast<int> (p)));
        c[0] = static_cast<double> (curve (centre));
    }

    valueAtLowest = segments.front().c[0];
    valueAtHighest = segments.back().c[0];
}

} // namespace halvorin
