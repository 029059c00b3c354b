/*
 * Builds the third-order analog prototype for a pair of low and high positions from polynomial
 * coefficient rows in the two positions, and update evaluates it from the stored positions after
 * beginUpdate. The first denominator coefficient is 144400 at every position, and the first
 * numerator coefficient is always zero.
 */
#include "HalvorinLowHigh2.h"

namespace halvorin
{

namespace
{
    // b = low position, t = high position.
    // Columns: 1, t, t², b, b·t, b·t², b², b²·t, b²·t²
    constexpr CircuitPolynomials<3, 9> toneStack {
        { { // p_k, denominator
            { { 144400, 0, 0, 0, 0, 0, 0, 0, 0 } },
            { { 48030.693, 13.42, -5.5, -30586.58, -11, 0, -5.5, 0, 0 } },
            { { 30.5869066, -0.471856, -4.3076, 4.1183648, -6.71, 2.75, -3.09782, 2.75, 0 } },
            { { 0.0051884034, -0.0021998592, -0.0022176, 0.0049319424, -0.0044352, 0, -0.00342496, 0.00308, 0 } },
        } },
        { { // q_k, numerator
            { { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
            { { -3427.2, 0, 0, -30600, 0, 0, 0, 0, 0 } },
            { { -25.2494986, -5.087456, 0.308, -0.786016, -6.71, 2.75, 0.308, 2.75, 0 } },
            { { -0.000770944205, -0.0066350592, 0.0022176, -0.0004967424, -0.0044352, 0, 0.00034496, 0.00308, 0 } },
        } },
    };
} // namespace

AnalogPrototype<3> HalvorinLowHigh2::analogPrototype (double b, double t) noexcept
{
    // At b = t = 0 only the first column counts, so p is {144400, 48030.693, 30.5869066,
    // 0.0051884034}.
    return toneStack.evaluate ({ 1.0, t, t * t, b, b * t, b * t * t, b * b, b * b * t, b * b * t * t });
}

void HalvorinLowHigh2::update()
{
    beginUpdate();
    setAnalogPrototype (analogPrototype (low, high));
}

} // namespace halvorin
