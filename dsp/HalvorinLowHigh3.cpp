/*
 * Builds this tone stack's third-order analog prototype from the low and high positions: each
 * coefficient is a polynomial over the nine monomials, and update evaluates it from the stored
 * positions after beginUpdate.
 */
#include "HalvorinLowHigh3.h"

namespace halvorin
{

namespace
{
    // b = low position, t = high position.
    // Columns: 1, t, t², b, b·t, b·t², b², b²·t, b²·t²
    constexpr CircuitPolynomials<3, 9> toneStack {
        { { // p_k, denominator
            { { 129000, 0, 0, 0, 0, 0, 0, 0, 0 } },
            { { 12095.76573, 5, -2.5, -10093, -5, 0, -2.5, 0, 0 } },
            { { 3.76147487, -0.11970815, -0.4925755, 0.4158326, -0.825, 0.4125, -0.467207, 0.4125, 0 } },
            { { 0.0003045337776, -0.000137195132, -0.00012290124, 0.00024145968, -0.00021714, 0, -0.00024145968, 0.00021714, 0 } },
        } },
        { { // q_k, numerator
            { { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
            { { -1797.444, 0, 0, -10098, 0, 0, 0, 0, 0 } },
            { { -3.08634277, -0.68570865, 0.073425, -0.0975744, -0.825, 0.4125, 0.0462, 0.4125, 0 } },
            { { -4.44374057e-5, -0.000382997612, 0.00012290124, -2.431968e-5, -0.00021714, 0, 2.431968e-5, 0.00021714, 0 } },
        } },
    };
} // namespace

AnalogPrototype<3> HalvorinLowHigh3::analogPrototype (double b, double t) noexcept
{
    // The monomials follow the table's column order; at b = t = 0 the numerator is {0, -1797.444,
    // -3.08634277, -4.44374057e-5}, and the first denominator coefficient stays 129000 at every
    // position.
    return toneStack.evaluate ({ 1.0, t, t * t, b, b * t, b * t * t, b * b, b * b * t, b * b * t * t });
}

void HalvorinLowHigh3::update()
{
    beginUpdate();
    setAnalogPrototype (analogPrototype (low, high));
}

} // namespace halvorin
